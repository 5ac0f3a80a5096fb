// SPDX-License-Identifier: GPL-3.0-or-later
// Silicon Labs' CP210x through WebUSB: vendor requests to the interface,
// the port's interface number as their index. The bytes come on the bulk
// endpoints as they are.
'use strict';

srsdiagUsb.drivers.cp210x = (() => {
    const name = 'CP210x';
    const IfcEnable = 0x00, SetLineCtl = 0x03, SetMhs = 0x07, Purge = 0x12, SetFlow = 0x13, GetFlow = 0x14,
          SetBaudRate = 0x1e;
    // The flow block's handshake word: DTR's mode in bits 0-1, then CTS,
    // DSR and DCD handshakes and DSR sensitivity; its replace word: XON/XOFF
    // each way in bits 0-1, RTS's mode in bits 6-7.
    const DtrMask = 0x03, CtsHandshake = 0x08, DsrHandshake = 0x10, DcdHandshake = 0x20, DsrSensitivity = 0x40;
    const AutoTransmit = 0x01, AutoReceive = 0x02, RtsMask = 0xc0;

    const setup = (link, request, value) =>
        ({requestType: 'vendor', recipient: 'interface', request, value, index: link.data});
    const out = (link, what, request, value, data) =>
        srsdiagUsb.request(link, name, what, setup(link, request, value), data);

    return {
        name,
        interfaces: srsdiagUsb.bulkInterface,
        // The UART on, 9600 baud, 8N1 (8 data bits in the high byte), then
        // no handshake of any kind with DTR and RTS held inactive, the rest
        // of the flow block as the chip had it.
        async setUp(link) {
            await out(link, 'enable', IfcEnable, 0x0001);
            await out(link, 'baud rate', SetBaudRate, 0, srsdiagUsb.lineCoding(9600).subarray(0, 4));
            await out(link, 'line (8N1)', SetLineCtl, 0x0800);
            const flow = await srsdiagUsb.request(link, name, 'flow control', setup(link, GetFlow, 0), 16);
            const block = new DataView(new ArrayBuffer(16));
            for (let i = 0; i < 16; ++i) block.setUint8(i, flow.getUint8(i));
            block.setUint32(0, block.getUint32(0, true) & ~(DtrMask | CtsHandshake | DsrHandshake | DcdHandshake |
                                                             DsrSensitivity) >>> 0, true);
            block.setUint32(4, block.getUint32(4, true) & ~(RtsMask | AutoTransmit | AutoReceive) >>> 0, true);
            block.setUint32(8, 128, true);
            block.setUint32(12, 128, true);
            await out(link, 'flow control', SetFlow, 0, new Uint8Array(block.buffer));
            await this.lines(link, false, false);
        },
        // The high byte says which lines the low byte sets: both, always.
        lines(link, dtr, rts) {
            return out(link, 'modem lines', SetMhs, 0x0300 | (dtr ? 1 : 0) | (rts ? 2 : 0));
        },
        // Both queues emptied, then the UART off, as the chip is left
        // between uses.
        async release(link) {
            await out(link, 'purge', Purge, 0x000f);
            await out(link, 'disable', IfcEnable, 0x0000);
        },
    };
})();
