// SPDX-License-Identifier: GPL-3.0-or-later
// Prolific's PL2303 through WebUSB. The HX, HXD, TA and TB take vendor
// requests 0x01 and a start-up sequence of register reads and writes; the
// GC, GT, GL, GE, GS and GR (the HXN family) take requests 0x80 and 0x81
// and no such sequence. Both take the line coding and the control lines by
// the CDC class's requests. The bytes come on the bulk endpoints as they
// are.
'use strict';

srsdiagUsb.drivers.pl2303 = (() => {
    const name = 'PL2303';
    const VendorRead = 0x01, VendorWrite = 0x01, VendorReadN = 0x81, VendorWriteN = 0x80;
    const SetLine = 0x20, SetControl = 0x22;
    const HxStatus = 0x8080;

    // The G series' own product ids (GC, GB, GT, GL, GE, GS): the new
    // family whatever the release.
    const hxnProducts = [0x23a3, 0x23b3, 0x23c3, 0x23d3, 0x23e3, 0x23f3];

    // The family from bcdUSB and bcdDevice, as the releases tell them
    // apart; where one release is shared, the old family answers the HX
    // status read and the new one refuses it. null for a release not known.
    async function typeOf(link) {
        const d = link.device;
        if (hxnProducts.includes(d.productId)) return 'HXN';
        if (d.deviceClass === 0x02) return 'H';
        const bcd = srsdiagUsb.bcdDevice(d), usb = srsdiagUsb.bcdUsb(d);
        if (usb === 0x101 || usb === 0x110) return bcd === 0x400 ? 'HXD' : 'HX';
        if (usb !== 0x200) return null;
        const answersHx = async () => {
            try {
                await srsdiagUsb.vendorIn(link, name, 'HX status', VendorRead, HxStatus, 0, 1);
                return true;
            } catch (e) {
                return false;
            }
        };
        if (bcd === 0x300) return (await answersHx()) ? 'TA' : 'HXN';
        if (bcd === 0x500) return (await answersHx()) ? 'TB' : 'HXN';
        if ([0x100, 0x105, 0x305, 0x400, 0x405, 0x505, 0x600, 0x605, 0x700, 0x705, 0x905, 0x1005].includes(bcd))
            return 'HXN';
        return null;
    }

    const hxn = link => link.chip.type === 'HXN';
    const read = (link, what, value) =>
        srsdiagUsb.vendorIn(link, name, what, hxn(link) ? VendorReadN : VendorRead, value, 0, 1);
    const write = (link, what, value, index) =>
        srsdiagUsb.vendorOut(link, name, what, hxn(link) ? VendorWriteN : VendorWrite, value, index);
    const classOut = (link, what, request, value, data) =>
        srsdiagUsb.request(link, name, what, {requestType: 'class', recipient: 'interface', request, value, index: 0},
                           data);

    // A register's bits under mask set to val, the others kept.
    async function update(link, what, reg, mask, val) {
        const now = (await read(link, what, hxn(link) ? reg : reg | 0x80)).getUint8(0);
        await write(link, what, reg, (now & ~mask) | (val & mask));
    }

    return {
        name,
        interfaces: srsdiagUsb.bulkInterface,
        async setUp(link) {
            const type = await typeOf(link);
            if (!type) throw srsdiagUsb.refused(name, 'release', 'not known');
            link.chip = {type};
            if (!hxn(link)) {
                const seq = [[0x8484], [0x0404, 0], [0x8484], [0x8383], [0x8484], [0x0404, 1], [0x8484], [0x8383],
                             [0, 1], [1, 0], [2, type === 'H' ? 0x24 : 0x44]];
                for (const step of seq)
                    if (step.length === 1) await read(link, 'start-up', step[0]);
                    else await write(link, 'start-up', step[0], step[1]);
            }
            // Empties both data pipes.
            if (hxn(link)) await write(link, 'reset pipes', 0x07, 0x03);
            else if (type !== 'H') {
                await write(link, 'reset pipes', 8, 0);
                await write(link, 'reset pipes', 9, 0);
            }
            await classOut(link, 'line coding', SetLine, 0, srsdiagUsb.lineCoding(9600));
            if (hxn(link)) await update(link, 'flow control', 0x0a, 0x1c, 0x1c);
            else await update(link, 'flow control', 0, 0xf0, 0);
            await this.lines(link, false, false);
        },
        // DTR is bit 0, RTS bit 1.
        lines(link, dtr, rts) {
            return classOut(link, 'control lines', SetControl, (dtr ? 1 : 0) | (rts ? 2 : 0));
        },
    };
})();
