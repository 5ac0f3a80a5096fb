// SPDX-License-Identifier: GPL-3.0-or-later
// The page over WebUSB, in Debian's headless Chromium without Web Serial, as
// on a phone: the USB stand-in (usb_standin.js) holds one adapter of each
// chip family in turn, whose requests are checked against its Linux driver's
// values, and carries its bytes to srsdiag-sim. One browser for them all.
import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';
import {launch} from './browser.mjs';
import {openPage, simBinary} from './page.mjs';
import {startBridge} from './sim_bridge.mjs';
import {chips, kinds} from './usb_kernel.mjs';

const header = [0x2f, 0x5a, 0x47, 0xd1, 0xe4, 0x7e];
// A cable frame: preamble, data XOR, command, length, data, checksum.
function frame(command, data) {
    const xor = data.reduce((a, b) => a ^ b, 0);
    const bytes = [...header, xor, command, data.length + 9, ...data];
    return [...bytes, xor ^ (bytes.reduce((a, b) => a + b, 0) & 0xff)];
}
const wakeUp = frame(0xaa, [0x10]);

let browser;
before(async () => {
    browser = await launch();
});
after(async () => {
    await browser?.close();
});

// The stand-in on its own in the page, driven as the kernel drives each
// chip: its answers, and a wake-up frame to the sim and its reply back in
// the chip's packets.
describe('the USB stand-in in the browser', () => {
    for (const c of chips) {
        it(`${c.name}: the driver's opening, a frame out and its reply in`, async () => {
            const bridge = await startBridge(simBinary, ['--id', 'USB-ID 1']);
            try {
                const page = await openPage(browser, {noSerial: true}, {usb: {ws: bridge.url, chip: c.name}});
                const worker = page.workers()[0];
                // The Worker has the stand-in too, and finds the adapter once granted.
                assert.equal(await worker.evaluate(() => navigator.usb.getDevices().then(d => d.length)), 0);
                const ftdi = c.name.startsWith('FT');
                const result = await page.evaluate(async (opening, kinds, frame, ftdi) => {
                    const device = await navigator.usb.requestDevice({filters: []});
                    await device.open();
                    for (const i of device.configuration.interfaces) await device.claimInterface(i.interfaceNumber);
                    const answers = [];
                    for (const [type, request, value, index, data = 0] of opening) {
                        const [dir, requestType, recipient] = kinds[type];
                        const setup = {requestType, recipient, request, value, index};
                        const r = dir === 'in' ? await device.controlTransferIn(setup, data)
                                               : await device.controlTransferOut(
                                                     setup, Array.isArray(data) ? new Uint8Array(data) : undefined);
                        answers.push(r.status);
                    }
                    const bulk = device.configuration.interfaces.flatMap(
                        i => i.alternate.endpoints.filter(e => e.type === 'bulk'));
                    const out = bulk.find(e => e.direction === 'out'), into = bulk.find(e => e.direction === 'in');
                    // The cable takes a frame a byte at a time.
                    for (const b of frame) {
                        await device.transferOut(out.endpointNumber, new Uint8Array([b]));
                        await new Promise(r => setTimeout(r, 4));
                    }
                    // The cable's answer: a frame without data, 10 bytes.
                    const got = [];
                    while (got.length < 10) {
                        const r = await device.transferIn(into.endpointNumber, into.packetSize);
                        const bytes = [...new Uint8Array(r.data.buffer, r.data.byteOffset, r.data.byteLength)];
                        got.push(...(ftdi ? bytes.slice(2) : bytes));
                    }
                    await device.close();
                    return {answers, got};
                }, c.open, kinds, wakeUp, ftdi);
                assert.deepEqual(result.answers, c.open.map(r => r[5] ?? 'ok'));
                assert.deepEqual(result.got.slice(0, 6), header);
                assert.equal(result.got[8], 9, 'a reply without data');
                assert.equal(await worker.evaluate(() => navigator.usb.getDevices().then(d => d.length)), 1);
                await bridge.closed(1);
                const last = bridge.bytes.filter(b => b.dir === 'tx').at(-1);
                assert.deepEqual(last.lines, {dataTerminalReady: false, requestToSend: false});
                assert.equal(last.settings.dataBits, 8);
                assert.deepEqual(page.errors, []);
                await page.close();
            } finally {
                await bridge.stop();
            }
        });
    }
});
