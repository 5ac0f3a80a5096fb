// SPDX-License-Identifier: GPL-3.0-or-later
// The browser page's unit identity read, in Debian's headless Chromium: over
// the demo cable, and over the serial stand-in to srsdiag-sim, whose strict
// cable checks the frames and answers at a real cable's pace. Every road
// must leave a page that still works: a demo read follows each.
import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';
import {launch} from './browser.mjs';
import {click, openPage, simBinary} from './page.mjs';
import {startBridge} from './sim_bridge.mjs';

const lineSettings = {baudRate: 9600, dataBits: 8, stopBits: 1, parity: 'none', flowControl: 'none'};
const error = (text, detail = '') => ({title: 'Error', text, detail, icon: 'error'});

const roads = [
    {
        name: 'demo cable in a browser without Web Serial',
        how: {noSerial: true},
        button: 'read-demo',
        unitid: 'DEMO 1.0',
        message: null,
    },
    {
        name: 'identity from srsdiag-sim',
        sim: ['--id', 'WEB-ID 42', '--strict', '5'],
        how: {chooser: 'port'},
        button: 'read-serial',
        unitid: 'WEB-ID 42',
        message: null,
        frames: ['AA', '10'],
        paced: true,
    },
    {
        name: 'port that fails to open',
        sim: ['--strict', '5'],
        how: {chooser: 'port', openError: {name: 'NetworkError', message: 'Failed to open serial port.'}},
        button: 'read-serial',
        unitid: '',
        message: error('Can`t open COM1 port !', 'NetworkError: Failed to open serial port.'),
        frames: [],
    },
    {
        name: 'chooser cancelled',
        sim: ['--strict', '5'],
        how: {chooser: 'cancel'},
        button: 'read-serial',
        unitid: '',
        message: null,
        frames: [],
    },
    {
        name: 'cable pulled out during the reply',
        sim: ['--strict', '5', '-e', 'inject reply 2 unplug', '-e', 'replug -1'],
        how: {chooser: 'port'},
        button: 'read-serial',
        unitid: '',
        message: error('No communication. Turn power OFF/ON !'),
        frames: ['AA', '10'],
    },
];

describe('unit identity in the browser', () => {
    let browser;
    before(async () => {
        browser = await launch();
    });
    after(async () => {
        await browser?.close();
    });

    for (const road of roads) {
        it(road.name, async () => {
            const bridge = road.sim ? await startBridge(simBinary, road.sim) : null;
            try {
                const page = await openPage(browser, {...road.how, ws: bridge?.url});
                const got = await click(page, road.button);
                assert.deepEqual(got, {unitid: road.unitid, message: road.message});

                if (road.how.noSerial) {
                    assert.equal(await page.$eval('#read-serial', b => b.disabled), true);
                }
                if (bridge) {
                    const sent = bridge.bytes.filter(b => b.dir === 'tx').length;
                    if (road.frames.length === 0) assert.equal(sent, 0, 'nothing goes to the cable');
                    else {
                        await bridge.closed(1);
                        const [open, signals, ...rest] = bridge.events;
                        assert.deepEqual([open, signals], [
                            {open: lineSettings},
                            {signals: {dataTerminalReady: true, requestToSend: false}},
                        ]);
                        // The page keeps the pace: 3 ms at least from one byte
                        // to the next (less the clock's coarseness in a page).
                        if (road.paced) {
                            const writes = rest.find(e => e.writes)?.writes ?? [];
                            assert.equal(writes.length, road.frames.length * 11);
                            for (let i = 1; i < writes.length; ++i) {
                                const gap = writes[i] - writes[i - 1];
                                assert.ok(gap >= 2.8, `byte ${i} came ${gap} ms after the one before`);
                            }
                        }
                        // The sim took every frame whole, each gap within what a cable
                        // waits for inside a frame.
                        const log = bridge.simLog();
                        assert.doesNotMatch(log, /rx-bad|rx-partial|violation|unknown command/);
                        const frames = [...log.matchAll(/^rx (\w\w) .* gaps(.*)$/gm)];
                        assert.deepEqual(frames.map(f => f[1]), road.frames);
                        for (const f of frames)
                            for (const gap of f[2].trim().split(' ').map(Number)) assert.ok(gap < 100, f[0]);
                    }
                }
                // Nothing left half done: the demo still reads.
                assert.equal((await click(page, 'read-demo')).unitid, 'DEMO 1.0');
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
