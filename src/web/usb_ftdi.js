// SPDX-License-Identifier: GPL-3.0-or-later
// FTDI's chips (FT232R, FT231X and the other FT-X, FT232H) through WebUSB.
// Vendor requests to the device; which port of the chip a request is for
// goes in its index: 0 on the older single-port chips, 1 (the first
// channel) on the FT-X and the high-speed ones. Every IN packet starts with
// two status bytes, the modem's and the line's.
'use strict';

srsdiagUsb.drivers.ftdi = (() => {
    const name = 'FTDI';
    const Reset = 0, ModemCtrl = 1, SetFlowCtrl = 2, SetBaudRate = 3, SetData = 4, SetLatencyTimer = 9;
    const ResetSio = 0, PurgeRx = 1, PurgeTx = 2;
    // Line status bits that tell of a byte received wrong: overrun, parity,
    // framing, break.
    const LineErrors = 0x1e;
    const fractions = [0, 3, 2, 4, 1, 5, 6, 7]; // eighths, as the chip codes them

    // The chip's generation, from bcdDevice: the high-speed ones divide a
    // 120 MHz clock by ten, the others 48 MHz by sixteen.
    function chipOf(device, interfaceNumber) {
        const bcd = srsdiagUsb.bcdDevice(device);
        const highSpeed = bcd === 0x700 || bcd === 0x800 || bcd === 0x900;
        const channels = highSpeed || bcd === 0x500 || bcd === 0x1000;
        const model = {0x400: 'FT232B', 0x500: 'FT2232C', 0x600: 'FT232R', 0x700: 'FT2232H', 0x800: 'FT4232H',
                       0x900: 'FT232H', 0x1000: 'FT-X'}[bcd] ?? 'FT232';
        return {model, highSpeed, channel: channels ? interfaceNumber + 1 : 0};
    }

    // The divisor for a rate: its integer part, then a fraction of 1/8
    // steps in bits 14 to 16; bit 17 picks the high-speed chips' clock.
    function divisor(baud, highSpeed) {
        const div8 = highSpeed ? Math.round((8 * 120000000) / (10 * baud)) : Math.round(48000000 / (2 * baud));
        let d = (div8 >> 3) | (fractions[div8 & 7] << 14);
        if (d === 1) d = 0;
        else if (d === 0x4001) d = 1;
        return highSpeed ? d | 0x20000 : d;
    }

    // The request's value and index for a divisor on a chip.
    function baudSetup(baud, chip) {
        const d = divisor(baud, chip.highSpeed);
        const high = d >>> 16;
        return {value: d & 0xffff, index: chip.channel ? (high << 8) | chip.channel : high};
    }

    // The data of one transfer: each packet of packetSize bytes loses its
    // two status bytes. A packet whose line status tells of a byte received
    // wrong is dropped whole, as the status does not say which: the frame
    // it belongs to then fails as an incomplete one does. null for a packet
    // no FTDI chip sends (shorter than its status).
    function strip(view, packetSize, onErrors) {
        const out = [];
        for (let at = 0; at < view.byteLength; at += packetSize) {
            const end = Math.min(at + packetSize, view.byteLength);
            if (end - at < 2) return null;
            if ((view.getUint8(at + 1) & LineErrors) !== 0 && end - at > 2) {
                if (onErrors) onErrors();
                continue;
            }
            for (let i = at + 2; i < end; ++i) out.push(view.getUint8(i));
        }
        return Uint8Array.from(out);
    }

    const out = (link, what, request, value) =>
        srsdiagUsb.vendorOut(link, name, what, request, value, link.chip.channel);

    return {
        name,
        chipOf,
        divisor,
        baudSetup,
        strip,
        interfaces: srsdiagUsb.bulkInterface,
        // Reset, the latency timer at 1 ms, so that a reply's bytes come
        // as soon as the line falls quiet, 9600 baud, 8N1, no flow control,
        // both modem lines inactive, and both buffers emptied.
        async setUp(link) {
            link.chip = chipOf(link.device, link.data);
            // A few packets a read, each with its own status bytes.
            link.readSize = 4 * link.packetSize;
            await out(link, 'reset', Reset, ResetSio);
            await out(link, 'latency timer', SetLatencyTimer, 1);
            const b = baudSetup(9600, link.chip);
            await srsdiagUsb.vendorOut(link, name, 'baud rate', SetBaudRate, b.value, b.index);
            await out(link, 'line (8N1)', SetData, 0x0008);
            await out(link, 'flow control', SetFlowCtrl, 0);
            await this.lines(link, false, false);
            await out(link, 'purge receive', Reset, PurgeRx);
            await out(link, 'purge transmit', Reset, PurgeTx);
        },
        // The high byte says which lines the low byte sets: both, always.
        lines(link, dtr, rts) {
            return out(link, 'modem lines', ModemCtrl, 0x0300 | (dtr ? 1 : 0) | (rts ? 2 : 0));
        },
        received(link, view) {
            return strip(view, link.packetSize, () => ++link.errors);
        },
    };
})();
