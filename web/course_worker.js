// The page's course maker (src/app/course_worker_main.cpp), off the page's one thread. Asked
// {seed: "1234"} (a decimal text: a seed may be beyond a double's whole numbers), it answers
// {seed, made, meta, scene, script, why}, one course at a time in the order asked.
'use strict';
var waiting = [];
var ready = false;

var Module = {
  print: function () {},
  printErr: function (text) { console.warn('course maker: ' + text); },
  onRuntimeInitialized: function () {
    ready = true;
    work();
  },
};

function work() {
  while (ready && waiting.length) {
    var seed = waiting.shift();
    var made = Module.ccall('pb_course_make', 'number', ['string'], [seed]) === 1;
    var part = function (i) { return Module.ccall('pb_course_part', 'string', ['number'], [i]); };
    postMessage({seed: seed, made: made, meta: part(0), scene: part(1), script: part(2), why: part(3)});
  }
}

onmessage = function (e) {
  if (!e.data || typeof e.data.seed !== 'string' || !/^[0-9]{1,20}$/.test(e.data.seed)) return;
  waiting.push(e.data.seed);
  work();
};

importScripts('pitchburst-courses.js');
