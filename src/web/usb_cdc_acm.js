// SPDX-License-Identifier: GPL-3.0-or-later
// A CDC-ACM serial port (the USB standard's own, without a vendor's chip
// behind it) through WebUSB: class requests to its control interface, the
// bytes on its data interface's bulk endpoints as they are.
'use strict';

srsdiagUsb.drivers['cdc-acm'] = (() => {
    const name = 'CDC-ACM';
    const SetLineCoding = 0x20, SetControlLineState = 0x22;
    const classOut = (link, what, request, value, data) =>
        srsdiagUsb.request(link, name, what,
                           {requestType: 'class', recipient: 'interface', request, value, index: link.control},
                           data);
    return {
        name,
        interfaces: srsdiagUsb.acmInterfaces,
        async setUp(link) {
            await classOut(link, 'line coding', SetLineCoding, 0, srsdiagUsb.lineCoding(9600));
            await this.lines(link, false, false);
        },
        // DTR is bit 0, RTS bit 1.
        lines(link, dtr, rts) {
            return classOut(link, 'control lines', SetControlLineState, (dtr ? 1 : 0) | (rts ? 2 : 0));
        },
    };
})();
