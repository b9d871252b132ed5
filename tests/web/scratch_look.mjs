import puppeteer from 'puppeteer-core';
import { serve } from '../../web/serve.mjs';
const server = await serve('build/web', 0);
const port = server.address().port;
const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', args, userDataDir: '/tmp/pbt/profile' });
const page = await browser.newPage();
await page.setViewport({ width: 1280, height: 720 });
page.on('console', m => console.log('console.' + m.type() + ': ' + m.text()));
page.on('pageerror', e => console.log('pageerror: ' + e.message));
await page.goto(`http://127.0.0.1:${port}/` + (process.argv[2] || ''));
await new Promise(r => setTimeout(r, Number(process.argv[3] || 4000)));
await page.screenshot({ path: '/tmp/pbt/shot.png' });
await browser.close();
server.close();
