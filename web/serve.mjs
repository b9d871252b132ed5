// Serves the built page (build/web) on 127.0.0.1 only, with the types a browser insists on for
// WebAssembly and the headers the page wants:
//   node web/serve.mjs [DIR] [PORT]      (scripts/web.sh --serve runs it)
// Also the browser test's server (import { serve } from '../../web/serve.mjs').
import { createServer } from 'node:http';
import { createReadStream, promises as fs } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
};

const headers = {
  'X-Content-Type-Options': 'nosniff',
  // The page is one origin's alone; it needs no threads, so no cross-origin isolation either.
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Resource-Policy': 'same-origin',
  'Referrer-Policy': 'no-referrer',
  'Content-Security-Policy': "default-src 'self'; script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval'; " +
    "style-src 'self' 'unsafe-inline'; img-src 'self' data:; object-src 'none'; base-uri 'none'",
  // A rebuilt game is picked up at the next load; unchanged files are answered from the cache.
  'Cache-Control': 'no-cache',
};

export function serve(root, port = 8080, host = '127.0.0.1') {
  const base = path.resolve(root);
  const server = createServer(async (req, res) => {
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') {
        res.writeHead(405, { Allow: 'GET, HEAD', ...headers });
        return res.end();
      }
      let name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
      if (name.endsWith('/')) name += 'index.html';
      // Inside the folder only: no '..' out of it, no link out of it.
      const file = path.resolve(base, '.' + path.posix.normalize('/' + name));
      const real = await fs.realpath(file).catch(() => null);
      if (!real || (real !== base && !real.startsWith(base + path.sep))) {
        res.writeHead(404, { 'Content-Type': 'text/plain', ...headers });
        return res.end('not found\n');
      }
      const stat = await fs.stat(real);
      if (!stat.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain', ...headers });
        return res.end('not found\n');
      }
      const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
      const common = { ...headers, ETag: tag, 'Content-Type': types[path.extname(real)] || 'application/octet-stream' };
      if (req.headers['if-none-match'] === tag) {
        res.writeHead(304, common);
        return res.end();
      }
      res.writeHead(200, { ...common, 'Content-Length': stat.size });
      if (req.method === 'HEAD') return res.end();
      createReadStream(real).pipe(res);
    } catch (e) {
      res.writeHead(500, { 'Content-Type': 'text/plain', ...headers });
      res.end('error\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] || 'build/web';
  const port = Number(process.argv[3] || 8080);
  const server = await serve(root, port);
  const { port: bound } = server.address();
  console.log(`serving ${path.resolve(root)} on http://127.0.0.1:${bound}/ (Ctrl+C stops)`);
}
