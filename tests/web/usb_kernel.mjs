// SPDX-License-Identifier: GPL-3.0-or-later
// What Linux's drivers send each USB serial chip to open a port at 9600
// 8N1 with no flow control and both modem lines low, in the drivers' order,
// and values each chip refuses, read from the drivers for the stand-in's
// tests. A request is [bmRequestType, bRequest, wValue, wIndex, wLength or
// the data, and the answer when it is not 'ok'].
// bmRequestType as WebUSB's setup has it: direction, type, recipient.
export const kinds = {0x40: ['out', 'vendor', 'device'], 0xc0: ['in', 'vendor', 'device'],
                      0x41: ['out', 'vendor', 'interface'], 0xc1: ['in', 'vendor', 'interface'],
                      0x21: ['out', 'class', 'interface'], 0xa1: ['in', 'class', 'interface']};
export const le32 = n => [n & 0xff, n >> 8 & 0xff, n >> 16 & 0xff, n >>> 24];
export const line9600 = [...le32(9600), 0, 0, 8]; // cdc.h's line coding: 1 stop bit, no parity, 8 bits
export const settled = {dataBits: 8, parity: 'none', stopBits: 1, flowControl: 'none'};
export const low = {dataTerminalReady: false, requestToSend: false};

// FTDI: the probe reads and writes the latency timer (ftdi_sio.c 2210-2212,
// 1377-1418), the open resets the port (2353-2356) and sets the line
// (2673-2768), then the modem lines go low (2369-2390). Port and divisor as
// ftdi_sio.c 1500-1597 and 1354-1375 give them for each chip.
const ftdiOpen = (port, divisor, divisorIndex) => [
    [0xc0, 0x0a, 0, port, 1], [0x40, 0x09, 1, port], [0x40, 0x00, 0, port], [0x40, 0x04, 0x0008, port],
    [0x40, 0x03, divisor, divisorIndex], [0x40, 0x02, 0, port], [0x40, 0x01, 0x0300, port], [0xc0, 0x05, 0, port, 2],
];
export const chips = [
    {
        name: 'FT232R',
        // 48 MHz: divisor 312.5 is 0x138 and eighths code 1 (ftdi_sio.c 1150-1164)
        open: ftdiOpen(0, 0x4138, 0),
        settings: {baudRate: 9600, latency: 1},
        stalls: [
            ['a class request', [0x21, 0x00, 0, 0]],
            ['an unknown request', [0x40, 0x08, 0, 0]],
            ['six data bits', [0x40, 0x04, 0x0006, 0]],
            ['parity 5', [0x40, 0x04, 0x0508, 0]],
            ['reserved bit 15 of the data', [0x40, 0x04, 0x8008, 0]],
            ['a divisor of 1.25', [0x40, 0x03, 0x8001, 0]],
            ['a divisor with bit 17 on a full-speed chip', [0x40, 0x03, 0x4138, 2]],
            ['a port number on the FT232R', [0x40, 0x04, 0x0008, 1]],
            ['a reserved modem control bit', [0x40, 0x01, 0x0404, 0]],
            ['a latency over 255 ms', [0x40, 0x09, 0x100, 0]],
            ['a reset code 3', [0x40, 0x00, 3, 0]],
            ['flow control 3', [0x40, 0x02, 0, 0x0300]],
        ],
    },
    {
        name: 'FT231X',
        open: ftdiOpen(1, 0x4138, 1),
        settings: {baudRate: 9600, latency: 1},
        stalls: [['port 2 of a one-port chip', [0x40, 0x04, 0x0008, 2]]],
    },
    {
        name: 'FT232H',
        // 120 MHz, 10 clocks a bit: divisor 1250 with bit 17 (ftdi_sio.c 1171-1193)
        open: ftdiOpen(1, 0x04e2, 0x0201),
        settings: {baudRate: 9600, latency: 1},
        stalls: [['divisor bit 18', [0x40, 0x03, 0x04e2, 0x0401]]],
    },
    {
        name: 'CH340',
        // ch341.c 311-338 configure, 340-373 quirks, 484-549 set_termios,
        // 424-437 dtr_rts:
        // 9600 is prescaler 2, divisor 78, bit 7 for versions after 0x27.
        open: [[0xc0, 0x5f, 0, 0, 2], [0x40, 0xa1, 0, 0], [0x40, 0x9a, 0x1312, 0xb282], [0x40, 0x9a, 0x2518, 0x00c3],
               [0x40, 0xa4, 0xffff, 0], [0xc0, 0x95, 0x0005, 0, 2], [0xc0, 0x95, 0x0706, 0, 2],
               [0x40, 0xa4, 0xffff, 0]],
        settings: {baudRate: 9615.38},
        stalls: [
            ['a class request', [0x21, 0xa1, 0, 0]],
            ['the version as a write', [0x40, 0x5f, 0, 0]],
            ['an init with values', [0x40, 0xa1, 0xc29c, 0xb2b9]],
            ['an unknown register pair', [0x40, 0x9a, 0x2c0f, 0x0007]],
            ['a divisor of 1', [0x40, 0x9a, 0x1312, 0xff82]],
            ['reserved prescaler bits', [0x40, 0x9a, 0x1312, 0xb20a]],
            ['a nonzero LCR2', [0x40, 0x9a, 0x2518, 0x01c3]],
            ['an unknown request', [0x40, 0xa5, 0, 0]],
        ],
    },
    {
        name: 'PL2303HX',
        // pl2303.c 501-518 start-up, 976-978 open, 794-935 set_termios,
        // 937-950 dtr_rts.
        open: [[0xc0, 0x01, 0x8484, 0, 1], [0x40, 0x01, 0x0404, 0], [0xc0, 0x01, 0x8484, 0, 1],
               [0xc0, 0x01, 0x8383, 0, 1], [0xc0, 0x01, 0x8484, 0, 1], [0x40, 0x01, 0x0404, 1],
               [0xc0, 0x01, 0x8484, 0, 1], [0xc0, 0x01, 0x8383, 0, 1], [0x40, 0x01, 0, 1], [0x40, 0x01, 1, 0],
               [0x40, 0x01, 2, 0x44], [0x40, 0x01, 8, 0], [0x40, 0x01, 9, 0], [0xa1, 0x21, 0, 0, 7],
               [0x21, 0x20, 0, 0, line9600], [0xc0, 0x01, 0x0080, 0, 1], [0x40, 0x01, 0, 1], [0x21, 0x22, 0, 0]],
        settings: {baudRate: 9600},
        stalls: [
            ['the GT family write', [0x40, 0x80, 0x07, 0x03]],
            ['nine data bits', [0x21, 0x20, 0, 0, [...le32(9600), 0, 0, 9]]],
            ['a short line coding', [0x21, 0x20, 0, 0, [...le32(9600), 0, 0]]],
            ['control line bit 2', [0x21, 0x22, 4, 0]],
            ['an unknown register', [0x40, 0x01, 5, 0]],
            ['interface 1', [0x21, 0x22, 0, 1]],
        ],
    },
    {
        name: 'PL2303GT',
        // The type probe's HX status read fails on the GT (pl2303.c 391-401,
        // 443-446); open 970-975; flow control in register 0x0a (907-929).
        open: [[0xc0, 0x01, 0x8080, 0, 1, 'stall'], [0x40, 0x80, 0x07, 0x03], [0xa1, 0x21, 0, 0, 7],
               [0x21, 0x20, 0, 0, line9600], [0xc0, 0x81, 0x0a, 0, 1], [0x40, 0x80, 0x0a, 0x1c], [0x21, 0x22, 0, 0]],
        settings: {baudRate: 9600},
        stalls: [
            ['a divisor-coded rate', [0x21, 0x20, 0, 0, [0x80, 0x25, 0, 0x80, 0, 0, 8]]],
            ['the HX family write', [0x40, 0x01, 0, 1]],
        ],
    },
    {
        name: 'CP2102',
        // cp210x.c 2105-2125 part number, 2059-2084 its two-byte probe, 778-792
        // open, 1247-1318 set_termios, 1136-1245 flow, 1403-1409 dtr_rts.
        open: [[0xc0, 0xff, 0x370b, 0, 1], [0xc0, 0xff, 0x370b, 0, 2], [0x41, 0x00, 1, 0],
               [0x41, 0x1e, 0, 0, le32(9600)], [0x41, 0x03, 0x0800, 0], [0xc1, 0x14, 0, 0, 16],
               [0x41, 0x13, 0, 0, Array(16).fill(0)], [0x41, 0x07, 0x0300, 0]],
        settings: {baudRate: 9600},
        stalls: [
            ['a firmware version read', [0xc0, 0xff, 0x000e, 0, 3]],
            ['a rate of 200', [0x41, 0x1e, 0, 0, le32(200)]],
            ['nine data bits', [0x41, 0x03, 0x0900, 0]],
            ['handshake bit 2', [0x41, 0x07, 0x0004, 0]],
            ['purge bit 4', [0x41, 0x12, 0x0010, 0]],
            ['interface 1', [0x41, 0x03, 0x0800, 1]],
        ],
        // Before its enable the interface takes nothing else.
        first: [['line control before the enable', [0x41, 0x03, 0x0800, 0]]],
    },
    {
        name: 'CDC',
        // cdc-acm.c 1085-1124 set_termios, 136-146 control and line.
        open: [[0x21, 0x22, 0, 0], [0x21, 0x20, 0, 0, line9600]],
        settings: {baudRate: 9600},
        stalls: [
            ['parity 5', [0x21, 0x20, 0, 0, [...le32(9600), 0, 5, 8]]],
            ['control line bit 2', [0x21, 0x22, 4, 0]],
            ['the data interface', [0x21, 0x22, 0, 1]],
            ['an unknown request', [0x21, 0x24, 0, 0]],
            ['a vendor request', [0x40, 0x00, 0, 0]],
        ],
    },
];
