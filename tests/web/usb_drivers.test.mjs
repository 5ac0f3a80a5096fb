// SPDX-License-Identifier: GPL-3.0-or-later
// The pure parts of the page's WebUSB drivers (src/web/usb_*.js), in
// Node.js without a browser: the rates' divisors as the chips take them,
// and FTDI's status bytes taken off each packet of a transfer.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {test} from 'node:test';
import vm from 'node:vm';

const context = vm.createContext({performance, DOMException, console});
for (const file of ['usb_port.js', 'usb_ftdi.js', 'usb_ch34x.js'])
    vm.runInContext(fs.readFileSync(new URL(`../../src/web/${file}`, import.meta.url), 'utf8'), context);
const {ftdi, ch34x} = context.srsdiagUsb.drivers;

test('FTDI divisors, with the chips\' special cases at the top rates', () => {
    for (const [baud, highSpeed, divisor] of [
        [9600, false, 0x4138], // 312.5: the half is code 1 in bits 14-15
        [115200, false, 0x001a],
        [3000000, false, 0], // 1.0
        [2000000, false, 1], // 1.5
        [9600, true, 0x204e2], // the 120 MHz clock's bit 17
    ])
        assert.equal(ftdi.divisor(baud, highSpeed), divisor, `${baud} ${highSpeed}`);
});

test('FTDI baud requests put the divisor\'s top bits where each chip reads them', () => {
    const device = (bcd) => ({deviceVersionMajor: bcd >> 8, deviceVersionMinor: (bcd >> 4) & 15,
                             deviceVersionSubminor: bcd & 15});
    for (const [bcd, value, index] of [
        [0x600, 0x4138, 0x0000], // FT232R: no channel number
        [0x1000, 0x4138, 0x0001], // FT-X: channel A
        [0x900, 0x04e2, 0x0201], // FT232H: bit 17 in the high byte, channel A in the low one
    ]) {
        const setup = ftdi.baudSetup(9600, ftdi.chipOf(device(bcd), 0));
        assert.deepEqual([setup.value, setup.index], [value, index], bcd.toString(16));
    }
});

test('FTDI status bytes come off every packet of a transfer', () => {
    const transfer = (...packets) => {
        const bytes = packets.flat();
        return new DataView(Uint8Array.from(bytes).buffer);
    };
    const packet = (size, first, status = 0x60) => [0x01, status, ...Array.from({length: size - 2}, (_, i) => first + i)];
    let errors = 0;
    const count = () => ++errors;
    for (const [name, view, size, expected, errorCount] of [
        ['status only', transfer([0x01, 0x60]), 64, [], 0],
        ['one short packet', transfer([0x01, 0x60, 7, 8, 9]), 64, [7, 8, 9], 0],
        ['two full 64-byte packets and a short one', transfer(packet(64, 0), packet(64, 100), [0x01, 0x60, 250]),
         64, [...Array.from({length: 62}, (_, i) => i), ...Array.from({length: 62}, (_, i) => 100 + i), 250], 0],
        ['a 512-byte packet of the FT232H and a short one', transfer(packet(512, 0), [0x01, 0x60, 1]), 512,
         [...Array.from({length: 510}, (_, i) => i & 0xff), 1], 0],
        ['a packet with a framing error is dropped and counted', transfer([0x01, 0x68, 0x55]), 64, [], 1],
        ['only the packet with the error', transfer(packet(64, 0, 0x62), [0x01, 0x60, 9]), 64, [9], 1],
    ]) {
        errors = 0;
        assert.deepEqual([...ftdi.strip(view, size, count)], expected, name);
        assert.equal(errors, errorCount, name);
    }
    assert.equal(ftdi.strip(transfer(packet(64, 0), [0x01]), 64), null, 'a packet shorter than its status');
});

test('CH34x prescaler and divisor', () => {
    for (const [baud, value] of [
        [9600, 0xb202],
        [115200, 0xcc03],
    ])
        assert.equal(ch34x.divisor(baud), value, String(baud));
});
