// SPDX-License-Identifier: GPL-3.0-or-later
// The folder for a web host, served on localhost as a static host serves
// it: the browser finds nothing that keeps it from installing the page as
// an app, the page starts again offline, and a newer version on the host
// takes over only between exchanges, never from files that mix versions.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, it} from 'node:test';
import {launch} from './browser.mjs';
import {idle, openPage, pagePath, shown} from './page.mjs';

const hosted = process.env.SRSDIAG_HOSTED;
const source = file => new URL(`../../${file}`, import.meta.url).pathname;

// A folder's files, read at once: what the host serves until it is given
// another folder, or single files of one.
const readFolder = dir => Object.fromEntries(fs.readdirSync(dir).map(f => [f, fs.readFileSync(path.join(dir, f))]));
const types = {html: 'text/html', js: 'text/javascript', webmanifest: 'application/manifest+json',
               png: 'image/png', svg: 'image/svg+xml'};

// A static host with the folder under /srsdiag/, as GitHub Pages puts a
// project's site under its name.
function serve(files) {
    const host = {files, requests: 0};
    host.server = http.createServer((req, res) => {
        ++host.requests;
        const url = new URL(req.url, 'http://localhost');
        const name = url.pathname === '/srsdiag/' ? 'index.html' : url.pathname.replace(/^\/srsdiag\//, '');
        const body = url.pathname.startsWith('/srsdiag/') ? host.files[name] : undefined;
        if (!body) {
            res.writeHead(404).end();
            return;
        }
        res.writeHead(200, {'Content-Type': types[name.split('.').pop()], 'Cache-Control': 'max-age=600'});
        res.end(body);
    });
    return new Promise(resolve => host.server.listen(0, '127.0.0.1', () => {
        host.url = `http://127.0.0.1:${host.server.address().port}/srsdiag/`;
        resolve(host);
    }));
}

// The service worker's caches, as the page sees them.
const caches = page => page.evaluate(() => caches.keys());

describe('the page on a web host', () => {
    let browser, host, dir, newer;
    before(async () => {
        browser = await launch();
        host = await serve(readFolder(hosted));
        // The next version: another build of the page, made into a folder as
        // the build makes it.
        dir = fs.mkdtempSync(path.join(os.tmpdir(), 'srsdiag-web-hosted-'));
        fs.writeFileSync(path.join(dir, 'srsdiag.html'), `${fs.readFileSync(pagePath, 'utf8')}\n<!-- next -->\n`);
        execFileSync('cmake', [`-DPAGE=${dir}/srsdiag.html`, `-DWORKER=${source('src/web/service_worker.js')}`,
                               `-DICONS=${source('res/icons')}`, '-DVERSION=99.0.0', `-DOUT=${dir}/next`,
                               '-P', source('cmake/web_hosted.cmake')]);
        newer = readFolder(path.join(dir, 'next'));
    });
    after(async () => {
        await browser?.close();
        host?.server.close();
        fs.rmSync(dir, {recursive: true, force: true});
    });

    it('installs as an app, starts offline, and takes a new version only when idle', async () => {
        const page = await openPage(browser, {noSerial: true}, {url: host.url});
        await page.waitForFunction(() => navigator.serviceWorker.controller?.state === 'activated');
        const kept = await caches(page);
        assert.equal(kept.length, 1);
        assert.match(kept[0], /^srsdiag-\d+\.\d+\.\d+-[0-9a-f]{12}$/);
        const cdp = await page.createCDPSession();
        const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, []);
        const manifest = await cdp.send('Page.getAppManifest');
        assert.deepEqual(manifest.errors, []);

        // Offline, from the home screen's address: the page and its program
        // start from the kept copy, and the demo cable reads.
        await page.setOfflineMode(true);
        const asked = host.requests;
        await page.goto(host.url);
        await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
        await page.click('#mgetid');
        assert.deepEqual((await idle(page)).messages.map(m => m.text), ['Can`t open COM1 port !']);
        assert.equal(host.requests, asked, 'nothing asked of the host');
        assert.deepEqual(page.errors, []);
        await page.setOfflineMode(false);

        // A host that hands out the new service worker with the old page
        // (a cache between, a half-done upload) installs nothing.
        host.files = {...host.files, 'sw.js': newer['sw.js']};
        const outcome = page => page.evaluate(async () => {
            const registration = await navigator.serviceWorker.getRegistration();
            await registration.update().catch(() => {});
            const worker = registration.installing ?? registration.waiting;
            if (!worker) return 'none';
            while (worker.state === 'installing')
                await new Promise(r => worker.addEventListener('statechange', r, {once: true}));
            return worker.state;
        });
        assert.equal(await outcome(page), 'redundant');
        assert.deepEqual(await caches(page), kept);

        // The whole new version, found while a read waits on its message
        // box: it waits too, and takes over once the box is confirmed.
        host.files = newer;
        await page.click('#mgetid');
        await page.waitForSelector('dialog[open]');
        assert.equal(await outcome(page), 'installed');
        assert.equal(await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).waiting?.state),
                     'installed', 'still waiting during the exchange');
        assert.equal((await caches(page)).length, 2);
        assert.deepEqual((await idle(page)).messages.map(m => m.text), ['Can`t open COM1 port !']);
        await page.waitForFunction(async () => (await caches.keys()).length === 1, {polling: 100});
        const taken = await caches(page);
        assert.match(taken[0], /^srsdiag-99\.0\.0-[0-9a-f]{12}$/);
        // The page goes on as it was; the next start is the new version.
        await page.goto(host.url);
        await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
        assert.match(await page.content(), /<!-- next -->/);
        assert.equal((await shown(page)).caption, 'Opel');
        assert.deepEqual(page.errors, []);
        await page.close();
    });
});
