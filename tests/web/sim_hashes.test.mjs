// The headless runner built for node plays every shipped script to the state and the outcome the
// desktop's ends in (the `state-hash` and `verdict` lines of NAME.hash): the two builds compute the
// same bits (docs/web.md), and a course made from a seed is the same bytes in both.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { root } from './browser.mjs';

const run = promisify(execFile);
const runner = path.join(root, 'build/web-node/pitchburst-sim.js');
const scripts = path.join(root, 'assets/scripts');

function kept(name) {
  const out = {};
  for (const line of readFileSync(path.join(scripts, name + '.hash'), 'utf8').split('\n')) {
    const m = /^([a-z-]+) (.+)$/.exec(line);
    if (m) out[m[1]] = m[2];
  }
  return out;
}

const names = readdirSync(scripts).filter((f) => f.endsWith('.txt')).map((f) => f.slice(0, -4)).sort();

test('every shipped script has a hash file with its state hash and verdict', () => {
  assert.ok(names.length > 0);
  for (const name of names) {
    const k = kept(name);
    assert.match(k['state-hash'] ?? '', /^[0-9a-f]{16}$/, `${name}.hash has a state-hash line (scripts/update_state_hashes.sh)`);
    assert.ok(k.verdict, `${name}.hash has a verdict line`);
    assert.match(k.scene ?? '', /^[0-9]+$/, `${name}.hash names its scene`);
  }
});

test('the runner for node ends every shipped script where its hash file says', { timeout: 600000 }, async () => {
  assert.ok(existsSync(runner), `${runner} is built (scripts/web.sh)`);
  const failures = [];
  // Two at a time: a test machine may have two cores.
  const queue = [...names];
  await Promise.all([0, 1].map(async () => {
    for (let name; (name = queue.shift());) {
      const k = kept(name);
      const { stdout } = await run('node', ['--no-experimental-fetch', runner, '--quiet', '--state-hash', '--scene', k.scene,
                                            '--script', path.join(scripts, name + '.txt')],
                                   { cwd: root, maxBuffer: 16 << 20 });
      const hash = /^state-hash: ([0-9a-f]{16})$/m.exec(stdout)?.[1];
      const verdict = /^verdict: (.+)$/m.exec(stdout)?.[1];
      if (verdict !== k.verdict) failures.push(`${name}: ends "${verdict}", the desktop "${k.verdict}"`);
      if (hash !== k['state-hash']) failures.push(`${name}: state ${hash}, the desktop ${k['state-hash']}`);
    }
  }));
  assert.deepEqual(failures, [], 'if a change is meant to move them, scripts/update_state_hashes.sh writes them again');
});

// Seed 10's course once came out a frame apart in the browser build. The same hash is pinned for the
// desktop in tests/host/courses/course_making_test.cpp.
test('the runner for node makes a seed\'s course to the bytes the desktop makes', { timeout: 600000 }, async () => {
  assert.ok(existsSync(runner), `${runner} is built (scripts/web.sh)`);
  const dataDir = mkdtempSync(path.join(tmpdir(), 'pitchburst-course-'));
  try {
    const { stdout } = await run('node', ['--no-experimental-fetch', runner, '--quiet', '--course', '10', '--data-dir', dataDir],
                                 { cwd: root, maxBuffer: 16 << 20 });
    assert.match(stdout, /^course seed: 10$/m);
    assert.match(stdout, /^course hash: 5f3ccd0230c990c4$/m);
    assert.match(stdout, /^verdict: reached the goal$/m);
  } finally {
    rmSync(dataDir, { recursive: true, force: true });
  }
});
