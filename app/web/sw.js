// Dog Run's service worker: keeps the page, the manifest, the icons and the program in a
// cache of this build, so the game starts without the network after the first visit and
// installs to the home screen. The program's files are named by their content; a new build
// brings a new worker (its version follows every file), which fills a cache of its own and,
// once no page of the old build is open, takes over and deletes the old cache. A page in play
// never loses the files it runs from. (scripts/web_package.py fills in the version and list.)
"use strict";

var VERSION = "@VERSION@";
var PRECACHE = @PRECACHE@;
var CACHE = "dogrun-" + VERSION;

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // The program's files are immutable and usually in the HTTP cache from the first visit;
    // the page is asked for again, past the HTTP cache.
    return cache.addAll(PRECACHE.map(function (url) {
      return new Request(url, { cache: url === "./" ? "no-cache" : "default" });
    }));
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (key) {
      return key.indexOf("dogrun-") === 0 && key !== CACHE;
    }).map(function (key) { return caches.delete(key); }));
  }));
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // Any page of the game's folder is the game's page.
  var key = request.mode === "navigate" ? "./" : request;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(key, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
