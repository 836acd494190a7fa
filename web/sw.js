// Keeps every file of the game so it starts and plays with no network. The
// build writes the files' digest into the cache's name: a new build is a
// new cache, taken when it is complete, and the old one goes.
'use strict';
const CACHE = 'ludo-@DIGEST@';
const FILES = ['./', 'index.html', 'ludo.js', 'ludo.wasm', 'ludo.data', 'manifest.webmanifest',
               'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('ludo-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The game's own files come from the cache (the network only for what it
// lacks); any other address - a profile picture - goes to the network.
self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== self.location.origin) return;
  const path = url.pathname.endsWith('/') ? './' : url.pathname.split('/').pop();
  if (!FILES.includes(path)) return;
  e.respondWith(caches.open(CACHE).then((c) => c.match(path === './' ? './' : path).then((hit) => hit || fetch(e.request))));
});
