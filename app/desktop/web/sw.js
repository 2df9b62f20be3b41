// The site's service worker: the whole site is cached under one version, so a second visit and
// an offline visit start from the cache. A new build (new files, so a new version) installs
// beside the running one and waits; the page tells it to take over when it next starts, before
// it loads anything (index.html), so one start never mixes two builds' files.
'use strict';
const VERSION = '__VERSION__';
const FILES = __FILES__;
const CACHE = `jawbreak-${VERSION}`;
const scope = new URL(self.registration.scope);

self.addEventListener('install', (event) => {
  // Fresh copies from the server, not the HTTP cache.
  // Through the HTTP cache: the page has just downloaded these, and a server that asks for
  // revalidation (no-cache) answers an unchanged file with a 304.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) => Promise.all(
    keys.filter((k) => k.startsWith('jawbreak-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

// The site's files from the cache (the page itself whatever its query); the site's settings
// from the network when it answers, else the last copy (so an offline start keeps them);
// anything else (downloads the game makes) from the network.
const kSettings = 'settings.txt';
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== scope.origin) return;
  const rel = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length)
                                                      : null;
  const name = rel === '' ? 'index.html' : rel;
  if (name === kSettings) {
    event.respondWith(fetch(event.request).then((r) => {
      if (r.ok) {
        const copy = r.clone();
        caches.open(CACHE).then((cache) => cache.put(kSettings, copy));
      }
      return r;
    }, () => caches.open(CACHE).then((cache) => cache.match(kSettings)).then((hit) =>
      hit || Response.error())));
    return;
  }
  if (name === null || !FILES.includes(name)) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(name)).then((hit) =>
    hit || fetch(event.request)));
});
