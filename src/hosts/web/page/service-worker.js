// The site for play without the network: every file of one build in one
// cache named by the build's contents. The page names each file with its
// build (file?v=BUILD), so a page is only ever served its own build's
// files; the page itself comes from the network when there is one, checked
// with the server past the browser's cache whatever caching headers the
// host sends, so a new build is played at the next visit, and from the
// cache when there is none. A new worker replaces the old and drops its
// cache.
'use strict';

const build = '@BUILD@';
const files = [@FILES@];
// Two sites on one host, in two folders, keep apart.
const prefix = `voldram ${self.registration.scope} `;
const cacheName = prefix + build;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((f) => new Request(f, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith(prefix) && n !== cacheName)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request.url, { cache: 'no-cache' }).catch(() =>
      caches.open(cacheName).then((cache) => cache.match('index.html'))
        .then((page) => page || Response.error())));
    return;
  }
  event.respondWith(caches.open(cacheName).then((cache) => cache.match(request))
    .then((hit) => hit || fetch(request)));
});
