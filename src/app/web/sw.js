// sw.js: keeps the game playable with no network. Each build of the site is one version (the
// build writes SITE below: the version's name and every file with its SHA-256). A version is
// downloaded whole into its own cache, checked against those hashes, and serves the page from
// then on. A newer version found later is downloaded in the background and waits: the page asks
// it to take over when the game starts again (boot.js), never while a level is being played.
// Once it runs, the caches of older versions are removed.
'use strict';
const SITE = __SITE__;
const CACHE = 'game-' + SITE.version;

function hex(buffer) {
    return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// One file of the version, fetched past the browser's cache only where it has changed (the
// server's validators) and refused unless it is exactly the file the build made.
async function fetchChecked(name, sha256) {
    const response = await fetch(new Request(name, { cache: 'no-cache' }));
    if (!response.ok)
        throw new Error(name + ': HTTP ' + response.status);
    const body = await response.clone().arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', body)) !== sha256)
        throw new Error(name + ' is not the one of version ' + SITE.version);
    return response;
}

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const responses = await Promise.all(Object.entries(SITE.files).map(([name, sha]) => fetchChecked(name, sha)));
        const cache = await caches.open(CACHE);
        await Promise.all(Object.keys(SITE.files).map((name, k) => cache.put(name, responses[k])));
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys())
            if (name.startsWith('game-') && name !== CACHE)
                await caches.delete(name);
    })());
});

// The page asks a waiting version to take over before the game starts.
self.addEventListener('message', (event) => {
    if (event.data === 'take-over')
        self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET')
        return;
    const url = new URL(request.url);
    const scope = new URL(self.registration.scope);
    if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname))
        return;
    let name = url.pathname.slice(scope.pathname.length);
    if (request.mode === 'navigate' && (name === '' || name === 'index.html'))
        name = 'index.html';
    if (!(name in SITE.files))
        return;
    event.respondWith((async () => {
        const cache = await caches.open(CACHE);
        const hit = await cache.match(name);
        return hit || fetch(request);
    })());
});
