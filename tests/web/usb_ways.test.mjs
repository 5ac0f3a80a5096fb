// SPDX-License-Identifier: GPL-3.0-or-later
// Which chooser "USB serial port..." opens in which browser, in Debian's
// headless Chromium with the serial and USB stand-ins: Web Serial's on a
// desktop; on Android the page's own WebUSB drivers for the vendors' chips,
// with Web Serial's for Bluetooth beside it; WebUSB with CDC-ACM too where
// there is no Web Serial at all. A device no driver takes is told of by its
// ids, and a chooser closed without a choice changes nothing.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import {after, before, describe, it} from 'node:test';
import {launch} from './browser.mjs';
import {idle, menu, pagePath, shown, simBinary} from './page.mjs';
import {startBridge} from './sim_bridge.mjs';

const serialStandIn = fs.readFileSync(new URL('./serial_standin.js', import.meta.url), 'utf8');
const usbStandIn = fs.readFileSync(new URL('./usb_standin.js', import.meta.url), 'utf8');
const background = [450, 20];
const android = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
                'Chrome/131.0.0.0 Mobile Safari/537.36';
const spp = {allowedBluetoothServiceClassIds: ['00001101-0000-1000-8000-00805f9b34fb']};
// The makers whose chips the page drives, by vendor id.
const vendors = [0x0403, 0x1a86, 0x4348, 0x9986, 0x067b, 0x10c4].map(vendorId => ({vendorId}));

// The page from disk with either stand-in or both, as the browser at hand.
async function open(browser, {serial, usb, userAgent}) {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', e => errors.push(e.message));
    if (userAgent) await page.setUserAgent(userAgent);
    if (serial) await page.evaluateOnNewDocument(`${serialStandIn}(${JSON.stringify(serial)})`);
    if (usb) await page.evaluateOnNewDocument(`${usbStandIn}(${JSON.stringify(usb)})`);
    await page.evaluateOnNewDocument(() => {
        localStorage.removeItem('srsdiag.settings');
        self.srsdiagDownloads = [];
    });
    await page.goto(pathToFileURL(path.resolve(pagePath)).href);
    await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
    page.errors = errors;
    return page;
}
const labels = entries => entries.map(e => e.label);
const usbRecord = page => page.evaluate(() => ({requests: self.srsdiagUsbStandIn?.requests ?? 0,
                                                 filters: self.srsdiagUsbStandIn?.filters ?? []}));
const serialRecord = page => page.evaluate(() => ({requests: self.srsdiagStandIn?.requests ?? 0,
                                                    options: self.srsdiagStandIn?.options}));

describe('the ways to a USB serial adapter', () => {
    let browser, bridge;
    before(async () => {
        browser = await launch();
        bridge = await startBridge(simBinary, ['--strict', '5', '--id', 'USB-ID 3']);
    });
    after(async () => {
        await browser?.close();
        await bridge?.stop();
    });

    it('on a desktop: Web Serial\'s chooser, with Bluetooth adapters', async () => {
        const page = await open(browser, {serial: {chooser: 'port', ws: bridge.url},
                                          usb: {ws: bridge.url, chip: 'FT232R'}});
        const entries = await menu(page, background, ['Cable port']);
        assert.deepEqual(labels(entries), ['USB serial port...', 'Demo cable (no hardware)']);
        await menu(page, background, ['Cable port', 'USB serial port...']);
        await idle(page);
        assert.deepEqual(await serialRecord(page), {requests: 1, options: spp});
        assert.equal((await usbRecord(page)).requests, 0);
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    it('on Android: WebUSB for the vendors\' chips, Web Serial for Bluetooth', async () => {
        const page = await open(browser, {serial: {chooser: 'port', ws: bridge.url},
                                          usb: {ws: bridge.url, chip: 'CH340'}, userAgent: android});
        const entries = await menu(page, background, ['Cable port']);
        assert.deepEqual(labels(entries), ['USB serial port...', 'Bluetooth serial port...',
                                           'Demo cable (no hardware)']);
        await menu(page, background, ['Cable port', 'USB serial port...']);
        await idle(page);
        // Web Serial takes CDC-ACM adapters there itself.
        assert.deepEqual(await usbRecord(page), {requests: 1, filters: [vendors]});
        assert.equal((await shown(page)).caption, 'Opel - USB serial 1a86:7523');
        const read = await idle(page);
        assert.deepEqual(read.messages, []);
        await page.click('#mgetid');
        assert.deepEqual((await idle(page)).messages, []);
        assert.equal((await shown(page)).unitid, 'USB-ID 3');
        await menu(page, background, ['Cable port', 'Bluetooth serial port...']);
        await idle(page);
        assert.deepEqual(await serialRecord(page), {requests: 1, options: spp});
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    it('without Web Serial: WebUSB, CDC-ACM adapters included', async () => {
        const page = await open(browser, {usb: {ws: bridge.url, chip: 'CDC', noSerial: true}});
        await menu(page, background, ['Cable port', 'USB serial port...']);
        await idle(page);
        assert.deepEqual(await usbRecord(page), {requests: 1, filters: [[...vendors, {classCode: 2}]]});
        const entries = await menu(page, background, ['Cable port']);
        assert.deepEqual(entries[1], {label: 'USB CDC-ACM, USB serial 0483:5740', checked: true, enabled: true});
        await page.keyboard.press('Escape');
        assert.equal(await page.$('#notice'), null, 'no line about Web Serial');
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    it('the support log names the chip and the page\'s driver', async () => {
        const page = await open(browser, {usb: {ws: bridge.url, chip: 'FT232R', noSerial: true}});
        await menu(page, background, ['Cable port', 'USB serial port...']);
        await idle(page);
        await page.click('#mgetid');
        assert.deepEqual((await idle(page)).messages, []);
        const at = await page.$eval('#langas', e => {
            const r = e.getBoundingClientRect();
            return [r.left + 20, r.top + 20];
        });
        await page.mouse.click(at[0], at[1], {button: 'right'});
        await page.waitForSelector('.menu');
        for (const item of await page.$$('.menu [role=menuitem]'))
            if ((await item.evaluate(e => e.textContent)) === 'Save support log...') await item.click();
        assert.ok((await idle(page)).save, 'the save dialog');
        await page.$eval('dialog#save .buttons button', b => b.click());
        await idle(page);
        const log = await page.evaluate(() => new TextDecoder().decode(self.srsdiagDownloads[0].bytes));
        assert.match(log, /^Adapter: +FTDI FT232R, USB serial 0403:6001: USB 0403:6001, release 0600, .*driver WebUSB ftdi, latency timer 1 ms$/m);
        await page.close();
    });

    it('a device of a known maker that no driver takes: its ids, and it is not chosen', async () => {
        const page = await open(browser, {usb: {ws: bridge.url, chip: 'UNKNOWN', noSerial: true,
                                                ids: {vendorId: 0x0403, productId: 0x1234}}});
        await menu(page, background, ['Cable port', 'USB serial port...']);
        const {messages} = await idle(page);
        assert.deepEqual(messages, [{
            title: 'Error',
            text: 'This page has no driver for the USB adapter 0403:1234. It drives adapters with an FTDI, ' +
                  'CH340/CH341, PL2303 or CP210x chip, and CDC-ACM ones.',
            detail: '',
            icon: 'error',
        }]);
        assert.equal((await shown(page)).caption, 'Opel');
        await page.close();
    });

    it('the USB chooser closed without a choice', async () => {
        const page = await open(browser, {usb: {ws: bridge.url, chooser: 'cancel', noSerial: true}});
        await menu(page, background, ['Cable port', 'USB serial port...']);
        const {messages} = await idle(page);
        assert.deepEqual(messages, []);
        assert.equal((await usbRecord(page)).requests, 1);
        assert.equal((await shown(page)).caption, 'Opel');
        const entries = await menu(page, background, ['Cable port']);
        assert.deepEqual(labels(entries), ['USB serial port...', 'Demo cable (no hardware)']);
        await page.close();
    });
});
