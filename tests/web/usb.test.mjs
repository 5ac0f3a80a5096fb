// SPDX-License-Identifier: GPL-3.0-or-later
// The page over WebUSB, in Debian's headless Chromium without Web Serial, as
// on a phone: the USB stand-in (usb_standin.js) holds one adapter of each
// chip family in turn, whose requests are checked against its Linux driver's
// values, and carries its bytes to srsdiag-sim. One browser for them all.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, it} from 'node:test';
import {launch} from './browser.mjs';
import {click, idle, menu, openPage, pick, shown, simBinary} from './page.mjs';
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

let browser, dir;
before(async () => {
    browser = await launch();
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'srsdiag-web-usb-'));
});
after(async () => {
    await browser?.close();
    fs.rmSync(dir, {recursive: true, force: true});
});

// The chip families the page has drivers for so far.
const driven = new Set(['FT232R', 'FT231X', 'FT232H', 'CH340', 'PL2303HX', 'PL2303GT', 'CP2102', 'CDC']);

// The stand-in on its own in the page, driven as the kernel drives each
// chip: its answers, and a wake-up frame to the sim and its reply back in
// the chip's packets. Once the page drives a chip, its roads do more.
describe('the USB stand-in in the browser', () => {
    for (const c of chips) {
        it(`${c.name}: the driver's opening, a frame out and its reply in`,
           {skip: driven.has(c.name) && "the page's roads drive it"}, async () => {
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

const error = (text, detail = '') => ({title: 'Error', text, detail, icon: 'error'});
const background = [450, 20]; // a place on the main window's background
const noComms = error('No communication. Turn power OFF/ON !');
const updated = {title: 'Info', text: 'Update completed successfully !', detail: '', icon: 'information'};

async function usePort(page) {
    await menu(page, background, ['Cable port', 'USB serial port...']);
    return idle(page);
}
async function useDemo(page) {
    await menu(page, background, ['Cable port', 'Demo cable (no hardware)']);
    return idle(page);
}
// A firmware file of n blocks, as the loader's format has it, and what the
// cable keeps of it: the header's ten bytes and every block.
function firmware(blocks) {
    const f = Buffer.alloc(16 + 258 * blocks);
    f[0] = 0xcd;
    for (let i = 1; i <= 10; ++i) f[i] = 0xa0 + i;
    f[11] = blocks;
    for (let i = 16; i < f.length; ++i) f[i] = (i * 3 + 1) & 0xff;
    return f;
}
const kept = file => Buffer.concat([file.subarray(1, 11), file.subarray(16)]);

// Each chip's roads, at the pace srsdiag-sim's strict cable checks.
const roads = [
    {
        // The fault read takes six replies; the cable is pulled out during
        // the second reply of the identity read after it.
        name: 'identity, a fault read, then the cable pulled out during a read',
        sim: ['--id', 'USB-ID 42', '-e', 'vehicle 1', '-e', 'stream 20 10', '-e', 'data 1 09 00 00 15 C8 59 00',
              '-e', 'inject reply 8 unplug', '-e', 'replug -1'],
        async act(page) {
            const id = await click(page, 'mgetid');
            assert.equal((await shown(page)).unitid, 'USB-ID 42');
            await pick(page, 'metai', '1996');
            await pick(page, 'model', 'Vectra-B');
            const faults = await click(page, 'mfaults');
            assert.equal((await shown(page)).count, '3 errors');
            assert.deepEqual([...id.messages, ...faults.messages], []);
            return (await click(page, 'mgetid')).messages;
        },
        messages: [noComms],
        frames: ['AA', '10', '4F'],
        unplugs: true,
    },
    {
        name: 'update of 2 blocks',
        sim: [],
        firmware: firmware(2),
        async act(page, {file}) {
            const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#mopen')]);
            await chooser.accept([file]);
            await idle(page);
            return (await click(page, 'mflash')).messages;
        },
        messages: [updated],
    },
];
const ftdi = name => name.startsWith('FT');

// The line as the page left the adapter when each byte went out.
function checkLine(bridge, chip) {
    const sent = bridge.bytes.filter(b => b.dir === 'tx');
    assert.ok(sent.length > 0, 'bytes went to the cable');
    for (const b of sent) {
        assert.deepEqual(b.lines, {dataTerminalReady: false, requestToSend: false});
        const {baudRate, dataBits, parity, stopBits, flowControl, latency} = b.settings;
        // The CH340's nearest to 9600 is 9615 (48 MHz / 64 / 78).
        assert.ok(Math.abs(baudRate / 9600 - 1) < 0.002, `${baudRate} baud`);
        assert.deepEqual({dataBits, parity, stopBits, flowControl}, {dataBits: 8, parity: 'none', stopBits: 1,
                                                                     flowControl: 'none'});
        if (ftdi(chip)) assert.equal(latency, 1, 'latency timer in ms');
    }
}

describe('the page over WebUSB', () => {
    for (const chip of chips.map(c => c.name))
        for (const road of roads)
            it(`${chip}: ${road.name}`, {skip: !driven.has(chip) && 'no driver in the page yet'}, async () => {
                const file = road.firmware && path.join(dir, 'fw.bin');
                if (file) fs.writeFileSync(file, road.firmware);
                const out = path.join(dir, 'taken.bin');
                fs.rmSync(out, {force: true});
                const bridge = await startBridge(simBinary, ['--strict', '5', ...road.sim,
                                                             ...(file ? ['--firmware-out', out] : [])]);
                try {
                    const page = await openPage(browser, {noSerial: true}, {usb: {ws: bridge.url, chip}});
                    assert.deepEqual((await usePort(page)).messages, []);
                    assert.match((await shown(page)).caption, /^Opel - ./);
                    assert.deepEqual(await road.act(page, {file}), road.messages ?? []);
                    if (road.firmware) assert.deepEqual(fs.readFileSync(out), kept(road.firmware));
                    await bridge.closed(1);
                    checkLine(bridge, chip);
                    // Every request was one the chip takes, but the probes a
                    // driver makes to tell a chip's type.
                    const refused = bridge.events.filter(e => e.control?.status === 'stall').map(e => e.control);
                    const probes = chip === 'PL2303GT' ? 1 : 0;
                    assert.ok(refused.length <= probes, JSON.stringify(refused));
                    const log = bridge.simLog();
                    assert.doesNotMatch(log, /rx-bad|rx-partial|violation|unknown command/);
                    assert.equal(/^unplug$/m.test(log), Boolean(road.unplugs), 'the sim pulled its cable out');
                    if (road.frames)
                        assert.deepEqual([...log.matchAll(/^rx (\w\w) /gm)].map(f => f[1]).slice(0, road.frames.length),
                                         road.frames);
                    // Nothing left half done: the demo still reads.
                    await useDemo(page);
                    assert.deepEqual((await click(page, 'mgetid')).messages, []);
                    assert.deepEqual(page.errors, []);
                    await page.close();
                } finally {
                    await bridge.stop();
                }
            });
});

// What a user meets with an adapter that is not as it should be: each ends
// in a message, and the page still works after it.
const noDriver = error('This page has no driver for the USB adapter 0403:1234. It drives adapters with an ' +
                       'FTDI, CH340/CH341, PL2303 or CP210x chip, and CDC-ACM ones.');
const faults = [
    {name: 'an adapter of a known maker with unknown ids', usb: {ids: {productId: 0x1234}}, chosen: false,
     messages: [noDriver]},
    // The help for a chooser that gave nothing (its words: roads.test.mjs).
    {name: 'the chooser cancelled', usb: {chooser: 'cancel'}, chosen: false, told: ['No port was chosen.'],
     read: 'Can`t open COM1 port !'},
    {name: 'the rate request answered with a stall', usb: {bad: {stall: 0x03}}, read: 'any'},
    {name: 'a packet shorter than its status bytes', usb: {bad: 'short'}, read: 'any'},
    {name: 'a packet past the end of the transfer', usb: {bad: 'babble'}, read: 'any'},
    {name: 'status bytes that report line errors', usb: {bad: 'line-errors'}, read: noComms.text},
    {name: 'no bulk IN endpoint', usb: {bad: 'no-bulk-in'}, read: 'any'},
    // Each family's set-up, refused at its first request that sets the line.
    ...[['CH340', 0x9a], ['PL2303HX', 0x20], ['PL2303GT', 0x80], ['CP2102', 0x00], ['CDC', 0x20]].map(
        ([chip, request]) => ({name: `${chip}: its set-up answered with a stall`, usb: {chip, bad: {stall: request}},
                               read: 'Can`t open COM1 port !'})),
    {name: 'CDC: no bulk IN endpoint', usb: {chip: 'CDC', bad: 'no-bulk-in'}, read: 'Can`t open COM1 port !'},
];

describe('faulty USB adapters', () => {
    for (const f of faults)
        it(f.name, async () => {
            const bridge = await startBridge(simBinary, ['--strict', '5', '--id', 'USB-ID 7']);
            try {
                const page = await openPage(browser, {noSerial: true}, {usb: {ws: bridge.url, chip: 'FT232R', ...f.usb}});
                const chose = await usePort(page);
                if (f.told) assert.deepEqual(chose.messages.map(m => m.text), f.told);
                else assert.deepEqual(chose.messages, f.messages ?? []);
                assert.equal((await shown(page)).caption === 'Opel', f.chosen === false, 'chosen');
                if (f.read) {
                    const {messages} = await click(page, 'mgetid');
                    assert.equal(messages.length, 1, JSON.stringify(messages));
                    assert.equal(messages[0].icon, 'error');
                    if (f.read !== 'any') assert.equal(messages[0].text, f.read);
                }
                await useDemo(page);
                assert.deepEqual((await click(page, 'mgetid')).messages, []);
                assert.deepEqual(page.errors, []);
                await page.close();
            } finally {
                await bridge.stop();
            }
        });
    // A fault read in one tab holds the adapter for a while; a read in a
    // second tab meanwhile cannot claim it.
    it('a second tab claiming the adapter the first holds', async () => {
        const bridge = await startBridge(simBinary, ['--strict', '5', '--id', 'TAB-ID 1', '-e', 'vehicle 1', '-e', 'stream 100 10',
                                                     '-e', 'data 1 09 00 00 15 C8 59 00']);
        try {
            const usb = {ws: bridge.url, chip: 'FT232R', granted: true};
            const first = await openPage(browser, {noSerial: true}, {usb});
            const second = await openPage(browser, {noSerial: true}, {usb});
            // The tab in front takes the user's clicks; the one behind it is
            // clicked through its page, as its window is not drawn.
            await usePort(second);
            await first.bringToFront();
            await usePort(first);
            await pick(first, 'metai', '1996');
            await pick(first, 'model', 'Vectra-B');
            const reading = first.click('#mfaults').then(() => idle(first, 60000));
            while (!bridge.events.some(e => e.claimed)) await new Promise(r => setTimeout(r, 20));
            await second.$eval('#mgetid', b => b.click());
            const {messages} = await idle(second);
            assert.equal(messages.length, 1, JSON.stringify(messages));
            assert.equal(messages[0].text, 'Can`t open COM1 port !');
            assert.match(messages[0].detail, /Unable to claim interface/);
            assert.deepEqual((await reading).messages, []);
            assert.equal((await shown(first)).count, '3 errors');
            for (const page of [first, second]) {
                assert.deepEqual(page.errors, []);
                await page.close();
            }
        } finally {
            await bridge.stop();
        }
    });
});
