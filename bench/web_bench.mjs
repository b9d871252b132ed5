// The browser build against the desktop window, in one run, on the same 2 pinned CPUs:
//   first   the page's first frame, from the start of its load (the game's own --fps figure), cold
//           (nothing cached) and warm (median of the loads after)
//   fps     frames per second on level 1 (scene 3) played on its solution's timing, over 10 s
//   cpu     CPU per frame over those 10 s: every Chromium process (browser, page, the GPU process
//           where SwiftShader draws), against the desktop game's process on llvmpipe
//           (LP_NUM_THREADS=2) under Xvfb, whose X server is not counted
// Medians over the rounds.
//   node bench/web_bench.mjs [ROUNDS]     (default 3; needs scripts/web.sh and a release build)
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync, chmodSync, existsSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium_args, find_chromium, page_dir, puppeteer, root } from '../tests/web/browser.mjs';
import { serve } from '../web/serve.mjs';

const rounds = Number(process.argv[2] || 3);
const cpus = '0,1';
const warm = 2, window_s = 10;
const tick = 100;  // USER_HZ on Linux
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN; };

function cpu_of(pid) {
  try {
    const f = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return (Number(f[11]) + Number(f[12])) / tick;
  } catch { return 0; }
}
function tree(pid) {
  const kids = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const ppid = Number(readFileSync(`/proc/${d}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      if (!kids.has(ppid)) kids.set(ppid, []);
      kids.get(ppid).push(Number(d));
    } catch { /* gone */ }
  }
  const out = [pid];
  for (let i = 0; i < out.length; ++i) out.push(...(kids.get(out[i]) || []));
  return out;
}
const cpu_tree = (pid) => tree(pid).reduce((s, p) => s + cpu_of(p), 0);

function solution() {
  return readFileSync(path.join(root, 'assets/scripts/level03_complete.txt'), 'utf8').split('\n')
    .map((l) => l.replace(/#.*/, '').trim()).filter((l) => /^[0-9.]/.test(l))
    .map((l) => { const [t, kind, what] = l.split(/\s+/); return { t: Number(t), kind, what }; });
}
const keys = { ForwardButton: 'ArrowRight', sut_bt: 'k', Space: ' ' };

// The time the game itself reports from the start of the page's load to its first frame.
async function first_frame(browser, url) {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1280, height: 720 });
  const seen = new Promise((resolve) => tab.on('console', (m) => {
    const v = /^first frame after (\d+) ms/.exec(m.text());
    if (v) resolve(Number(v[1]));
  }));
  await tab.goto(url);
  const ms = await seen;
  return { tab, ms };
}

async function browser_round(url, wrapper, profile) {
  const browser = await puppeteer.launch({ executablePath: wrapper, args: chromium_args(), userDataDir: profile });
  try {
    const pid = browser.process().pid;
    const firsts = [];
    // The main menu, as a player opens the page: once with nothing cached, then from the cache.
    for (let i = 0; i < 4; ++i) {
      const { tab, ms } = await first_frame(browser, url + '?fps');
      firsts.push(ms);
      await tab.close();
    }
    const tab = await browser.newPage();
    await tab.setViewport({ width: 1280, height: 720 });
    await tab.evaluateOnNewDocument(() => {
      window.pbFrames = 0;
      const raf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (f) => raf((t) => { window.pbFrames++; f(t); });
    });
    const started = new Promise((resolve) => tab.on('console', (m) => { if (/^first frame after/.test(m.text())) resolve(); }));
    await tab.goto(url + '?scene=3&fps');
    await started;
    const t0 = Date.now();
    let measured = false, cpu0 = 0, f0 = 0, t_m = 0;
    const measure_from_warm = async () => {
      if (!measured && Date.now() - t0 >= warm * 1000) {
        measured = true;
        cpu0 = cpu_tree(pid);
        f0 = await tab.evaluate(() => pbFrames);
        t_m = Date.now();
      }
    };
    for (const e of solution()) {
      const due = t0 + e.t * 1000;
      while (Date.now() < due && Date.now() - t0 < (warm + window_s) * 1000) {
        await measure_from_warm();
        await sleep(2);
      }
      if (e.kind === 'end' || Date.now() - t0 >= (warm + window_s) * 1000) break;
      const key = keys[e.what];
      if (e.kind === 'press') await tab.keyboard.down(key);
      else if (e.kind === 'tap') { await tab.keyboard.down(key); await sleep(16); await tab.keyboard.up(key); }
      else if (e.kind === 'click') await tab.keyboard.press(key);
    }
    while (Date.now() - t0 < (warm + window_s) * 1000) { await measure_from_warm(); await sleep(5); }
    const frames = (await tab.evaluate(() => pbFrames)) - f0, seconds = (Date.now() - t_m) / 1000;
    const cpu = cpu_tree(pid) - cpu0;
    return { fps: frames / seconds, cpu_ms: cpu * 1000 / frames, first_cold: firsts[0], first_warm: median(firsts.slice(1)) };
  } finally {
    await browser.close();
  }
}

function hud_fps(dir) {
  try { return readFileSync(path.join(dir, 'fps'), 'utf8').trim().split('\n').map((l) => Number(l.split(/\s+/).pop())); }
  catch { return []; }
}

async function desktop_round() {
  const hud = mkdtempSync(path.join(os.tmpdir(), 'pb-hud-'));
  const data = mkdtempSync(path.join(os.tmpdir(), 'pb-data-'));
  const game = spawn('taskset', ['-c', cpus, path.join(root, 'scripts/run_xvfb.sh'), path.join(root, 'build/release/pitchburst'),
                                 '--scene', '3', '--script', path.join(root, 'assets/scripts/level03_complete.txt'),
                                 '--fps', '--data-dir', data],
                     { env: { ...process.env, LP_NUM_THREADS: '2', GALLIUM_HUD: 'fps', GALLIUM_HUD_DUMP_DIR: hud,
                              GALLIUM_HUD_PERIOD: '0.1' }, stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  let err = '';
  game.stderr.on('data', (d) => { err += d; });
  try {
    while (!/first frame after/.test(err)) {
      if (game.exitCode !== null) throw new Error('the desktop game exited: ' + err);
      await sleep(10);
    }
    await sleep(warm * 1000);
    const pid = tree(game.pid).find((p) => { try { return readFileSync(`/proc/${p}/comm`, 'utf8').trim() === 'pitchburst'; } catch { return false; } });
    const cpu0 = cpu_of(pid), n0 = hud_fps(hud).length, t0 = Date.now();
    await sleep(window_s * 1000);
    const cpu1 = cpu_of(pid), samples = hud_fps(hud).slice(n0), seconds = (Date.now() - t0) / 1000;
    const rate = samples.reduce((a, b) => a + b, 0) / Math.max(1, samples.length);
    return { fps: rate, cpu_ms: (cpu1 - cpu0) * 1000 / (rate * seconds), first: Number(/first frame after (\d+) ms/.exec(err)[1]) };
  } finally {
    try { process.kill(-game.pid, 'SIGTERM'); } catch { /* gone */ }
    await sleep(500);
    rmSync(hud, { recursive: true, force: true });
    rmSync(data, { recursive: true, force: true });
  }
}

if (!existsSync(path.join(page_dir, 'pitchburst.wasm'))) throw new Error('no build/web: run scripts/web.sh');
if (!existsSync(path.join(root, 'build/release/pitchburst'))) throw new Error('no build/release/pitchburst');
const server = await serve(page_dir, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const tmp = mkdtempSync(path.join(os.tmpdir(), 'pb-web-bench-'));
const wrapper = path.join(tmp, 'chromium');
writeFileSync(wrapper, `#!/bin/sh\nexec taskset -c ${cpus} ${find_chromium()} "$@"\n`);
chmodSync(wrapper, 0o755);
const web = [], desk = [];
for (let r = 0; r < rounds; ++r) {
  const profile = path.join(tmp, `profile${r}`);
  web.push(await browser_round(url, wrapper, profile));
  desk.push(await desktop_round());
  console.error(`round ${r + 1}: browser ${JSON.stringify(web.at(-1))} desktop ${JSON.stringify(desk.at(-1))}`);
}
server.close();
rmSync(tmp, { recursive: true, force: true });
const m = (v, k) => median(v.map((x) => x[k]));
console.log(`level 1 on ${cpus.split(',').length} pinned CPUs, medians of ${rounds} rounds:`);
console.log(`  browser (SwiftShader)  ${m(web, 'fps').toFixed(1)} fps  ${m(web, 'cpu_ms').toFixed(2)} ms CPU/frame  ` +
            `first frame ${m(web, 'first_cold').toFixed(0)} ms cold, ${m(web, 'first_warm').toFixed(0)} ms warm`);
console.log(`  desktop (llvmpipe)     ${m(desk, 'fps').toFixed(1)} fps  ${m(desk, 'cpu_ms').toFixed(2)} ms CPU/frame  ` +
            `first frame ${m(desk, 'first').toFixed(0)} ms`);
console.log(`  CPU per frame, browser / desktop: ${(m(web, 'cpu_ms') / m(desk, 'cpu_ms')).toFixed(2)}`);
