// The built site served from 127.0.0.1 (a secure context, so the service
// worker runs), for the browser tests: `overrides` holds a path's text in
// place of the site's file (a new version, a damaged file), `served` every
// path asked for, and down/up stop the server (open connections too) and
// bring it back on the same port, so a page keeps its origin and storage.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

export async function serveSite(site) {
  const overrides = new Map();
  const served = [];
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '');
    served.push(name);
    const file = path.join(site, name || 'index.html');
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(overrides.get(name) ?? fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const port = server.address().port;
  return {
    origin: `http://127.0.0.1:${port}`,
    port,
    overrides,
    served,
    down: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
    up: () => new Promise((resolve) => server.listen(port, '127.0.0.1', resolve)),
    close: () => server.close(),
  };
}
