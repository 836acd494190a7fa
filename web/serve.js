// Serves the site's folder on this machine and on the local network, and
// prints the addresses to open on a phone.
//   node web/serve.js FOLDER [PORT] [HOST]
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const os = require('os');

const root = path.resolve(process.argv[2] || 'build-web/site');
const port = Number(process.argv[3] === undefined || process.argv[3] === '' ? process.env.PORT || 8080 : process.argv[3]);
const host = process.argv[4] || '0.0.0.0';
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png' };

const server = http.createServer((req, res) => {
  let p = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  if (p.endsWith('/')) p += 'index.html';
  const file = path.join(root, path.normalize(p));
  if (!file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
  fs.readFile(file, (err, body) => {
    if (err) { res.writeHead(404); res.end('not found'); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                         'Cache-Control': 'no-cache' });
    res.end(body);
  });
});
server.listen(port, host, () => {
  const p = server.address().port;
  console.log('Serving ' + root);
  console.log('  on this machine:  http://127.0.0.1:' + p + '/');
  if (host === '0.0.0.0')
    for (const list of Object.values(os.networkInterfaces()))
      for (const a of list || [])
        if (a.family === 'IPv4' && !a.internal) console.log('  on the network:   http://' + a.address + ':' + p + '/');
  console.log('Installing to the home screen and offline play need HTTPS (or 127.0.0.1): see README.');
});
