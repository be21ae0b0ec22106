// The page without the network: its files kept by the browser when it is
// first opened, and given from there whenever its server cannot be
// reached. Asked for as they are, they come from the server, so that a
// new version is used as soon as it is served.
const kept = "etape3-@ETAPE3_VERSION@";
const files = ["index.html", "page.css", "page.js", "module.js", "worker.js", "etape3.js",
               "etape3.wasm", "favicon.svg", "manifest.webmanifest", "Etape4.bin", "etape3.conf"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kept).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name !== kept) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    try {
      const response = await fetch(request);
      if (response.ok) {
        const copy = response.clone();
        caches.open(kept).then((cache) => cache.put(request, copy));
      }
      return response;
    } catch (offline) {
      const found = await caches.match(request, { ignoreSearch: true });
      if (found) return found;
      throw offline;
    }
  })());
});
