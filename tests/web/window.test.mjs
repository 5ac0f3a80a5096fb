// SPDX-License-Identifier: GPL-3.0-or-later
// The browser page's windows over the demo cable, in Debian's headless
// Chromium: every control where the layout puts it at 100 % and 200 %, the
// tab order and the hints, the port choice kept for the next visit, the
// firmware file's refusals, the report and the support log handed out, the
// page held while an update runs; the page on an emulated phone, and the
// folder for a web host served on localhost.
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, it} from 'node:test';
import {launch, setMinimised} from './browser.mjs';
import {boxOf, click, idle, longPress, menu, menuEntries, openPage, openPhone, pagePath, phone, pick, pointOf, press,
        shown, tap, turn} from './page.mjs';

const background = [450, 20];
const reportArea = [100, 200];

async function useDemo(page) {
    await menu(page, background, ['Cable port', 'Demo cable (no hardware)']);
    return idle(page);
}

// The report after a read over the demo cable.
async function readDemo(page) {
    await useDemo(page);
    await pick(page, 'metai', '1998');
    await pick(page, 'model', 'Astra-F');
    return click(page, 'mfaults');
}

// What has the keyboard's focus: a control's id, "menu: " and an entry's
// label, or the element's tag.
const focused = page => page.evaluate(() => {
    const e = document.activeElement;
    return e?.getAttribute('role') === 'menuitem' ? `menu: ${e.textContent}` : e?.id || e?.tagName;
});

// Whether every open menu and dialog lies inside the browser's window, and
// a dialog's parts inside the dialog, none cut short.
const fitsWindow = page => page.evaluate(() => {
    const w = document.documentElement.clientWidth, h = document.documentElement.clientHeight;
    const inside = (a, b) => a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
    const name = e => e.id || e.className || e.tagName;
    const out = [];
    for (const e of document.querySelectorAll('.menu, dialog[open]'))
        if (!inside(e.getBoundingClientRect(), {left: 0, top: 0, right: w, bottom: h})) out.push(name(e));
    for (const box of document.querySelectorAll('dialog[open]')) {
        const r = box.getBoundingClientRect();
        for (const e of box.querySelectorAll('.title, .text, input, select, button, summary, pre'))
            if (!inside(e.getBoundingClientRect(), r)) out.push(`${name(e)} outside`);
        for (const e of box.querySelectorAll('input, .title'))
            if (e.scrollWidth > e.clientWidth) out.push(`${name(e)} cut`);
        if (box.scrollHeight > box.clientHeight) out.push('dialog scrolls');
    }
    return out;
});

// The boxes in CSS pixels from the main window's client area, worked out by
// hand from the layout: a control in a group box stands at the box's place
// plus its own. Labels are as wide as their text; an empty one is 3 wide.
const boxes = {
    langas: [0, 48, 385, 425],
    mfaults: [440, 48, 105, 25],
    GroupBox1: [392, 232, 193, 241],
    GroupBox2: [408, 248, 161, 33],
    unitid: [453, 260, 3, 13],
    mgetid: [448, 288, 81, 25],
    romfile: [424, 328, 129, 21],
    mopen: [448, 360, 81, 25],
    flashprogress: [408, 400, 161, 17],
    mflash: [448, 432, 81, 25],
    GroupBox3: [392, 96, 193, 113],
    Label1: [416, 128, null, 13],
    Label2: [416, 168, null, 13],
    metai: [456, 124, 105, 21],
    model: [456, 164, 105, 21],
    GroupBox4: [24, 0, 329, 33],
    errcnt: [160, 12, 3, 13],
};

const zooms = [
    {name: '100 %', viewport: {width: 1280, height: 800, deviceScaleFactor: 1}},
    // What the browser's zoom does: twice the device pixels per CSS pixel,
    // half the CSS pixels in the window.
    {name: '200 %', viewport: {width: 640, height: 400, deviceScaleFactor: 2}},
];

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
const cachesOf = page => page.evaluate(() => caches.keys());

describe('the page\'s windows', () => {
    let browser, dir;
    before(async () => {
        browser = await launch();
        dir = fs.mkdtempSync(path.join(os.tmpdir(), 'srsdiag-web-window-'));
    });
    after(async () => {
        await browser?.close();
        fs.rmSync(dir, {recursive: true, force: true});
    });

    for (const zoom of zooms) {
        it(`places every control as laid out at ${zoom.name}`, async () => {
            const page = await openPage(browser, {noSerial: true});
            await page.setViewport(zoom.viewport);
            for (const [id, [left, top, width, height]] of Object.entries(boxes)) {
                const got = await boxOf(page, id);
                assert.deepEqual([got.left, got.top, got.height], [left, top, height], id);
                if (width !== null) assert.equal(got.width, width, id);
            }
            // A label's text ends before the box beside it.
            for (const id of ['Label1', 'Label2']) {
                const b = await boxOf(page, id);
                assert.ok(b.width > 0 && b.left + b.width <= boxes.metai[0], `${id} is ${b.width} wide`);
            }
            // The texts fit their controls in the faces the browser has.
            const cut = await page.$$eval('#Form1 button, .groupbox .caption', list =>
                list.filter(e => e.scrollWidth > e.clientWidth || e.scrollHeight > e.clientHeight).map(e => e.id));
            assert.deepEqual(cut, []);
            // The wait window, during a read, at the main window's place plus (150, 200).
            await useDemo(page);
            await pick(page, 'metai', '1998');
            await pick(page, 'model', 'Astra-F');
            await page.click('#mfaults');
            await page.waitForSelector('#Form2:not([hidden])');
            const frames = await page.evaluate(() => ['Form1', 'Form2'].map(id => {
                const r = document.getElementById(id).getBoundingClientRect();
                return [r.left, r.top];
            }));
            assert.deepEqual([frames[1][0] - frames[0][0], frames[1][1] - frames[0][1]], [150, 200]);
            const client = await page.$eval('#Form2 > .client', e => [e.clientWidth, e.clientHeight]);
            assert.deepEqual(client, [291, 91]);
            assert.deepEqual((await idle(page)).messages, []);
            assert.equal(await page.$eval('#Form2', e => e.hidden), true);
            await page.close();
        });
    }

    it('takes the focus in the layout\'s order and shows only its hints', async () => {
        const page = await openPage(browser, {noSerial: true});
        const order = [];
        for (let i = 0; i < 8; ++i) {
            await page.keyboard.press('Tab');
            order.push(await page.evaluate(() => document.activeElement.id));
        }
        assert.deepEqual(order, ['langas', 'mfaults', 'mgetid', 'romfile', 'mopen', 'mflash', 'metai', 'model']);
        const hints = await page.$$eval('#Form1 .control', list =>
            Object.fromEntries(list.filter(e => e.title).map(e => [e.id, e.title])));
        assert.deepEqual(hints, {
            GroupBox2: 'Unit ID code',
            mgetid: 'Read Unit ID code',
            mopen: 'Open file',
            mflash: 'Start updating operation',
        });
        // The identity itself stops its frame's hint.
        assert.equal(await page.$eval('#unitid', e => e.hasAttribute('title') && e.title === ''), true);
        const lists = await page.evaluate(() => ['metai', 'model'].map(id => {
            const box = document.getElementById(id);
            return {items: [...box.options].filter(o => !o.hidden).map(o => o.textContent),
                    picked: box.selectedIndex > 0 ? box.value : null};
        }));
        assert.deepEqual(lists, [
            {items: ['1993', '1994', '1995', '1996', '1997', '1998', '1999', '2000', '2001', '2002', '2003'],
             picked: null},
            {items: [], picked: null},
        ]);
        await page.close();
    });

    it('keeps the port choice for the next visit', async () => {
        const first = await openPage(browser, {noSerial: true});
        assert.equal((await shown(first)).caption, 'Opel');
        await useDemo(first);
        const kept = await first.evaluate(() => localStorage.getItem('srsdiag.settings'));
        await first.close();

        const next = await openPage(browser, {noSerial: true}, {storage: kept});
        assert.equal((await shown(next)).caption, 'Opel - demo cable');
        const entries = await menu(next, background, ['Cable port']);
        assert.deepEqual(entries.filter(e => e.checked).map(e => e.label), ['Demo cable (no hardware)']);
        await next.close();
    });

    // Two tabs of the page share what the browser keeps: a choice in each
    // stays, whichever saved last, as each save reads the kept text afresh.
    it('keeps the choices of two tabs', async () => {
        const first = await openPage(browser, {noSerial: true});
        const second = await openPage(browser, {noSerial: true});
        // A tab in the background draws no menu: each is brought to the front first.
        await first.bringToFront();
        await useDemo(first);
        await second.bringToFront();
        await menu(second, background, ['Language', 'Deutsch']);
        await idle(second);
        // The settings are written under a lock, after the menu's work is done.
        await first.waitForFunction(() => /^language=de$/m.test(localStorage.getItem('srsdiag.settings') ?? ''),
                                    {timeout: 20000});
        const kept = await first.evaluate(() => localStorage.getItem('srsdiag.settings'));
        assert.match(kept, /^\[cable\]\nport=demo$/m);
        assert.match(kept, /^\[ui\]\nlanguage=de$/m);
        assert.equal(await first.evaluate(() => typeof navigator.locks?.request), 'function');
        assert.deepEqual([...first.errors, ...second.errors], []);
        await first.close();
        await second.close();
    });

    // The count "Not decoded" has a hint that tells where the bytes that
    // were read are kept; a decoded read's count has none.
    it('hints where an undecoded read is kept', async () => {
        const page = await openPage(browser, {noSerial: true});
        await useDemo(page);
        const hints = [];
        for (const model of ['Movano', 'Astra-F']) {
            await pick(page, 'metai', '1998');
            await pick(page, 'model', model);
            await click(page, 'mfaults');
            await idle(page);
            hints.push(await page.$eval('#errcnt', e => [e.textContent, e.title]));
        }
        assert.deepEqual(hints, [
            ['Not decoded', 'This module type is not decoded; Save report... keeps the fault bytes that were read.'],
            ['5 errors', ''],
        ]);
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    // A minimised window's page gets no 'close' event from a dialog until it
    // is shown again: the box confirmed meanwhile must still let the program
    // go on, as at the end of an update the user left in the background.
    it('goes on after a message confirmed while minimised', async () => {
        const page = await openPage(browser, {noSerial: true});
        await setMinimised(page, true);
        await page.$eval('#mgetid', b => b.click());
        const {messages} = await idle(page, 10000);
        assert.deepEqual(messages.map(m => m.text), ['Can`t open COM1 port !']);
        assert.equal(await page.$$eval('dialog', list => list.length), 0);
        await page.close();
    });

    it('speaks the browser\'s language and changes it from its menu at once', async () => {
        // The page's own words, in its two windows.
        const words = page => page.evaluate(() => {
            const text = s => document.querySelector(s).textContent;
            return {lang: document.documentElement.lang, read: text('#mfaults'), vehicle: text('#GroupBox3 .caption'),
                    year: text('#Form1 #Label1'), hint: document.getElementById('mgetid').title,
                    wait: text('#Form2 #Label1'), notice: text('#notice .text')};
        });
        const polish = {lang: 'pl', read: 'Czytaj usterki', vehicle: 'Pojazd', year: 'Rok',
                        hint: 'Czytaj ID kabla', wait: 'Próba połączenia, proszę czekać...',
                        notice: 'Ta przeglądarka nie obsługuje Web Serial: prawdziwy kabel wymaga przeglądarki ' +
                                'Chrome, Edge lub Opera na komputerze stacjonarnym. Kabel demonstracyjny działa tutaj.'};
        const german = {lang: 'de', read: 'Fehler lesen', vehicle: 'Fahrzeug', year: 'Jahr',
                        hint: 'Kabel-ID lesen', wait: 'Verbindungsaufbau, bitte warten...',
                        notice: 'Dieser Browser hat kein Web Serial: ein echtes Kabel braucht Chrome, Edge oder ' +
                                'Opera auf einem Desktop-Rechner. Das Demokabel funktioniert hier.'};

        // The first language of the browser's list that the program has.
        const page = await openPage(browser, {noSerial: true}, {languages: ['fr-FR', 'pl-PL', 'de']});
        assert.deepEqual(await words(page), polish);
        await menu(page, background, ['Port kabla', 'Kabel demonstracyjny (bez sprzętu)']);
        await idle(page);
        await pick(page, 'metai', '1998');
        await pick(page, 'model', 'Astra-F');
        await click(page, 'mfaults');
        let now = await shown(page);
        assert.equal(now.count, '5 błędów');
        assert.match(now.report, /^21 - Poduszka powietrzna kierowcy - zwarcie do masy$/m);

        const entries = await menu(page, background, ['Język']);
        assert.deepEqual(entries.map(e => [e.label, e.checked]),
                         [['Język systemu', true], ['English', false], ['Deutsch', false], ['Polski', false]]);
        await menu(page, background, ['Język', 'Deutsch']);
        await idle(page);
        assert.deepEqual(await words(page), german);
        // The read shown before, in German, with the caption.
        now = await shown(page);
        assert.equal(now.caption, 'Opel - Demokabel');
        assert.equal(now.count, '5 Fehler');
        assert.match(now.report, /^21 - Fahrerairbag - Kurzschluss nach Masse$/m);
        assert.match(now.report, /^89 - Seitenairbag vorn, Beifahrerseite - Widerstand zu niedrig$/m);
        assert.doesNotMatch(now.report, /Poduszka/);
        const kept = await page.evaluate(() => localStorage.getItem('srsdiag.settings'));
        assert.match(kept, /^\[ui\]\nlanguage=de$/m);
        assert.deepEqual(page.errors, []);
        await page.close();

        // The choice outlasts the visit, whatever the browser prefers.
        const next = await openPage(browser, {noSerial: true}, {storage: kept, languages: ['pl']});
        assert.deepEqual(await words(next), german);
        await menu(next, background, ['Sprache', 'English']);
        await idle(next);
        assert.deepEqual(await words(next), {lang: 'en', read: 'Read fault codes', vehicle: 'Vehicle', year: 'Year',
                                             hint: 'Read Unit ID code', wait: 'Trying to communicate, please wait...',
                                             notice: 'This browser has no Web Serial: a real cable needs Chrome, ' +
                                                     'Edge or Opera on a desktop computer. The demo cable works here.'});
        await next.close();
    });

    // Each refused file gets the loader's message, as on the desktop.
    const files = [
        {name: 'no file chosen', file: null,
         message: {text: 'Open file first !', detail: ''}},
        {name: 'too big', file: Buffer.alloc(70000, 0xcd),
         message: {text: 'File is to Big !', detail: ''}},
        {name: 'of an unknown format', file: Buffer.from('not firmware at all'),
         message: {text: 'Unknown file format !', detail: ''}},
        {name: 'too short', file: Buffer.concat([Buffer.from([0xcd]), Buffer.alloc(10), Buffer.from([2]), Buffer.alloc(300)]),
         message: {text: 'File is too short !', detail: 'The file holds 312 bytes; its header and 2 blocks need 532.'}},
        {name: 'changed on disk after it was chosen', file: Buffer.alloc(532, 0xcd), change: true,
         message: {text: 'Can`t read file !\nI/O error', detail: 'File: fw.bin'}},
    ];
    for (const f of files) {
        it(`refuses a firmware file ${f.name}`, async () => {
            const page = await openPage(browser, {noSerial: true});
            await useDemo(page);
            if (f.file) {
                const file = path.join(dir, 'fw.bin');
                fs.writeFileSync(file, f.file);
                const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#mopen')]);
                await chooser.accept([file]);
                await idle(page);
                if (f.change) {
                    fs.writeFileSync(file, Buffer.alloc(600, 1));
                    fs.utimesSync(file, new Date(), new Date(Date.now() + 5000));
                }
            }
            const {messages} = await click(page, 'mflash');
            assert.deepEqual(messages, [{title: 'Error', icon: 'error', ...f.message}]);
            assert.equal(await page.$eval('#mflash', b => b.disabled), false);
            await page.close();
        });
    }

    it('hands out the report, its print and the support log', async () => {
        const page = await openPage(browser, {noSerial: true});
        const before = await menu(page, reportArea);
        assert.deepEqual(before.map(e => [e.label, e.enabled]),
                         [['Copy', false], ['Save report...', false], ['Print...', false],
                          ['Save support log...', true]]);
        await page.keyboard.press('Escape');
        await useDemo(page);
        await pick(page, 'metai', '1998');
        await pick(page, 'model', 'Astra-F');
        await click(page, 'mfaults');

        // saveAs: the name typed into the save dialog; the download, or the message.
        async function saveAs(entry, name) {
            await menu(page, reportArea, [entry]);
            const {save} = await idle(page);
            await page.$eval('#save-name', (e, n) => {
                e.value = n;
            }, name);
            await page.click('dialog[open] .buttons button');
            const {messages} = await idle(page);
            const got = await page.evaluate(() => self.srsdiagDownloads.splice(0).map(
                d => ({name: d.name, text: new TextDecoder().decode(d.bytes)})));
            return {save, messages, downloads: got};
        }
        const text = await saveAs('Save report...', 'car.txt');
        assert.match(text.save.name, /^srsdiag-1998-Astra-F-\d{4}-\d\d-\d\d-\d{4}\.txt$/);
        assert.deepEqual(text.save.types, ['Text files (*.txt)', 'JSON files (*.json)']);
        assert.equal(text.downloads.length, 1);
        assert.equal(text.downloads[0].name, 'car.txt');
        assert.match(text.downloads[0].text, /^srsdiag \d+\.\d+\.\d+, SRS fault report\n/);
        assert.match(text.downloads[0].text, /\nVehicle: +1998 Astra-F \(SRS module type 1\)\nPort: +built-in demo cable\n/);
        assert.match(text.downloads[0].text, /\n21 - Driver airbag - short circuit to earth\n[^]*\nCount: +5 errors\n$/);

        const json = await saveAs('Save report...', 'car.json');
        const report = JSON.parse(json.downloads[0].text);
        assert.deepEqual([report.vehicle, report.port, report.caption],
                         [{year: 1998, model: 'Astra-F', moduleType: 1}, 'built-in demo cable', '5 errors']);

        const pdf = await saveAs('Save report...', 'car.pdf');
        assert.deepEqual(pdf.downloads, []);
        assert.equal(pdf.messages.length, 1);
        assert.match(pdf.messages[0].text, /car\.pdf/);
        assert.match(pdf.messages[0].text,
                     /for a PDF, print the report and choose "Save as PDF" as the printer/);

        await menu(page, reportArea, ['Print...']);
        await idle(page);
        assert.deepEqual(await page.evaluate(() => self.srsdiagPrinted), [text.downloads[0].text]);

        const log = await saveAs('Save support log...', 'log.txt');
        assert.match(log.save.name, /^srsdiag-support-\d{4}-\d\d-\d\d-\d{4}\.txt$/);
        assert.deepEqual(log.save.types, ['Text files (*.txt)']);
        // The header names the system the browser runs on, and the browser.
        assert.match(log.downloads[0].text,
                     /\nSystem: +Linux x86_64\nToolkit: +(HeadlessChrome|Chromium|Google Chrome) \d+\n/);
        assert.match(log.downloads[0].text, /Read fault codes/);
        // The command line, played the demo cable's side of the read, does what the page did.
        const saved = log.downloads[0].text;
        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'srsdiag-replay-'));
        const file = path.join(dir, 'log.txt');
        fs.writeFileSync(file, saved.slice(0, saved.indexOf('\n=== ') + 1) +
                               saved.slice(saved.lastIndexOf('\n=== ') + 1));
        const replay = spawnSync(process.env.SRSDIAG_SIM, ['--replay', file, '--check'],
                                 {encoding: 'utf8', timeout: 60000});
        fs.rmSync(dir, {recursive: true, force: true});
        assert.equal(replay.status, 0, replay.stderr + replay.stdout);
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    // While the program starts, the page looks busy, and what the user gives
    // it waits; once the program has started it is played back in order.
    describe('input given while it starts', () => {
        let demo; // the settings of a visit that chose the demo cable
        before(async () => {
            const first = await openPage(browser, {noSerial: true});
            await useDemo(first);
            demo = await first.evaluate(() => localStorage.getItem('srsdiag.settings'));
            await first.close();
        });
        const rows = [
            {name: 'a click, then a right click', input: [{click: 'mgetid'}, {right: background}],
             sent: 3, unitid: 'DEMO 1.0', menu: 'window'},
            {name: 'a right click, then a click', input: [{right: background}, {click: 'mgetid'}],
             sent: 3, unitid: 'DEMO 1.0', menu: null},
            {name: 'a right click, then Escape', input: [{right: background}, {key: 'Escape'}],
             sent: 2, unitid: '', menu: null},
            {name: 'Escape, then a right click', input: [{key: 'Escape'}, {right: background}],
             sent: 2, unitid: '', menu: 'window'},
            // The report's menu is asked of the program, as the window's is.
            {name: 'a right click on the report, then a click', input: [{right: reportArea}, {click: 'mgetid'}],
             sent: 3, unitid: 'DEMO 1.0', menu: null},
            {name: 'a click, then a right click on the report', input: [{click: 'mgetid'}, {right: reportArea}],
             sent: 3, unitid: 'DEMO 1.0', menu: 'report'},
            {name: 'Tab to Unit ID, then Enter', input: ['Tab', 'Tab', 'Tab', 'Enter'].map(key => ({key})),
             sent: 2, unitid: 'DEMO 1.0', menu: null, focus: 'mgetid'},
            {name: 'a click on the report, Tab twice, then Space',
             input: [{at: reportArea}, {key: 'Tab'}, {key: 'Tab'}, {key: ' '}],
             sent: 2, unitid: 'DEMO 1.0', menu: null, focus: 'mgetid'},
            // The browser's chooser, which opens only just after a gesture.
            {name: 'a click on Open file', input: [{click: 'mopen'}], sent: 1, unitid: '', menu: null,
             chooser: true},
        ];
        const look = page => page.evaluate(() => ({
            state: document.documentElement.dataset.state,
            busy: document.getElementById('Form1').ariaBusy,
            cursor: getComputedStyle(document.getElementById('mgetid')).cursor,
            dimmed: getComputedStyle(document.getElementById('desktop')).opacity < 1,
        }));
        for (const row of rows) {
            it(row.name, async () => {
                const page = await openPage(browser, {noSerial: true, holdStart: true},
                                            {storage: demo, started: false});
                assert.deepEqual(await look(page), {state: 'starting', busy: 'true', cursor: 'wait', dimmed: true});
                const origin = await page.$eval('#Form1 > .client', e => {
                    const r = e.getBoundingClientRect();
                    return [r.left, r.top];
                });
                for (const {click, right, at, key} of row.input) {
                    if (click) await page.click(`#${click}`);
                    if (right) await page.mouse.click(origin[0] + right[0], origin[1] + right[1], {button: 'right'});
                    if (at) await page.mouse.click(origin[0] + at[0], origin[1] + at[1]);
                    if (key) await page.keyboard.press(key);
                }
                // Nothing went to the program but its start, and nothing opened.
                assert.deepEqual(await page.evaluate(() => ({...self.srsdiagPage})),
                                 {sent: 1, done: 0, queued: row.input.length});
                assert.equal(await page.$('.menu'), null);
                assert.equal(await look(page).then(l => l.state), 'starting');

                const chooser = row.chooser && page.waitForFileChooser();
                await page.evaluate(() => self.srsdiagStandInStart());
                await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
                if (chooser) await (await chooser).cancel();
                assert.deepEqual((await idle(page)).messages, []);
                assert.deepEqual(await look(page), {state: 'ready', busy: 'false', cursor: 'default', dimmed: false});
                const after = await page.evaluate(() => ({
                    sent: self.srsdiagPage.sent,
                    unitid: document.getElementById('unitid').textContent,
                    menu: document.querySelector('.menu #menu-port') ? 'window'
                        : document.querySelector('.menu') ? 'report' : null,
                    focus: document.activeElement.id,
                }));
                assert.deepEqual(after, {sent: row.sent, unitid: row.unitid, menu: row.menu,
                                         focus: row.focus ?? after.focus});
                assert.deepEqual(page.errors, []);
                await page.close();
            });
        }
    });

    it('holds its input and refuses to be left while an update runs', async () => {
        const page = await openPage(browser, {noSerial: true});
        await useDemo(page);
        const file = path.join(dir, 'fw.bin');
        const fw = Buffer.alloc(16 + 258 * 2);
        fw[0] = 0xcd;
        fw[11] = 2;
        fs.writeFileSync(file, fw);
        const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#mopen')]);
        await chooser.accept([file]);
        await idle(page);
        const leaving = () => page.evaluate(() => {
            const e = new Event('beforeunload', {cancelable: true});
            window.dispatchEvent(e);
            return e.defaultPrevented;
        });
        assert.equal(await leaving(), false);

        await page.click('#mflash');
        await page.waitForFunction(() => document.title.includes('updating'));
        assert.match(await page.title(), /^Opel - demo cable - updating, \d+ %.*, do not close - srsdiag$/);
        assert.equal(await leaving(), true);
        // A click meanwhile starts nothing, now or afterwards; nor does the
        // menu key, which goes the click's way.
        await page.click('#mgetid');
        await page.focus('#langas');
        await press(page, ['ContextMenu']);
        assert.equal(await page.$('.menu'), null);
        const {messages} = await idle(page);
        assert.deepEqual(messages.map(m => m.text), ['Update completed successfully !']);
        assert.equal((await shown(page)).unitid, '');
        assert.equal(await page.title(), 'Opel - demo cable - srsdiag');
        assert.equal(await leaving(), false);
        await page.close();
    });

    // Every menu from the keyboard: the context-menu key or Shift+F10 where
    // the focus is, then the menu's keys. done: what the keys did.
    const keyboardMenus = [
        {name: 'Shift+F10 with nothing focused: Cable port, demo cable', focus: null,
         keys: ['Shift+F10', 'ArrowRight', 'End', 'Enter'], done: {caption: 'Opel - demo cable', menus: 0}},
        {name: 'the context-menu key on a button: Language, Deutsch', focus: 'mgetid',
         keys: ['ContextMenu', 'ArrowDown', 'ArrowRight', 'ArrowDown', 'ArrowDown', 'Enter'],
         done: {lang: 'de', menus: 0, focus: 'mgetid'}},
        {name: 'the arrows wrap round to About', focus: 'mfaults',
         keys: ['ContextMenu', 'ArrowUp', 'Enter'], done: {messages: ['About srsdiag'], menus: 0}},
        {name: 'the arrows skip the separator', focus: 'mfaults',
         keys: ['ContextMenu', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown'],
         done: {menus: 1, focus: 'menu: Cable port'}},
        {name: 'Escape closes the submenu only', focus: 'mfaults',
         keys: ['ContextMenu', 'ArrowRight', 'Escape'], done: {menus: 1, focus: 'menu: Cable port'}},
        {name: 'the left arrow closes the submenu', focus: 'mfaults',
         keys: ['ContextMenu', 'ArrowDown', 'Enter', 'ArrowLeft'], done: {menus: 1, focus: 'menu: Language'}},
        {name: 'Escape closes the menu, back where it was opened', focus: 'mfaults',
         keys: ['ContextMenu', 'Escape'], done: {menus: 0, focus: 'mfaults'}},
        {name: 'the report menu before a read: only the log', focus: 'langas', keys: ['Shift+F10'],
         done: {menus: 1, focus: 'menu: Save support log...'}},
        {name: 'the report menu after a read: Save report, saved by Enter', focus: 'langas', read: true,
         keys: ['ContextMenu', 'Enter'], save: ['Enter'], done: {menus: 0, downloads: ['offered']}},
        {name: 'the report menu with text selected: Copy', focus: 'langas', read: true, select: [0, 30],
         keys: ['ContextMenu', 'Enter'], done: {menus: 0, copied: ['first 30'], focus: 'langas'}},
    ];
    for (const row of keyboardMenus) {
        it(`opens its menus from the keyboard: ${row.name}`, async () => {
            const page = await openPage(browser, {noSerial: true});
            await page.evaluate(() => {
                self.srsdiagCopied = [];
                document.addEventListener('copy', () => {
                    const a = document.activeElement;
                    self.srsdiagCopied.push(a.value.slice(a.selectionStart, a.selectionEnd));
                });
            });
            if (row.read) await readDemo(page);
            if (row.focus) await page.focus(`#${row.focus}`);
            if (row.select) await page.$eval('#langas', (a, [from, to]) => a.setSelectionRange(from, to), row.select);
            // The window's menu comes from the program: the keys wait for it.
            await press(page, row.keys.slice(0, 1));
            await page.waitForSelector('.menu');
            await press(page, row.keys.slice(1));
            let {messages, save} = await idle(page);
            let offered = null;
            if (row.save) {
                assert.ok(save, 'the save dialog is open');
                offered = save.name;
                await press(page, row.save);
                messages = messages.concat((await idle(page)).messages);
            }
            const got = await page.evaluate(() => ({
                caption: document.querySelector('#Form1 > .title .caption').textContent,
                lang: document.documentElement.lang,
                menus: document.querySelectorAll('.menu').length,
                downloads: self.srsdiagDownloads.map(d => d.name),
                copied: self.srsdiagCopied,
                report: document.getElementById('langas').value,
            }));
            got.focus = await focused(page);
            got.messages = messages.map(m => m.title);
            const want = {...row.done};
            if (want.downloads) want.downloads = want.downloads.map(d => (d === 'offered' ? offered : d));
            if (want.copied) want.copied = [got.report.slice(0, 30)];
            for (const key of Object.keys(want)) assert.deepEqual(got[key], want[key], key);
            if (row.select) assert.ok(got.copied[0].length === 30);
            assert.deepEqual(page.errors, []);
            await page.close();
        });
    }

    // The save dialog's name field: Enter saves under the name typed,
    // Escape saves nothing; either way the dialog is gone.
    for (const row of [{key: 'Enter', downloads: ['typed.txt']}, {key: 'Escape', downloads: []}]) {
        it(`answers ${row.key} in the save dialog's name`, async () => {
            const page = await openPage(browser, {noSerial: true});
            await menu(page, reportArea, ['Save support log...']);
            assert.ok((await idle(page)).save);
            assert.equal(await focused(page), 'save-name');
            await page.$eval('#save-name', e => {
                e.value = 'typed.txt';
            });
            await page.keyboard.press(row.key);
            assert.deepEqual((await idle(page)).messages, []);
            assert.deepEqual(await page.evaluate(() => self.srsdiagDownloads.map(d => d.name)), row.downloads);
            assert.equal(await page.$$eval('dialog', list => list.length), 0);
            await page.close();
        });
    }

    // The connection check over the page's cable: one box, what it saw
    // under Show Details....
    it('checks the connection from the window menu', async () => {
        const page = await openPage(browser, {noSerial: true});
        await menu(page, background, ['Cable port', 'Demo cable (no hardware)']);
        await idle(page);
        await menu(page, background, ['Check the connection...']);
        await page.waitForSelector('dialog[open] details');
        assert.equal(await page.$eval('dialog[open] summary', e => e.textContent), 'Show Details...');
        const {messages} = await idle(page);
        assert.deepEqual(messages.map(m => [m.title, m.text, m.icon]),
                         [['Check the connection', 'The cable answered: DEMO 1.0', 'information']]);
        assert.match(messages[0].detail, /\nIdentity: DEMO 1\.0\n/);
        assert.match(messages[0].detail, /\nReplies to the identity query, in ms: \d+(, \d+){19}\n/);
        await page.close();
    });

    // Each dialog and menu inside the browser's window, opened as near its
    // bottom right corner as the window allows.
    const dialogs = [
        {name: 'the save dialog', read: true, async open(page) {
            await menu(page, reportArea, ['Save report...']);
            return (await idle(page)).save;
        }},
        {name: 'a message with its detail shown', async open(page) {
            await page.click('#mgetid');
            await page.waitForSelector('dialog[open] details');
            await page.click('dialog[open] summary');
            return page.$('dialog[open] details[open]');
        }},
        {name: 'About', async open(page) {
            await menu(page, background, ['About srsdiag']);
            return page.waitForSelector('dialog[open]');
        }},
    ];
    for (const zoom of zooms) {
        for (const d of dialogs) {
            it(`keeps ${d.name} inside the window at ${zoom.name}`, async () => {
                const page = await openPage(browser, {noSerial: true});
                await page.setViewport(zoom.viewport);
                if (d.read) await readDemo(page);
                assert.ok(await d.open(page));
                assert.deepEqual(await fitsWindow(page), []);
                await page.close();
            });
        }

        it(`keeps its menus inside the window at ${zoom.name}`, async () => {
            const page = await openPage(browser, {noSerial: true});
            await page.setViewport(zoom.viewport);
            // The lowest right point of the window's background and of the
            // report area that the browser's window shows.
            const at = await page.evaluate(() => {
                const h = document.documentElement.clientHeight, w = document.documentElement.clientWidth;
                const low = id => {
                    const r = document.getElementById(id).getBoundingClientRect();
                    return [Math.min(r.right, w) - 6, Math.min(r.bottom, h) - 6];
                };
                return {background: low('GroupBox1'), report: low('langas')};
            });
            await page.mouse.click(...at.background, {button: 'right'});
            await page.waitForSelector('.menu');
            assert.deepEqual(await fitsWindow(page), [], 'the window menu');
            for (const id of ['menu-port', 'menu-language']) {
                await page.hover(`#${id}`);
                await page.waitForSelector('.menu .menu');
                assert.deepEqual(await fitsWindow(page), [], id);
                // A submenu stands beside its entry, not over it.
                const [entry, sub] = await page.evaluate(i => [document.getElementById(i), document.querySelector('.menu .menu')]
                    .map(e => e.getBoundingClientRect()).map(r => [r.left, r.right]), id);
                assert.ok(sub[0] >= entry[1] - 4 || sub[1] <= entry[0] + 4, `${id}: ${entry} ${sub}`);
            }
            await page.keyboard.press('Escape');
            await page.mouse.click(...at.report, {button: 'right'});
            await page.waitForSelector('.menu');
            assert.deepEqual((await menuEntries(page)).map(e => e.label),
                             ['Copy', 'Save report...', 'Print...', 'Save support log...']);
            assert.deepEqual(await fitsWindow(page), [], 'the report menu');
            await page.close();
        });
    }

    it('copies the report\'s selected text from its menu, as the desktop does', async () => {
        const page = await openPage(browser, {noSerial: true});
        await page.evaluate(() => {
            self.srsdiagCopied = [];
            document.addEventListener('copy', () => {
                const a = document.activeElement;
                self.srsdiagCopied.push(a.value.slice(a.selectionStart, a.selectionEnd));
            });
        });
        await readDemo(page);
        const copy = async () => (await menu(page, reportArea)).find(e => e.label === 'Copy');
        assert.deepEqual(await copy(), {label: 'Copy', checked: false, enabled: false}, 'nothing selected');
        await page.keyboard.press('Escape');
        // All of it: the right click then falls within the selection, which it keeps.
        await page.$eval('#langas', a => a.select());
        assert.equal((await copy()).enabled, true);
        await menu(page, reportArea, ['Copy']);
        assert.deepEqual(await page.evaluate(() => self.srsdiagCopied),
                         [await page.$eval('#langas', a => a.value)]);
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    it('names the program in its tab and shows its icon there', async () => {
        const page = await openPage(browser, {noSerial: true});
        assert.equal(await page.title(), 'Opel - srsdiag');
        await useDemo(page);
        assert.equal(await page.title(), 'Opel - demo cable - srsdiag');
        const icons = await page.$$eval('link[rel=icon]', list => list.map(l => l.href));
        assert.equal(icons.length, 1);
        const svg = decodeURIComponent(icons[0].replace(/^data:image\/svg\+xml,/, ''));
        assert.equal(svg, fs.readFileSync(new URL('../../res/icons/srsdiag.svg', import.meta.url), 'utf8').trim());
        // The window's title bar shows the same icon.
        assert.equal(await page.$eval('#Form1 > .title .icon img', i => i.src), icons[0]);
        await page.close();
    });

    // The support log's header from what the browser tells of itself; a
    // missing, empty, broken or huge user agent still gives one line each.
    const chromeLinux = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) ' +
                        'Chrome/131.0.0.0 Safari/537.36';
    const agents = [
        {name: 'Chrome with client hints', ua: chromeLinux,
         hints: {brands: [{brand: 'Not_A Brand', version: '24'}, {brand: 'Chromium', version: '131'},
                          {brand: 'Google Chrome', version: '131'}], platform: 'Linux', mobile: false},
         want: {browser: 'Google Chrome 131', system: 'Linux x86_64'}},
        {name: 'Chromium alone', ua: chromeLinux, hints: {brands: [{brand: 'Chromium', version: '131'}], platform: 'Linux'},
         want: {browser: 'Chromium 131', system: 'Linux x86_64'}},
        {name: 'Edge on Windows', ua: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like ' +
                                      'Gecko) Chrome/131.0.0.0 Safari/537.36 Edg/131.0.0.0',
         hints: {brands: [{brand: 'Microsoft Edge', version: '131'}, {brand: 'Chromium', version: '131'}],
                 platform: 'Windows'},
         want: {browser: 'Microsoft Edge 131', system: 'Windows NT 10.0'}},
        {name: 'Opera without hints', ua: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like ' +
                                          'Gecko) Chrome/130.0.0.0 Safari/537.36 OPR/115.0.0.0',
         want: {browser: 'Opera 115.0', system: 'Windows NT 10.0'}},
        {name: 'Firefox on Linux', ua: 'Mozilla/5.0 (X11; Linux x86_64; rv:133.0) Gecko/20100101 Firefox/133.0',
         want: {browser: 'Firefox 133.0', system: 'Linux x86_64'}},
        {name: 'Safari on macOS', ua: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, ' +
                                      'like Gecko) Version/17.4 Safari/605.1.15',
         want: {browser: 'Safari 17.4', system: 'macOS 10.15'}},
        {name: 'Safari on an iPhone', ua: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 ' +
                                          '(KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1',
         want: {browser: 'Safari 17.4', system: 'iOS 17.4'}},
        {name: 'Chrome on Android', ua: 'Mozilla/5.0 (Linux; Android 14; K) AppleWebKit/537.36 (KHTML, like Gecko) ' +
                                        'Chrome/131.0.0.0 Mobile Safari/537.36',
         hints: {brands: [{brand: 'Google Chrome', version: '131'}], platform: 'Android', mobile: true},
         want: {browser: 'Google Chrome 131', system: 'Android 14'}},
        {name: 'hints that name another system', ua: chromeLinux,
         hints: {brands: [{brand: 'Google Chrome', version: '131'}], platform: 'Chrome OS'},
         want: {browser: 'Google Chrome 131', system: 'Chrome OS'}},
        {name: 'no user agent', ua: undefined, want: {browser: 'unknown', system: 'unknown'}},
        {name: 'an empty user agent', ua: '', hints: {brands: [], platform: ''},
         want: {browser: 'unknown', system: 'unknown'}},
        {name: 'a user agent of no known browser', ua: 'curl/8.5.0', want: {browser: 'unknown', system: 'unknown'}},
        {name: 'a user agent of 10 KB', ua: `${'x'.repeat(10240)} Firefox/133.0 (Linux)`,
         want: {browser: 'unknown', system: 'unknown'}},
        {name: 'brands with line breaks and a huge version', ua: '',
         hints: {brands: [{brand: 'Evil\nSystem: forged', version: '9'.repeat(10000)}], platform: 'Li\rnux'},
         want: {browser: `Evil System: forged ${'9'.repeat(39)}\u2026`, system: 'Li nux'}},
        {name: 'hints of the wrong types', ua: chromeLinux, hints: {brands: 'Chrome', platform: 7},
         want: {browser: 'Chrome 131.0', system: 'Linux x86_64'}},
    ];
    it('names the browser and its system for the log\'s header, whatever they tell', async () => {
        const page = await openPage(browser, {noSerial: true});
        for (const a of agents) {
            const got = await page.evaluate((ua, hints) => browserAndSystem(ua, hints), a.ua, a.hints);
            assert.deepEqual(got, a.want, a.name);
        }
        await page.close();
    });
    // A phone with a touch screen: the window scaled to fit, upright and
    // turned, the report's text still legible; a long press for the menus
    // and the hints, taps for the rest.
    describe('on a phone', () => {
        // Where the window and the lines stand, and the report's text as the
        // screen shows it, in CSS pixels.
        const look = page => page.evaluate(() => {
            const box = e => {
                const r = e.getBoundingClientRect();
                return {left: r.left, top: r.top, right: r.right, bottom: r.bottom};
            };
            const report = document.getElementById('langas');
            const scale = Number(document.getElementById('desktop').style.zoom);
            return {
                screen: {left: 0, top: 0, right: document.documentElement.clientWidth,
                         bottom: document.documentElement.clientHeight},
                window: box(document.getElementById('Form1')),
                lines: [...document.querySelectorAll('.notice')].filter(n => n.checkVisibility())
                           .map(n => ({id: n.id, ...box(n)})),
                scale,
                pinched: visualViewport.scale,
                reportText: parseFloat(getComputedStyle(report).fontSize) * scale,
                reportLine: report.getBoundingClientRect().width / report.offsetWidth *
                            parseFloat(getComputedStyle(report).lineHeight),
            };
        });
        const inside = (a, b) => a.left >= b.left - 0.5 && a.top >= b.top - 0.5 && a.right <= b.right + 0.5 &&
                                 a.bottom <= b.bottom + 0.5;
        const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;

        it('fits the screen upright and turned, keeps its layout, and pinch zooms', async () => {
            const page = await openPhone(browser, {noSerial: true});
            const seen = {};
            for (const [name, viewport] of [['upright', phone.upright], ['turned', phone.turned]]) {
                await turn(page, viewport);
                const got = await look(page);
                seen[name] = got;
                assert.ok(inside(got.window, got.screen), `${name}: ${JSON.stringify(got.window)}`);
                for (const line of got.lines) {
                    assert.ok(inside(line, got.screen), `${name}: ${line.id}`);
                    assert.ok(apart(line, got.window), `${name}: ${line.id} over the window`);
                }
                assert.equal(got.pinched, 1, 'the browser did not zoom out');
                assert.ok(got.reportText >= 12 && got.reportLine >= 14, `${name}: ${got.reportText} px`);
                // Every control where the layout puts it, at the window's scale.
                for (const [id, [left, top, width, height]] of Object.entries(boxes)) {
                    const b = await boxOf(page, id);
                    const at = [b.left, b.top, b.height].map(v => Math.round(v / got.scale));
                    assert.deepEqual(at, [left, top, height], `${name}: ${id}`);
                    if (width !== null && id !== 'unitid' && id !== 'errcnt')
                        assert.equal(Math.round(b.width / got.scale), width, `${name}: ${id}`);
                }
            }
            // Upright, the page says that turning the phone gives more room;
            // turned, the window is larger.
            assert.deepEqual(seen.upright.lines.map(l => l.id), ['notice', 'phone-notice', 'turn-notice']);
            assert.deepEqual(seen.turned.lines.map(l => l.id), ['notice', 'phone-notice']);
            assert.ok(seen.turned.scale > seen.upright.scale);
            assert.match(await page.$eval('#turn-notice .text', e => e.textContent), /^Turn the phone on its side/);
            assert.match(await page.$eval('#phone-notice .text', e => e.textContent),
                         /keep this page in front and the screen on while an update runs.*"No communication !"/);
            // The lines close, and the window takes their room.
            for (const id of ['notice', 'phone-notice']) await tap(page, `#${id} .close`);
            await turn(page, phone.turned);
            const alone = await look(page);
            assert.deepEqual(alone.lines, []);
            assert.ok(alone.scale >= seen.turned.scale);
            // Nothing keeps the user from zooming in with two fingers.
            assert.doesNotMatch(await page.$eval('meta[name=viewport]', m => m.content),
                                /user-scalable|maximum-scale/);
            const cdp = await page.createCDPSession();
            const fingers = d => [{x: 370 - d, y: 180, id: 1}, {x: 370 + d, y: 180, id: 2}];
            await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: fingers(20)});
            for (let d = 30; d <= 120; d += 10)
                await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: fingers(d)});
            await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
            await page.waitForFunction(() => visualViewport.scale > 1.5);
            assert.equal(await page.$('.menu'), null, 'two fingers are no long press');
            assert.deepEqual(page.errors, []);
            await page.close();
        });

        it('reads the demo by touch, with its menus and hints by a long press', async () => {
            // Chrome on Android: WebUSB, so the port menu's first entry can be
            // chosen, and it lies under the finger that opens that menu.
            const page = await openPhone(browser, {noSerial: true, usb: true});
            // The window's menu, from its background and from a group box.
            for (const at of [await pointOf(page, '#Form1 > .client', 0.75, 0.06),
                              await pointOf(page, '#GroupBox3', 0.5, 0.95)]) {
                await longPress(page, at, '.menu');
                assert.deepEqual((await menuEntries(page)).map(e => e.label),
                                 ['Cable port', 'Language', 'Check the connection...', 'About srsdiag']);
                assert.deepEqual(await fitsWindow(page), []);
                await tap(page, '#Form1 .title');
                assert.equal(await page.$('.menu'), null);
            }
            await longPress(page, await pointOf(page, '#GroupBox4', 0.9), '.menu');
            await tap(page, '#menu-port');
            await page.waitForSelector('.menu .menu');
            const [demo] = await page.$$('xpath/.//div[@role="menuitem"][text()="Demo cable (no hardware)"]');
            await page.touchscreen.tap(...await demo.evaluate(e => {
                const r = e.getBoundingClientRect();
                return [r.left + r.width / 2, r.top + r.height / 2];
            }));
            await idle(page);
            assert.equal((await shown(page)).caption, 'Opel - demo cable');

            // A long press on a button shows its hint and does not press it;
            // on the frame around the identity, its hint and the menu.
            const sent = await page.evaluate(() => self.srsdiagPage.sent);
            await longPress(page, await pointOf(page, '#mgetid'), '#hint');
            assert.equal(await page.$eval('#hint', e => e.textContent), 'Read Unit ID code');
            assert.deepEqual(await fitsWindow(page), []);
            await idle(page);
            assert.equal(await page.evaluate(() => self.srsdiagPage.sent), sent, 'no click');
            assert.equal(await page.$('.menu'), null);
            assert.equal((await shown(page)).unitid, '');
            await longPress(page, await pointOf(page, '#GroupBox2', 0.05), '.menu');
            assert.equal(await page.$eval('#hint', e => e.textContent), 'Unit ID code');
            await tap(page, '#Form1 .title');
            assert.equal(await page.$('#hint'), null, 'the next touch hides the hint');

            // Taps: the identity, then the faults of a car.
            await tap(page, '#mgetid');
            await idle(page);
            assert.equal((await shown(page)).unitid, 'DEMO 1.0');
            await pick(page, 'metai', '1998');
            await pick(page, 'model', 'Astra-F');
            await tap(page, '#mfaults');
            assert.deepEqual((await idle(page)).messages, []);
            assert.equal((await shown(page)).count, '5 errors');

            // The report's menu, and the save dialog and a message box
            // inside the screen, upright and turned.
            for (const viewport of [phone.upright, phone.turned]) {
                await turn(page, viewport);
                const name = viewport === phone.turned ? 'turned' : 'upright';
                await longPress(page, await pointOf(page, '#langas'), '.menu');
                assert.deepEqual((await menuEntries(page)).map(e => [e.label, e.enabled]),
                                 [['Copy', false], ['Save report...', true], ['Print...', true],
                                  ['Save support log...', true]]);
                assert.deepEqual(await fitsWindow(page), [], name);
                await tap(page, '.menu [role=menuitem]:nth-of-type(2)');
                assert.ok((await idle(page)).save);
                assert.deepEqual(await fitsWindow(page), [], name);
                await tap(page, 'dialog[open] .buttons button:last-child');
                assert.deepEqual((await idle(page)).messages, []);
                await longPress(page, await pointOf(page, '#GroupBox3', 0.5, 0.95), '.menu');
                await tap(page, '#menu-about');
                await page.waitForSelector('dialog[open]');
                assert.deepEqual(await fitsWindow(page), [], name);
                assert.deepEqual((await idle(page)).messages.map(m => m.title), ['About srsdiag']);
            }
            assert.deepEqual(page.errors, []);
            await page.close();
        });
    });

    // The folder for a web host, served on localhost as a static host serves
    // it: the browser finds nothing that keeps it from installing the page as
    // an app, the page starts again offline, and a newer version on the host
    // takes over only between exchanges, never from files that mix versions.
    describe('on a web host', () => {
        let host, dir, newer;
        before(async () => {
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
            host?.server.close();
            fs.rmSync(dir, {recursive: true, force: true});
        });

        it('installs as an app, starts offline, and takes a new version only when idle', async () => {
            const page = await openPage(browser, {noSerial: true}, {url: host.url});
            await page.waitForFunction(() => navigator.serviceWorker.controller?.state === 'activated');
            const kept = await cachesOf(page);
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
            assert.deepEqual(await cachesOf(page), kept);

            // The whole new version, found while a read waits on its message
            // box: it waits too, and takes over once the box is confirmed.
            host.files = newer;
            await page.click('#mgetid');
            await page.waitForSelector('dialog[open]');
            assert.equal(await outcome(page), 'installed');
            const waiting = () => page.evaluate(async () =>
                (await navigator.serviceWorker.getRegistration()).waiting?.state);
            assert.equal(await waiting(), 'installed', 'still waiting during the exchange');
            assert.equal((await cachesOf(page)).length, 2);
            assert.deepEqual((await idle(page)).messages.map(m => m.text), ['Can`t open COM1 port !']);
            await page.waitForFunction(async () => (await caches.keys()).length === 1, {polling: 100});
            const taken = await cachesOf(page);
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
});
