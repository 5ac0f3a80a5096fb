// SPDX-License-Identifier: GPL-3.0-or-later
// WCH's CH340 and CH341 through WebUSB: vendor requests to the device that
// write the chip's registers. The bytes come on the bulk endpoints as they
// are.
'use strict';

srsdiagUsb.drivers.ch34x = (() => {
    const name = 'CH34x';
    const ReadVersion = 0x5f, WriteReg = 0x9a, SerialInit = 0xa1, ModemCtrl = 0xa4;
    const RegPrescaler = 0x12, RegDivisor = 0x13, RegLcr = 0x18, RegLcr2 = 0x25;
    const LcrEnableRx = 0x80, LcrEnableTx = 0x40, LcrCs8 = 0x03;
    const Clock = 48000000;
    // The clock divided by 2^(12 - 3 ps - fact), then by the divisor.
    const clockDiv = (ps, fact) => 1 << (12 - 3 * ps - fact);

    // The prescaler and divisor for a rate, as the register pair takes
    // them: (256 - divisor) << 8 | fact << 2 | ps. The lowest prescaler
    // that gives a divisor below 512 at the fast clock, the nearer of two
    // divisors, and the slow clock where the divisor is even (the fast one
    // is then off on some chips).
    function divisor(baud) {
        let ps = 3;
        while (ps >= 0 && baud <= Clock / (clockDiv(ps, 1) * 512)) --ps;
        if (ps < 0) return -1;
        let fact = 1, clk = clockDiv(ps, fact);
        let div = Math.floor(Clock / (clk * baud));
        if (div < 9 || div > 255) {
            div = Math.floor(div / 2);
            clk *= 2;
            fact = 0;
        }
        if (div < 2) return -1;
        if (Math.floor((16 * Clock) / (clk * div)) - 16 * baud >= 16 * baud - Math.floor((16 * Clock) / (clk * (div + 1))))
            ++div;
        if (fact === 1 && div % 2 === 0) {
            div /= 2;
            fact = 0;
        }
        return ((0x100 - div) << 8) | (fact << 2) | ps;
    }

    const out = (link, what, request, value, index) => srsdiagUsb.vendorOut(link, name, what, request, value, index);

    return {
        name,
        divisor,
        interfaces: srsdiagUsb.bulkInterface,
        // The chip's version tells which registers it has: before 0x30 the
        // line's framing is not in the LCR pair, and from 0x28 on bit 7 of
        // the prescaler makes it pass each byte on without waiting for a
        // full packet.
        async setUp(link) {
            const version = (await srsdiagUsb.vendorIn(link, name, 'version', ReadVersion, 0, 0, 2)).getUint8(0);
            link.chip = {version};
            await out(link, 'serial init', SerialInit, 0, 0);
            const speed = divisor(9600) | (version > 0x27 ? 0x80 : 0);
            await out(link, 'baud rate', WriteReg, (RegDivisor << 8) | RegPrescaler, speed);
            if (version >= 0x30)
                await out(link, 'line (8N1)', WriteReg, (RegLcr2 << 8) | RegLcr, LcrEnableRx | LcrEnableTx | LcrCs8);
            await this.lines(link, false, false);
        },
        // The chip takes the lines inverted: a bit set is a line inactive.
        // DTR is bit 5, RTS bit 6.
        lines(link, dtr, rts) {
            return out(link, 'modem lines', ModemCtrl, ~((dtr ? 0x20 : 0) | (rts ? 0x40 : 0)) & 0xffff, 0);
        },
    };
})();
