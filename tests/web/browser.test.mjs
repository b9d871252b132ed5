// The page in headless Chromium: into level 1 by keys, through it on its solution's timing, by touch
// with steering and jumping at once, in a phone's upright and crosswise shapes, and the coins kept
// over reloads (the saved game on IndexedDB). The page steps its frames here (?manual), so input
// lands before the very frame the solution has it at.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { open_tab, root, start_browser, until_running } from './browser.mjs';

const dt = 1 / 60;
const level1 = 3;
const goal_line = /^run: reached the goal in scene 3 /;

let chrome;
before(async () => { chrome = await start_browser(); });
after(async () => { await chrome?.close(); });

// The solution of level 1: events at times from the level's start.
function solution() {
  const events = [];
  for (const raw of readFileSync(path.join(root, 'assets/scripts/level03_complete.txt'), 'utf8').split('\n')) {
    const line = raw.replace(/#.*/, '').trim();
    if (!line || !/^[0-9.]/.test(line)) continue;
    const [time, kind, what] = line.split(/\s+/);
    events.push({ time: Number(time), kind, what });
  }
  assert.ok(events.length >= 4 && events.at(-1).kind === 'end', 'level03_complete.txt has events and an end');
  return events;
}

function game(tab) {
  const call = (fn, ...args) => tab.evaluate((fn, args) => Module[fn](...args), fn, args);
  const text_of = (fn, name) => tab.evaluate((fn, name) => Module.ccall(fn, 'string', ['string'], [name]), fn, name);
  return {
    step: (n) => call('_pb_web_step', n),
    scene: () => call('_pb_web_scene'),
    text: (name) => text_of('pb_web_text', name),
    // The centre of an element in page pixels (the canvas fills the page).
    async centre(name) {
      const where = await text_of('pb_web_where', name);
      assert.ok(where, `${name} is on screen`);
      const [x, y, w, h] = where.split(' ').map(Number);
      return { x: x + w / 2, y: y + h / 2 };
    },
    saved: () => tab.evaluate(() => Module.pbSaved()),
  };
}

async function frames_until(g, what, ok, most) {
  for (let i = 0; i < most; ++i) {
    if (await ok()) return;
    await g.step(1);
  }
  assert.fail(`${what} within ${most} frames`);
}

// Plays the solution from the level's first frame: `give` turns each event into the player's input.
async function play_solution(g, give) {
  let frame = 0;
  for (const e of solution()) {
    // An event applies before the first frame that starts at or after its time.
    while (frame * dt < e.time - 1e-9) {
      await g.step(1);
      ++frame;
    }
    if (e.kind === 'end') break;
    await give(e, async () => { await g.step(1); ++frame; });
  }
}

// The picture is the game's, not an empty or one-coloured page.
async function assert_picture(tab, file) {
  const png = await tab.screenshot({ encoding: 'base64' });
  writeFileSync(file, Buffer.from(png, 'base64'));  // kept to look at
  const colours = await tab.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const blob = new Blob([bytes], { type: 'image/png' });
    const bitmap = await createImageBitmap(blob);
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const c = canvas.getContext('2d');
    c.drawImage(bitmap, 0, 0);
    const pixels = c.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const seen = new Set();
    for (let i = 0; i < pixels.length; i += 4 * 97) seen.add((pixels[i] >> 3) << 10 | (pixels[i + 1] >> 3) << 5 | pixels[i + 2] >> 3);
    return seen.size;
  }, png);
  assert.ok(colours > 40, `the screenshot ${file} shows the game (${colours} colours)`);
}

async function wait_saved(g) {
  for (let i = 0; i < 200 && !(await g.saved()); ++i) await new Promise((r) => setTimeout(r, 25));
  assert.ok(await g.saved(), 'the saved game reached IndexedDB');
}

const keys = { ForwardButton: 'ArrowRight', BackButton: 'ArrowLeft', JumpButton: 'j', sut_bt: 'k', Space: ' ' };

test('by keys: through the menus into level 1, its solution scores, the coins are paid', async (t) => {
  const { tab, log } = await open_tab(chrome.browser, { width: 1280, height: 720 });
  t.after(() => tab.close());  // the next tab waits for this one's hold on the saved game
  await tab.goto(chrome.url + '?manual');
  await until_running(tab);
  const g = game(tab);
  await frames_until(g, 'the main menu', async () => (await g.scene()) === 0, 10);
  const audio = () => tab.evaluate(() => window.Module.SDL2?.audioContext?.state ?? 'none');
  await g.step(30);
  assert.equal(await audio(), 'none', 'no sound before the player has pressed anything');
  // Enter presses the focused button: Play, then the amateur league, then its first level.
  for (const wanted of [1, 2, level1]) {
    await tab.keyboard.press('Enter');
    await frames_until(g, `scene ${wanted}`, async () => (await g.scene()) === wanted, 120);
  }
  assert.equal(await audio(), 'running', 'Web Audio started with the first key');
  await play_solution(g, async (e, frame) => {
    const key = keys[e.what];
    assert.ok(key, `a key for ${e.what}`);
    if (e.kind === 'press') await tab.keyboard.down(key);
    else if (e.kind === 'release') await tab.keyboard.up(key);
    else if (e.kind === 'tap') { await tab.keyboard.down(key); await frame(); await tab.keyboard.up(key); }
    else if (e.kind === 'click') await tab.keyboard.press(key);
    else assert.fail(`no key for a ${e.kind} event`);
  });
  await assert_picture(tab, path.join(root, 'build/web-test-keys.png'));
  assert.ok(log.lines.some((l) => goal_line.test(l)), 'the console has the goal line:\n' + log.lines.join('\n'));
  assert.equal(await g.text('para_text'), '5', 'level 1 paid its reward');
  await wait_saved(g);
  assert.deepEqual(log.errors, [], 'no errors in the console');
});

test('by touch, upright: the coins are kept over a reload, steering and jumping at once score again', async (t) => {
  const { tab, log } = await open_tab(chrome.browser, { width: 720, height: 1280, hasTouch: true, isMobile: true });
  t.after(() => tab.close());
  const touch = await tab.createCDPSession();
  const fingers = new Map();  // id -> point, every finger down now
  // A start lists every finger down, the new one with them; an end lists the finger lifted.
  const point = (id, p) => ({ x: p.x, y: p.y, id });
  const down = async (id, p) => {
    fingers.set(id, p);
    await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [...fingers].map(([i, q]) => point(i, q)) });
  };
  const up = async (id) => {
    const p = fingers.get(id);
    fingers.delete(id);
    await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [point(id, p)] });
  };

  await tab.goto(chrome.url + '?manual');
  await until_running(tab);
  const g = game(tab);
  await frames_until(g, 'the main menu', async () => (await g.scene()) === 0, 10);
  for (const [button, wanted] of [['oyna_bt', 1], ['amator_btn', 2], ['level1_bt', level1]]) {
    await down(0, await g.centre(button));
    await g.step(1);
    await up(0);
    await frames_until(g, `scene ${wanted} after ${button}`, async () => (await g.scene()) === wanted, 120);
  }

  const forward = await g.centre('ForwardButton'), jump = await g.centre('JumpButton'), shoot = await g.centre('sut_bt');
  await play_solution(g, async (e, frame) => {
    if (e.kind === 'press' && e.what === 'ForwardButton') await down(0, forward);
    else if (e.kind === 'release' && e.what === 'ForwardButton') await up(0);
    else if (e.kind === 'tap' && e.what === 'Space') {
      assert.ok(fingers.has(0), 'the steering finger is still down as the second one jumps');
      await down(1, jump); await frame(); await up(1);
    } else if (e.kind === 'click' && e.what === 'sut_bt') { await down(1, shoot); await up(1); }
    else assert.fail(`no touch for ${e.kind} ${e.what}`);
  });
  await assert_picture(tab, path.join(root, 'build/web-test-touch.png'));
  assert.ok(log.lines.some((l) => goal_line.test(l)), 'the console has the goal line:\n' + log.lines.join('\n'));
  assert.equal(await g.text('para_text'), '10', 'the first run\'s 5 coins came back from IndexedDB, and 5 more');
  await wait_saved(g);

  // A reload in the middle of the level: the run so far is kept as the level's last run (as the
  // desktop keeps it when its window closes), written as the page went.
  await tab.reload();
  await until_running(tab);
  await frames_until(g, 'the main menu', async () => (await g.scene()) === 0, 10);
  const last_run = await tab.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/save/pitchburst');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction(['FILE_DATA']).objectStore('FILE_DATA').get('/save/pitchburst/replays/scene_03.txt');
      get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : '');
    };
  }));
  assert.match(last_run, /^pitchburst-script 1\nscene 3\n/, 'the level\'s last run is in IndexedDB');
  assert.match(last_run, /press ForwardButton[\s\S]*press JumpButton[\s\S]*click sut_bt|press sut_bt/,
               'it is the touch run:\n' + last_run);
  await tab.goto(chrome.url + '?manual&scene=3');
  await until_running(tab);
  await g.step(2);
  assert.equal(await g.text('para_text'), '10', 'the second run\'s coins were kept');
  assert.deepEqual(log.errors, [], 'no errors in the console');
});

test('the page fits a phone upright and across, and follows the window as it changes', async (t) => {
  const { tab, log } = await open_tab(chrome.browser, { width: 1280, height: 720 });
  t.after(() => tab.close());
  await tab.goto(chrome.url + '?manual&scene=3');
  await until_running(tab);
  const g = game(tab);
  await g.step(2);
  for (const [width, height] of [[1280, 720], [720, 1280], [1024, 768]]) {
    await tab.setViewport({ width, height });
    // The page's resize event comes with its next frame; SDL sizes the canvas in it.
    await tab.waitForFunction((w, h) => {
      const c = document.getElementById('canvas');
      return c.width === w && c.height === h;
    }, { timeout: 10000 }, width, height);
    await g.step(2);
    const canvas = await tab.evaluate(() => {
      const c = document.getElementById('canvas');
      return { w: c.width, h: c.height, css_w: c.clientWidth, css_h: c.clientHeight };
    });
    assert.deepEqual([canvas.css_w, canvas.css_h], [width, height], 'the canvas fills the page');
    assert.deepEqual([canvas.w, canvas.h], [width, height], 'the game draws at the page\'s size');
    // Every control of the level lies wholly on the page.
    for (const name of ['ForwardButton', 'BackButton', 'JumpButton', 'sut_bt', 'PauseButton', 'para_text']) {
      const where = await tab.evaluate((n) => Module.ccall('pb_web_where', 'string', ['string'], [n]), name);
      const [x, y, w, h] = where.split(' ').map(Number);
      assert.ok(x >= 0 && y >= 0 && x + w <= width + 0.5 && y + h <= height + 0.5,
                `${name} (${where}) lies on a ${width}x${height} page`);
    }
  }
  const button = await tab.$eval('#fullscreen', (b) => getComputedStyle(b).display);
  assert.equal(button, 'block', 'the full-screen button is shown');
  assert.deepEqual(log.errors, [], 'no errors in the console');
});

test('a second tab of the same browser waits for the first and starts once it is closed', async (t) => {
  const first = await open_tab(chrome.browser, { width: 1280, height: 720 });
  t.after(() => first.tab.close().catch(() => {}));
  await first.tab.goto(chrome.url + '?manual');
  await until_running(first.tab);
  const second = await open_tab(chrome.browser, { width: 1280, height: 720 });
  t.after(() => second.tab.close());
  await second.tab.goto(chrome.url + '?manual');
  await second.tab.waitForFunction(() => getComputedStyle(document.getElementById('message')).display === 'block',
                                   { timeout: 20000 });
  assert.match(await second.tab.$eval('#message', (m) => m.textContent), /already open in another tab/);
  assert.equal(await second.tab.evaluate(() => Boolean(window.Module)), false, 'the second game has not started');
  await first.tab.close();
  await until_running(second.tab);
  assert.equal(await second.tab.$eval('#message', (m) => getComputedStyle(m).display), 'none');
  assert.deepEqual([...first.log.errors, ...second.log.errors], [], 'no errors in the console');
});
