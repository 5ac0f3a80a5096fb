#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// The browser page as a user meets it: the one file copied alone into an
// empty folder and opened from disk in Debian's Chromium, the demo cable
// chosen in the window's menu with a right click, then the unit identity and
// the demo car's faults read with the mouse. Prints what the page showed;
// fails when it is not the demo's. --shot keeps a picture of the main window
// after the read.
//
//   tools/web-check.mjs PAGE [--shot FILE.png]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import {launch} from '../tests/web/browser.mjs';

const [source, option, shot] = process.argv.slice(2);
if (!source || (option !== undefined && (option !== '--shot' || !shot))) {
    console.error('usage: tools/web-check.mjs PAGE [--shot FILE.png]');
    process.exit(2);
}
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'srsdiag-web-check-'));
const file = path.join(dir, 'srsdiag.html');
fs.copyFileSync(source, file);

// Waits until the program has dealt with every event the page sent.
const idle = page => page.waitForFunction(() => self.srsdiagPage.done >= self.srsdiagPage.sent,
                                          {timeout: 30000});
const browser = await launch();
let failed = false;
try {
    const page = await browser.newPage();
    await page.setViewport({width: 800, height: 560});
    const errors = [], requests = [];
    page.on('pageerror', e => errors.push(e.message));
    page.on('request', r => requests.push(r.url()));
    await page.goto(pathToFileURL(file).href);
    // The page says when its program has started: input given before then
    // waits, and this check gives its own to a page that is ready.
    await page.waitForFunction(() => document.documentElement.dataset.state !== 'starting', {timeout: 30000});
    const state = await page.evaluate(() => document.documentElement.dataset.state);
    if (state !== 'ready') throw new Error(`the page's program did not start: ${state}`);
    const client = await page.$eval('#Form1 > .client', e => {
        const r = e.getBoundingClientRect();
        return {x: r.left, y: r.top};
    });
    await page.mouse.click(client.x + 450, client.y + 20, {button: 'right'});
    // The window's menu comes once the program has answered the right click.
    for (const label of ['Cable port', 'Demo cable (no hardware)']) {
        const item = await page.waitForSelector(`xpath/.//div[@role="menuitem"][text()="${label}"]`,
                                                {timeout: 30000}).catch(() => null);
        if (!item) throw new Error(`the menu has no "${label}"`);
        await item.click();
    }
    await idle(page);
    await page.click('#mgetid');
    await idle(page);
    await page.select('#metai', '1998');
    await idle(page);
    await page.select('#model', 'Astra-F');
    await page.click('#mfaults');
    await idle(page);
    const got = await page.evaluate(() => ({
        caption: document.querySelector('#Form1 > .title .caption').textContent,
        unitid: document.getElementById('unitid').textContent,
        count: document.getElementById('errcnt').textContent,
        message: document.querySelector('dialog[open]')?.textContent ?? '',
    }));
    if (shot) await (await page.$('#Form1')).screenshot({path: shot});
    const others = requests.filter(u => u !== page.url() && !/^(blob|data):/.test(u));
    console.log(`${got.caption}: unit ID ${got.unitid}, ${got.count}`);
    failed = got.caption !== 'Opel - demo cable' || got.unitid !== 'DEMO 1.0' ||
             got.count !== '5 errors' || got.message !== '' || errors.length > 0 || others.length > 0;
    for (const e of errors) console.log(`page error: ${e}`);
    for (const u of others) console.log(`fetched: ${u}`);
    if (got.message) console.log(`message: ${got.message}`);
} finally {
    await browser.close();
    fs.rmSync(dir, {recursive: true, force: true});
}
process.exit(failed ? 1 : 0);
