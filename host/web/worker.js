// Keeps the page's few files so that it starts with no network. Each request
// goes to the network first, so that a new build is seen at once, and keeps
// what it brings; where the network does not answer, the copy kept serves.
// The copies are taken when the worker is installed, on the first visit.
const kept = 'rosefall';
const files = ['./', 'rosefall.js', 'rosefall.wasm', 'manifest.webmanifest', 'rosefall.svg'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(kept).then(function (cache) { return cache.addAll(files); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(kept).then(function (cache) { return cache.put(request, copy); }));
    }
    return response;
  }, function () {
    return caches.match(request).then(function (copy) { return copy || Response.error(); });
  }));
});
