// SPDX-License-Identifier: GPL-3.0-or-later
// The USB stand-in's chips on their own, without a browser: each takes the
// requests Linux's driver for it sends to open a port at 9600 8N1 with no
// flow control and both modem lines low, in the driver's order, and stalls
// what the chip would not take (the requests in usb_kernel.mjs).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {describe, it} from 'node:test';
import vm from 'node:vm';
import {chips, kinds, low, settled} from './usb_kernel.mjs';

const text = fs.readFileSync(new URL('./usb_standin.js', import.meta.url), 'utf8');
const {make} = vm.runInNewContext(text, {performance, setTimeout, clearTimeout, Uint8Array})({modelsOnly: true});

function send(chip, [type, request, value, index, data = 0]) {
    const [dir, requestType, recipient] = kinds[type];
    const s = {dir, requestType, recipient, request, value, index};
    if (dir === 'in') s.length = data;
    else s.data = Uint8Array.from(Array.isArray(data) ? data : []);
    return chip.control(s);
}

describe('the stand-in chips against their drivers', () => {
    for (const c of chips) {
        it(`${c.name} takes its driver's opening`, () => {
            const chip = make(c.name);
            for (const request of c.open) {
                const want = request[5] ?? 'ok';
                assert.equal(send(chip, request).status, want, JSON.stringify(request));
            }
            assert.deepEqual({...chip.settings, receiver: undefined, transmitter: undefined, break: undefined},
                             {...chip.settings, ...settled, ...c.settings, receiver: undefined,
                              transmitter: undefined, break: undefined});
            assert.deepEqual({...chip.lines}, low);
        });
        for (const [what, request] of c.first ?? [])
            it(`${c.name} stalls ${what}`, () => assert.equal(send(make(c.name), request).status, 'stall'));
        for (const [what, request] of c.stalls)
            it(`${c.name} stalls ${what}`, () => {
                const chip = make(c.name);
                for (const r of c.open) send(chip, r);
                assert.equal(send(chip, request).status, 'stall');
            });
    }
    it('an adapter no driver knows stalls everything', () => {
        assert.equal(send(make('UNKNOWN'), [0x40, 0x00, 0, 0]).status, 'stall');
    });
});

describe('FTDI packets', () => {
    const wait = ms => new Promise(r => setTimeout(r, ms ?? 0));
    // Each packet of a transfer begins with the two status bytes; a packet
    // short of the endpoint's size ends the transfer (ftdi_sio.c 2535-2551).
    const split = (data, size) => {
        const packets = [];
        for (let i = 0; i < data.length; i += size) packets.push([...data.subarray(i, i + size)]);
        return packets;
    };
    for (const [name, size] of [['FT232R', 64], ['FT232H', 512]])
        it(`${name} sends ${size}-byte packets, each with its status bytes`, async () => {
            const chip = make(name);
            const bytes = Array.from({length: 2 * (size - 2) + 5}, (_, i) => i & 0xff);
            chip.receive(bytes);
            const {status, data} = await chip.bulkIn(16384, wait);
            assert.equal(status, 'ok');
            const packets = split(data, size);
            assert.deepEqual(packets.map(p => p.length), [size, size, 7]);
            for (const p of packets) assert.deepEqual(p.slice(0, 2), [0x01, 0x60]);
            assert.deepEqual(packets.flatMap(p => p.slice(2)), bytes);
        });
    it('sends its status bytes alone when the latency timer runs out with nothing to send', async () => {
        const chip = make('FT232R');
        send(chip, [0x40, 0x09, 1, 0]);
        const first = await chip.bulkIn(64, wait);
        const t = performance.now();
        const second = await chip.bulkIn(64, wait);
        assert.ok(performance.now() - t >= 0.9, 'after the latency timer');
        assert.deepEqual([...first.data], [0x01, 0x60]);
        assert.deepEqual([...second.data], [0x01, 0x60]);
    });
    it('a transfer shorter than a full packet babbles', async () => {
        const chip = make('FT232R');
        chip.receive(Array(100).fill(7));
        assert.equal((await chip.bulkIn(32, wait)).status, 'babble');
    });
    for (const [bad, check] of [
             ['short', r => assert.deepEqual([...r.data], [0x01])],
             ['babble', r => assert.equal(r.status, 'babble')],
             ['line-errors', r => assert.equal(r.data[1] & 0x0e, 0x0e)],
         ])
        it(`a faulty chip: ${bad}`, async () => {
            const chip = make('FT232R', bad);
            chip.receive([0x55, 0xaa]);
            let r;
            do r = await chip.bulkIn(64, wait);
            while (r.status === 'ok' && r.data.length === 2);
            check(r);
        });
    it('a faulty chip stalls the request it is told to', () => {
        const chip = make('FT232R', {stall: 0x03});
        assert.equal(send(chip, [0x40, 0x03, 0x4138, 0]).status, 'stall');
        assert.equal(send(chip, [0x40, 0x04, 0x0008, 0]).status, 'ok');
    });
});
