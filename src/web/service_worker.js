// SPDX-License-Identifier: GPL-3.0-or-later
// The hosted page's service worker: it keeps one version of the page's
// files, so that the page starts offline, and serves only from that copy.
// A newer version installs beside it into a cache of its own and waits;
// the page hands over to it when no exchange with the cable runs (page.js),
// and only then is the older copy dropped.
'use strict';

// Filled in when the hosted folder is made (cmake/web_hosted.cmake): the
// version, each file with the SHA-256 of its bytes, and the start of the
// page's own, so that two builds of one version keep apart too.
const version = '@SRSDIAG_VERSION@';
const files = @SRSDIAG_FILES@;
const cacheName = `srsdiag-${version}-${files['index.html'].slice(0, 12)}`;

const hex = bytes => [...new Uint8Array(bytes)].map(b => b.toString(16).padStart(2, '0')).join('');

// Every file, fresh from the host, and each one exactly the one this
// version was made with: a host or a cache between that still hands out an
// older file fails the install, which the browser tries again later,
// rather than keep a copy that mixes versions.
self.addEventListener('install', event => event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    try {
        for (const [name, sum] of Object.entries(files)) {
            const response = await fetch(new Request(name, {cache: 'no-cache'}));
            if (!response.ok) throw new Error(`${name}: ${response.status}`);
            const got = hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer()));
            if (got !== sum) throw new Error(`${name} is not the one of srsdiag ${version}`);
            await cache.put(name, response);
        }
    } catch (e) {
        await caches.delete(cacheName);
        throw e;
    }
})()));

// Once in charge, the copies of older versions go.
self.addEventListener('activate', event => event.waitUntil((async () => {
    for (const name of await caches.keys())
        if (name.startsWith('srsdiag-') && name !== cacheName) await caches.delete(name);
    await self.clients.claim();
})()));

// The page says when it is idle: a waiting version may take over then (for
// the version in charge this does nothing).
self.addEventListener('message', event => {
    if (event.data === 'take-over') self.skipWaiting();
});

// The folder's own files come from this version's copy, the folder itself
// as its page; anything else is the network's.
self.addEventListener('fetch', event => {
    const request = event.request;
    if (request.method !== 'GET') return;
    const url = new URL(request.url), scope = new URL(self.registration.scope);
    if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
    const name = url.pathname.slice(scope.pathname.length) || 'index.html';
    if (!Object.hasOwn(files, name)) return;
    event.respondWith((async () => {
        const kept = await (await caches.open(cacheName)).match(name);
        return kept ?? fetch(request);
    })());
});
