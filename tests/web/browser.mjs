// Debian's Chromium, headless, on the built page served from 127.0.0.1: what the browser test and
// the browser benchmark share.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../../web/serve.mjs';

export { puppeteer };

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const page_dir = path.join(root, 'build/web');

// PB_CHROMIUM names the browser; else the chromium on PATH (scripts/web.sh installs Debian's).
export function find_chromium() {
  if (process.env.PB_CHROMIUM) return process.env.PB_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* not this one */ }
  }
  throw new Error('no chromium on PATH: scripts/web.sh installs Debian\'s (or set PB_CHROMIUM)');
}

// WebGL 2 through SwiftShader, as on a machine with no GPU; no background traffic to a closed network.
export function chromium_args() {
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', '--mute-audio'];
  // Chromium will not start as root with its sandbox; a user's run keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return args;
}

export async function start_browser() {
  if (!existsSync(path.join(page_dir, 'index.html')) || !existsSync(path.join(page_dir, 'pitchburst.wasm')))
    throw new Error(`${page_dir} has no built page: run scripts/web.sh first`);
  const server = await serve(page_dir, 0);
  const profile = mkdtempSync(path.join(os.tmpdir(), 'pitchburst-chromium-'));
  const browser = await puppeteer.launch({ executablePath: find_chromium(), args: chromium_args(), userDataDir: profile,
                                           protocolTimeout: 240000 });
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    browser, url,
    async close() {
      await browser.close();
      server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A tab with its console kept: every line, and the errors apart.
export async function open_tab(browser, viewport) {
  const tab = await browser.newPage();
  await tab.setViewport(viewport);
  const log = { lines: [], errors: [] };
  tab.on('console', (m) => {
    log.lines.push(m.text());
    if (m.type() === 'error') log.errors.push(m.text());
  });
  tab.on('pageerror', (e) => log.errors.push('page error: ' + e.message));
  return { tab, log };
}

// Waits until the game's main() has run (the saved game is loaded by then).
export async function until_running(tab) {
  await tab.waitForFunction(() => window.Module && Module.calledRun, { timeout: 120000 });
}
