// SPDX-License-Identifier: GPL-3.0-or-later
// The browser page's roads with a cable, in Debian's headless Chromium, as a
// user clicks them: the port chosen in the window's menu, then a read or an
// update over the serial stand-in to srsdiag-sim, whose strict cable checks
// the frames and answers at a real cable's pace. Every road must leave a
// page that still works: the demo cable reads after each.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, it} from 'node:test';
import {launch} from './browser.mjs';
import {click, idle, menu, openPage, pick, shown, simBinary} from './page.mjs';
import {startBridge} from './sim_bridge.mjs';

const lineSettings = {baudRate: 9600, dataBits: 8, stopBits: 1, parity: 'none', flowControl: 'none'};
const error = (text, detail = '') => ({title: 'Error', text, detail, icon: 'error'});
const background = [450, 20]; // a place on the main window's background
const choosePortHint = "Choose the cable's port with a right click on the window: Cable port.";
const adapter = 'USB serial 0403:6001'; // the stand-in's port, by its USB ids
const noWebSerial = 'This browser has no Web Serial: a real cable needs Chrome, Edge or Opera on a ' +
                    'desktop computer. The demo cable works here.';

// The identity label ends at its group box's edge; a longer identity is cut
// short there and shows whole as the label's hint.
async function identityFits(page) {
    return page.evaluate(() => {
        const label = document.getElementById('unitid');
        const box = document.getElementById('GroupBox2').getBoundingClientRect();
        const r = label.getBoundingClientRect();
        return {inside: r.left >= box.left && r.right <= box.right - 2, cut: label.scrollWidth > label.clientWidth,
                hint: label.title};
    });
}
// The port's modem lines: the stand-in's open raises both, as a browser's may.
const inactive = {dataTerminalReady: false, requestToSend: false};
const raised = {dataTerminalReady: true, requestToSend: true};

async function usePort(page) {
    await menu(page, background, ['Cable port', 'USB serial port...']);
    return idle(page);
}
async function useDemo(page) {
    await menu(page, background, ['Cable port', 'Demo cable (no hardware)']);
    return idle(page);
}

async function readFaults(page, year, model) {
    await pick(page, 'metai', year);
    await pick(page, 'model', model);
    return click(page, 'mfaults');
}

// A firmware file of n blocks, as the loader's format has it.
function firmware(blocks) {
    const f = Buffer.alloc(16 + 258 * blocks);
    f[0] = 0xcd;
    for (let i = 1; i <= 10; ++i) f[i] = 0xa0 + i;
    f[11] = blocks;
    for (let i = 16; i < f.length; ++i) f[i] = (i * 7) & 0xff;
    return f;
}
// What the cable keeps of a file it took whole: the header's ten bytes and
// every block.
const kept = file => Buffer.concat([file.subarray(1, 11), file.subarray(16)]);

const roads = [
    {
        name: 'identity',
        sim: ['--id', 'WEB-ID 42'],
        async act(page) {
            await usePort(page);
            assert.equal((await shown(page)).caption, `Opel - ${adapter}`);
            // The menu names the chip from the program's table, which the
            // page carries too; the port is still found by its ids.
            const entries = await menu(page, background, ['Cable port']);
            assert.ok(entries.some(e => e.label === `FTDI FT232, ${adapter}` && e.checked),
                      JSON.stringify(entries));
            assert.equal(await page.evaluate(() => JSON.parse(document.getElementById('srsdiag-chips').textContent)
                .chips.find(c => c.vid === 0x0403 && c.pid === 0x6001).family), 'ftdi');
            await page.keyboard.press('Escape');
            return click(page, 'mgetid');
        },
        shown: {unitid: 'WEB-ID 42'},
        fits: {inside: true, cut: false, hint: ''},
        frames: ['AA', '10'],
        paced: true,
    },
    {
        name: 'identity longer than its box',
        sim: ['--id', 'SRS-IF-CABLE-V2.17-PL'],
        async act(page) {
            await usePort(page);
            return click(page, 'mgetid');
        },
        shown: {unitid: 'SRS-IF-CABLE-V2.17-PL'},
        fits: {inside: true, cut: true, hint: 'SRS-IF-CABLE-V2.17-PL'},
        frames: ['AA', '10'],
    },
    {
        name: 'adapter pulled out, then found again without a new choice',
        sim: ['--id', 'WEB-ID 42'],
        async act(page) {
            await usePort(page);
            await page.evaluate(() => self.srsdiagStandIn.plug(false));
            const {messages} = await click(page, 'mgetid');
            assert.deepEqual(messages, [error('Can`t open COM1 port !',
                                              `Device: ${adapter}\nReason: The adapter chosen for this page ` +
                                              '(USB 0403:6001) is not plugged in, or another browser tab is using ' +
                                              'it. Plug it in or close that tab, then try again: it need not be ' +
                                              `chosen again.\n${choosePortHint}`)]);
            assert.equal((await shown(page)).caption, `Opel - ${adapter}`);
            await page.evaluate(() => self.srsdiagStandIn.plug(true));
            const again = await click(page, 'mgetid');
            assert.equal(await page.evaluate(() => self.srsdiagStandIn.requests), 1, 'chosen once');
            return again;
        },
        shown: {unitid: 'WEB-ID 42'},
        frames: ['AA', '10'],
    },
    {
        name: 'identity over a port without modem lines',
        sim: ['--id', 'NO-LINES 7'],
        how: {noModemLines: true},
        async act(page) {
            await usePort(page);
            return click(page, 'mgetid');
        },
        shown: {unitid: 'NO-LINES 7'},
        frames: ['AA', '10'],
        // The lines stay as the open left them, and the port is used.
        lines: raised,
    },
    {
        name: 'fault read of a type 1 vehicle',
        sim: ['-e', 'vehicle 1', '-e', 'stream 20 10', '-e', 'data 1 09 00 00 15 C8 59 00'],
        async act(page) {
            await usePort(page);
            return readFaults(page, '1996', 'Vectra-B');
        },
        shown: {
            count: '3 errors',
            report: '\n21 - Driver airbag - short circuit to earth\n\n' +
                    '89 - Front side airbag, passenger side - low resistance\n\n' +
                    '89 - Front side crash sensor, passenger side',
        },
    },
    {
        name: 'fault read of a type 5 vehicle',
        sim: ['-e', 'vehicle 5', '-e', 'data-k 1 0A 86 70 00 90 00 00 A0 50 00'],
        async act(page) {
            await usePort(page);
            return readFaults(page, '2002', 'Corsa-C');
        },
        shown: {
            count: '3 errors',
            report: 'B0670   SRS warning lamp - circuit malfunction Fuse\n\n' +
                    'B1000   SRS control module/crash data stored\n\n' +
                    'B2050   Passenger seat pressure sensor - communication error Fuse\n',
        },
    },
    {
        name: 'port that fails to open',
        sim: [],
        how: {openError: {name: 'NetworkError', message: 'Failed to open serial port.'}},
        async act(page) {
            await usePort(page);
            return click(page, 'mgetid');
        },
        messages: [error('Can`t open COM1 port !',
                         `Device: ${adapter}\nReason: NetworkError: Failed to open serial port.\n${choosePortHint}`)],
        shown: {unitid: ''},
        frames: [],
    },
    {
        name: 'chooser cancelled',
        sim: [],
        how: {chooser: 'cancel'},
        async act(page) {
            await usePort(page);
            // Nothing was chosen: the port is still COM1, which a page cannot open.
            assert.equal((await shown(page)).caption, 'Opel');
            return click(page, 'mgetid');
        },
        messages: [error('Can`t open COM1 port !',
                         "Device: COM1\nReason: This page may use only a port chosen in the browser's own " +
                         `dialog.\n${choosePortHint}`)],
        shown: {unitid: ''},
        frames: [],
    },
    {
        name: 'cable pulled out during the reply',
        sim: ['-e', 'inject reply 2 unplug', '-e', 'replug -1'],
        async act(page) {
            await usePort(page);
            return click(page, 'mgetid');
        },
        messages: [error('No communication. Turn power OFF/ON !')],
        shown: {unitid: ''},
        frames: ['AA', '10'],
    },
    {
        name: 'update of 2 blocks',
        sim: [],
        firmware: firmware(2),
        async act(page, {file}) {
            await usePort(page);
            const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#mopen')]);
            await chooser.accept([file]);
            await idle(page);
            assert.equal((await shown(page)).file, path.basename(file));
            const done = await click(page, 'mflash');
            const bar = await page.$eval('#flashprogress', b => [b.ariaValueNow, b.ariaValueMax]);
            assert.equal(bar[0], bar[1], 'the bar is full');
            return done;
        },
        messages: [{title: 'Info', text: 'Update completed successfully !', detail: '', icon: 'information'}],
        wakeLock: ['held', 'released'],
    },
    {
        // The second copy of each reply is no answer to the frame after it:
        // the refused commit is seen, and the block is sent again.
        name: 'update of 2 blocks, a commit refused once, from a cable that answers twice',
        sim: ['-e', 'commit 2 15', '-e', 'twice'],
        firmware: firmware(2),
        async act(page, {file}) {
            await usePort(page);
            const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#mopen')]);
            await chooser.accept([file]);
            await idle(page);
            return click(page, 'mflash');
        },
        messages: [{title: 'Info', text: 'Update completed successfully !', detail: '', icon: 'information'}],
        wakeLock: ['held', 'released'],
        frames: ['AA', '17', ...Array(2).fill(['55', ...Array(16).fill('55'), '46']).flat(), 'AA', '17',
                 '55', ...Array(16).fill('55'), '46'],
    },
    {
        name: 'identity over a Bluetooth serial adapter',
        how: {bluetooth: true},
        sim: ['--id', 'BT-ID 7'],
        async act(page) {
            await usePort(page);
            // The chooser offers the Serial Port Profile's adapters too.
            assert.deepEqual(await page.evaluate(() => self.srsdiagStandIn.options),
                             {allowedBluetoothServiceClassIds: ['00001101-0000-1000-8000-00805f9b34fb']});
            assert.equal((await shown(page)).caption, 'Opel - Bluetooth serial port');
            const entries = await menu(page, background, ['Cable port']);
            assert.deepEqual(entries[1], {label: 'Bluetooth serial port', checked: true, enabled: true});
            await page.keyboard.press('Escape');
            return click(page, 'mgetid');
        },
        shown: {unitid: 'BT-ID 7'},
        frames: ['AA', '10'],
    },
    {
        name: 'demo cable in a browser without Web Serial',
        how: {noSerial: true},
        async act(page) {
            // Said once, at the start, in a line the user closes.
            assert.deepEqual(await page.$$eval('#notice', list => list.map(n => n.textContent)),
                             [`${noWebSerial}\u2715`]);
            assert.equal(await page.$$eval('dialog', list => list.length), 0);
            const read = await click(page, 'mgetid');
            assert.deepEqual(read.messages, [error('Can`t open COM1 port !',
                                                   `Device: COM1\nReason: ${noWebSerial}\n${choosePortHint}`)]);
            await page.click('#notice .close');
            assert.equal(await page.$('#notice'), null);
            const entries = await menu(page, background, ['Cable port']);
            assert.deepEqual(entries[0], {
                label: 'USB serial port: a real cable needs Chrome, Edge or Opera on a desktop',
                checked: false,
                enabled: false,
            });
            await useDemo(page);
            assert.equal((await shown(page)).caption, 'Opel - demo cable');
            const id = await click(page, 'mgetid');
            assert.deepEqual(id.messages, []);
            return readFaults(page, '1998', 'Astra-F');
        },
        shown: {unitid: 'DEMO 1.0', count: '5 errors'},
    },
];

describe('the page with a cable', () => {
    let browser, dir;
    before(async () => {
        browser = await launch();
        dir = fs.mkdtempSync(path.join(os.tmpdir(), 'srsdiag-web-roads-'));
    });
    after(async () => {
        await browser?.close();
        fs.rmSync(dir, {recursive: true, force: true});
    });

    for (const road of roads) {
        it(road.name, async () => {
            const file = road.firmware && path.join(dir, 'fw.bin');
            if (file) fs.writeFileSync(file, road.firmware);
            const out = path.join(dir, 'taken.bin');
            fs.rmSync(out, {force: true});
            const simArgs = road.sim && ['--strict', '5', ...road.sim, ...(file ? ['--firmware-out', out] : [])];
            const bridge = simArgs ? await startBridge(simBinary, simArgs) : null;
            try {
                const page = await openPage(browser, {chooser: 'port', ...road.how, ws: bridge?.url});
                const {messages} = await road.act(page, {file});
                assert.deepEqual(messages, road.messages ?? []);
                const now = await shown(page);
                for (const [key, value] of Object.entries(road.shown ?? {})) assert.equal(now[key], value, key);
                if (road.fits) assert.deepEqual(await identityFits(page), road.fits);
                // An update keeps the screen awake until it ends; nothing else does.
                const wakeLock = road.wakeLock ?? [];
                await page.waitForFunction(n => self.srsdiagWakeLocks.length >= n, {}, wakeLock.length);
                assert.deepEqual(await page.evaluate(() => self.srsdiagWakeLocks), wakeLock);
                if (!road.how?.noSerial) assert.equal(await page.$('#notice'), null, 'no line about Web Serial');

                if (road.firmware) assert.deepEqual(fs.readFileSync(out), kept(road.firmware));
                if (bridge) {
                    const sent = bridge.bytes.filter(b => b.dir === 'tx').length;
                    if (road.frames?.length === 0) assert.equal(sent, 0, 'nothing goes to the cable');
                    else {
                        await bridge.closed(1);
                        const [open, ...rest] = bridge.events;
                        assert.deepEqual(open, {open: lineSettings});
                        // Every byte went out with DTR and RTS inactive, where
                        // the port has them.
                        const lines = new Set(bridge.bytes.filter(b => b.dir === 'tx')
                                                  .map(b => JSON.stringify(b.lines)));
                        assert.deepEqual([...lines], [JSON.stringify(road.lines ?? inactive)]);
                        // The page keeps the pace: 3 ms at least from one byte
                        // to the next (less the clock's coarseness in a page).
                        const writes = rest.find(e => e.writes)?.writes ?? [];
                        if (road.paced) {
                            assert.equal(writes.length, road.frames.length * 11);
                            for (let i = 1; i < writes.length; ++i) {
                                const gap = writes[i] - writes[i - 1];
                                assert.ok(gap >= 2.8, `byte ${i} came ${gap} ms after the one before`);
                            }
                        }
                        // The sim took every frame whole. On a short road each gap is
                        // also within what a cable waits for inside a frame; on a long
                        // one the bridge's own hops stall now and then on a loaded
                        // machine, and the page's pace is judged by its writes.
                        const log = bridge.simLog();
                        assert.doesNotMatch(log, /rx-bad|rx-partial|violation|unknown command/);
                        const frames = [...log.matchAll(/^rx (\w\w) .* gaps(.*)$/gm)];
                        if (road.frames) assert.deepEqual(frames.map(f => f[1]), road.frames);
                        if (road.paced)
                            for (const f of frames)
                                for (const gap of f[2].trim().split(' ').map(Number)) assert.ok(gap < 100, f[0]);
                    }
                }
                // Nothing left half done: the demo still reads.
                await useDemo(page);
                assert.deepEqual((await click(page, 'mgetid')).messages, []);
                assert.equal((await shown(page)).unitid, 'DEMO 1.0');
                assert.deepEqual(page.errors, []);
                // The one file is all the page needs: nothing is fetched but
                // the page itself and what it carries (the Worker's script as
                // a blob, the wasm as a data: address).
                assert.deepEqual(page.requests.filter(u => u !== page.url() && !/^(blob|data):/.test(u)), []);
                await page.close();
            } finally {
                await bridge?.stop();
            }
        });
    }
});
