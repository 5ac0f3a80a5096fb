// SPDX-License-Identifier: GPL-3.0-or-later
// The page in the test browser, with the serial stand-in put in before the
// page's own script, and what a user does to it: clicks, picks, the
// context menus, and waiting until the page is idle again, reading and
// confirming each message box on the way.
import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

const standIn = fs.readFileSync(new URL('./serial_standin.js', import.meta.url), 'utf8');
const usbStandIn = fs.readFileSync(new URL('./usb_standin.js', import.meta.url), 'utf8');

export const simBinary = process.env.SRSDIAG_SIM;
export const pagePath = process.env.SRSDIAG_PAGE;

// Opens the page from disk, as a user does with the downloaded file, and
// waits until its window is drawn and its program has started (only drawn
// when started is false). storage: the settings text a visit before left in
// the browser's storage; languages: the browser's, most wanted first
// (English unless given, whatever the machine's); url: the page's address
// on a web host instead of a file; device: puppeteer's emulation of one;
// usb: the USB stand-in's `how` (usb_standin.js), for a browser with WebUSB.
export async function openPage(browser, how,
                               {file = pagePath, url, device, storage, languages = ['en-US'], started = true,
                                usb} = {}) {
    const page = await browser.newPage();
    if (device) await page.emulate(device);
    const errors = [], requests = [];
    page.on('pageerror', e => errors.push(e.message));
    page.on('request', r => requests.push(r.url()));
    await page.evaluateOnNewDocument(`${standIn}(${JSON.stringify(how)})`);
    if (usb) await page.evaluateOnNewDocument(`${usbStandIn}(${JSON.stringify(usb)})`);
    // Pages opened from disk share their storage: each starts with its own.
    await page.evaluateOnNewDocument(text => {
        if (text === null) localStorage.removeItem('srsdiag.settings');
        else localStorage.setItem('srsdiag.settings', text);
    }, storage ?? null);
    await page.evaluateOnNewDocument(list => {
        Object.defineProperty(Navigator.prototype, 'languages', {get: () => list, configurable: true});
    }, languages);
    // What the page hands out: downloads, print jobs and the screen's wake
    // lock, taken and let go.
    await page.evaluateOnNewDocument(() => {
        self.srsdiagDownloads = [];
        self.srsdiagPrinted = [];
        window.print = () => self.srsdiagPrinted.push(document.getElementById('print-area').textContent);
        self.srsdiagWakeLocks = [];
        const wakeLock = {
            async request() {
                self.srsdiagWakeLocks.push('held');
                const sentinel = new EventTarget();
                sentinel.release = async () => {
                    self.srsdiagWakeLocks.push('released');
                };
                return sentinel;
            },
        };
        Object.defineProperty(Navigator.prototype, 'wakeLock', {get: () => wakeLock, configurable: true});
    });
    await page.goto(url ?? pathToFileURL(path.resolve(file)).href);
    await page.waitForFunction(ready => document.title !== 'srsdiag' &&
                                        (!ready || document.documentElement.dataset.state === 'ready'),
                               {}, started);
    page.errors = errors;
    page.requests = requests;
    return page;
}

// The first paint of the page opened from disk in a browser that runs
// already, in ms from the start of its navigation.
export async function firstPaint(browser, file = pagePath) {
    const page = await openPage(browser, {noSerial: true}, {file});
    const ms = await page.evaluate(() => new Promise(r => new PerformanceObserver(list => {
        for (const e of list.getEntries()) if (e.name === 'first-contentful-paint') r(e.startTime);
    }).observe({type: 'paint', buffered: true})));
    await page.close();
    return ms;
}

// Waits until every event the page sent has been dealt with, none waits to
// be played back after the start, and no dialog is open; each message box on the way is read and confirmed. Stops early
// at a save dialog, which the caller answers. Resolves to the messages, in
// order, and the save dialog's fields when one is open.
export async function idle(page, timeout = 30000) {
    const messages = [];
    // Watched for changes in the page, not on animation frames or timers,
    // which a hidden page has none of or few.
    const polling = 'mutation';
    for (;;) {
        await page.waitForFunction(
            () => document.querySelector('dialog[open]') ||
                  (self.srsdiagPage.done >= self.srsdiagPage.sent && self.srsdiagPage.queued === 0),
            {timeout, polling});
        const open = await page.evaluate(() => {
            const box = document.querySelector('dialog[open]');
            if (!box) return null;
            const text = s => box.querySelector(s)?.textContent ?? '';
            if (box.id === 'save')
                return {save: {title: text('.title'), name: box.querySelector('#save-name').value,
                               types: [...box.querySelectorAll('#save-type option')].map(o => o.textContent)}};
            return {message: {title: text('.title'), text: text('.text'), detail: text('details pre'),
                              icon: box.classList[1]}};
        });
        if (!open) return {messages};
        if (open.save) return {messages, save: open.save};
        messages.push(open.message);
        await page.$eval('dialog[open] .buttons button', b => b.click());
        await page.waitForFunction(() => !document.querySelector('dialog#message'), {polling});
    }
}

// Clicks a control and waits for the page to be idle.
export async function click(page, id) {
    await page.click(`#${id}`);
    return idle(page);
}

// Picks an item of a combo box by its text, as a user picks from the list.
export async function pick(page, id, text) {
    await page.evaluate((box, t) => {
        const select = document.getElementById(box);
        select.selectedIndex = [...select.options].findIndex(o => !o.hidden && o.textContent === t);
        select.dispatchEvent(new Event('change', {bubbles: true}));
    }, id, text);
    return idle(page);
}

// The place of a control's box, in CSS pixels from the main window's
// client area.
export async function boxOf(page, id) {
    return page.evaluate(name => {
        const origin = document.querySelector('#Form1 > .client').getBoundingClientRect();
        const r = document.getElementById(name).getBoundingClientRect();
        return {left: r.left - origin.left, top: r.top - origin.top, width: r.width, height: r.height};
    }, id);
}

// A right click at a place in the main window's client area, then the menu
// entries along path by their labels ("Cable port", "Demo cable (no
// hardware)"). Resolves to the last menu's entries as shown.
export async function menu(page, at, entries = []) {
    const origin = await page.$eval('#Form1 > .client', e => {
        const r = e.getBoundingClientRect();
        return [r.left, r.top];
    });
    await page.mouse.click(origin[0] + at[0], origin[1] + at[1], {button: 'right'});
    await page.waitForSelector('.menu');
    let shown = await menuEntries(page);
    for (const label of entries) {
        const items = await page.$$('.menu [role=menuitem]');
        let found = null;
        for (const item of items)
            if ((await item.evaluate(e => e.textContent)) === label) found = item;
        if (!found) throw new Error(`no menu entry "${label}" in ${JSON.stringify(shown)}`);
        await found.click();
        shown = await menuEntries(page);
    }
    // An entry may first ask the browser (its port chooser) and only then
    // the program: give it that turn.
    await page.evaluate(() => new Promise(r => setTimeout(r, 0)));
    return shown;
}

// Presses keys one after the other: 'Enter', or a chord as 'Shift+F10'.
export async function press(page, keys) {
    for (const key of keys) {
        const parts = key.split('+');
        const main = parts.pop();
        for (const m of parts) await page.keyboard.down(m);
        await page.keyboard.press(main);
        for (const m of parts.reverse()) await page.keyboard.up(m);
    }
}

// The entries of the innermost open menu: label, checked, enabled.
export function menuEntries(page) {
    return page.evaluate(() => {
        const menus = document.querySelectorAll('.menu');
        const last = menus[menus.length - 1];
        if (!last) return [];
        return [...last.children].filter(e => e.getAttribute('role') === 'menuitem').map(e => ({
            label: e.textContent,
            checked: e.getAttribute('aria-checked') === 'true',
            enabled: e.getAttribute('aria-disabled') !== 'true',
        }));
    });
}

// What the page shows: the caption, the labels, the report and the file box.
export function shown(page) {
    return page.evaluate(() => ({
        caption: document.querySelector('#Form1 > .title .caption').textContent,
        unitid: document.getElementById('unitid').textContent,
        count: document.getElementById('errcnt').textContent,
        report: document.getElementById('langas').value,
        file: document.getElementById('romfile').value,
    }));
}

// A phone of 360 x 740 CSS pixels, upright or turned, with a touch screen:
// the page opened on it. The user agent is Chrome's on Android.
export const phone = {
    upright: {width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
    turned: {width: 740, height: 360, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true},
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 5) AppleWebKit/537.36 (KHTML, like Gecko) ' +
               'Chrome/131.0.0.0 Mobile Safari/537.36',
};
export function openPhone(browser, how, options) {
    return openPage(browser, how, {...options, device: {viewport: phone.upright, userAgent: phone.userAgent}});
}
// Turns the phone, and waits until the page has drawn itself anew.
export async function turn(page, viewport) {
    await page.setViewport(viewport);
    await page.evaluate(() => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// The middle of an element (or the point at fractions fx, fy of its box).
export function pointOf(page, selector, fx = 0.5, fy = 0.5) {
    return page.$eval(selector, (e, x, y) => {
        const r = e.getBoundingClientRect();
        return [r.left + r.width * x, r.top + r.height * y];
    }, fx, fy);
}
// A finger held on a point until what it opens is there (a selector), then
// lifted.
export async function longPress(page, [x, y], opens) {
    await page.touchscreen.touchStart(x, y);
    await page.waitForSelector(opens);
    await page.touchscreen.touchEnd();
}
// A tap on an element's middle.
export async function tap(page, selector) {
    await page.touchscreen.tap(...await pointOf(page, selector));
}
