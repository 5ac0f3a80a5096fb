// SPDX-License-Identifier: GPL-3.0-or-later
// The browser page's windows over the demo cable, in Debian's headless
// Chromium: every control where the layout puts it at 100 % and 200 %, the
// tab order and the hints, the port choice kept for the next visit, the
// firmware file's refusals, the report and the support log handed out, and
// the page held while an update runs.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, it} from 'node:test';
import {launch, setMinimised} from './browser.mjs';
import {boxOf, click, idle, menu, openPage, pick, shown} from './page.mjs';

const background = [450, 20];
const reportArea = [100, 200];

async function useDemo(page) {
    await menu(page, background, ['Cable port', 'Demo cable (no hardware)']);
    return idle(page);
}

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
                    wait: text('#Form2 #Label1')};
        });
        const polish = {lang: 'pl', read: 'Czytaj usterki', vehicle: 'Pojazd', year: 'Rok',
                        hint: 'Czytaj ID kabla', wait: 'Próba połączenia, proszę czekać...'};
        const german = {lang: 'de', read: 'Fehler lesen', vehicle: 'Fahrzeug', year: 'Jahr',
                        hint: 'Kabel-ID lesen', wait: 'Verbindungsaufbau, bitte warten...'};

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
                                             hint: 'Read Unit ID code', wait: 'Trying to communicate, please wait...'});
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
                         [['Save report...', false], ['Print...', false], ['Save support log...', true]]);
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
        // The header names the browser and the system it runs on.
        assert.match(log.downloads[0].text, /\nToolkit: +(HeadlessChrome|Chromium|Google Chrome) \d+ on Linux\n/);
        assert.match(log.downloads[0].text, /Read fault codes/);
        assert.deepEqual(page.errors, []);
        await page.close();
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
        assert.match(await page.title(), /^Opel - demo cable - updating, \d+ %.*, do not close$/);
        assert.equal(await leaving(), true);
        // A click meanwhile starts nothing, now or afterwards.
        await page.click('#mgetid');
        const {messages} = await idle(page);
        assert.deepEqual(messages.map(m => m.text), ['Update completed successfully !']);
        assert.equal((await shown(page)).unitid, '');
        assert.equal(await page.title(), 'Opel - demo cable');
        assert.equal(await leaving(), false);
        await page.close();
    });
});
