// Keeps the page's files for a visit without a network: each release's files
// in a cache of its own, taken from there before the network, and the other
// releases' caches of this folder dropped once this one has its files. The
// release is named by the files' own digest, so a rebuilt page is a new one.
'use strict';
const release = '@VORLAN_PAGE_RELEASE@';
const files = [@VORLAN_PAGE_KEPT@];
// Kept only once a browser has asked for one: the module as it is (most
// never do, and it is the page's largest file) and the icons (asked for to
// install the page).
const keptWhenAsked = [@VORLAN_PAGE_KEPT_WHEN_ASKED@];
const folder = new URL('./', self.location).pathname;
// Two copies of the page on one site, in two folders, keep each its own.
const cacheOfThisFolder = `vorlan ${folder} `;
const cacheName = cacheOfThisFolder + release;

self.addEventListener('install', event => {
  // Asked of the server anew: the browser's own cache may still hold the last
  // release's. A file the host lacks (the gzipped module, say) is not kept;
  // the rest is.
  event.waitUntil(caches.open(cacheName)
    .then(cache => Promise.allSettled(files.map(file => cache.add(new Request(file, { cache: 'no-cache' })))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys().then(names => Promise.all(names
    .filter(name => name.startsWith(cacheOfThisFolder) && name !== cacheName)
    .map(name => caches.delete(name)))));
});

self.addEventListener('fetch', event => {
  const { request } = event;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin || !url.pathname.startsWith(folder)) return;
  const file = url.pathname.slice(folder.length) || 'index.html';  // the folder's own address is its index
  if (!files.includes(file) && !keptWhenAsked.includes(file)) return;
  event.respondWith(caches.open(cacheName).then(async cache => {
    const kept = await cache.match(file);
    if (kept) return kept;
    const response = await fetch(request);
    if (response.ok && response.type === 'basic') await cache.put(file, response.clone());
    return response;
  }));
});
