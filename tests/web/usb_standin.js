// SPDX-License-Identifier: GPL-3.0-or-later
// A navigator.usb for the tests, put into the page before its own script
// runs and into the page's Worker before the core, as serial_standin.js does
// for Web Serial. It holds one USB serial adapter, which answers its control
// requests as that chip does and stalls those the chip would not take. The
// values each chip takes come from Linux's drivers for it (ftdi_sio.c/.h,
// ch341.c, pl2303.c, cp210x.c, cdc-acm.c), read for these stand-ins on
// their own; each check names the lines it stands on ("ftdi_sio.h 67-96").
// An opened adapter carries its bytes over a WebSocket to sim_bridge.mjs and
// srsdiag-sim, and from the sim back in the chip's own packets. It tells the
// bridge each control request and its answer ({control}), the line settings
// as they change ({settings}: baudRate, dataBits, parity, stopBits,
// flowControl, latency on FTDI) and the modem lines ({lines}).
// How it behaves comes from the test, as the argument `how`:
//   {ws}        the bridge's address
//   {chip}      which adapter: a key of `catalogue` below (default FT232R)
//   {ids}       {vendorId, productId}: the adapter answers to other ids
//   {chooser}   'device' (the user picks it, the default) or 'cancel'
//   {granted}   true: the adapter was granted on an earlier visit
//   {bad}       a faulty adapter: {stall: request} answers that request with
//               a stall; 'short' sends a packet shorter than its status
//               bytes, 'babble' one longer than asked for, 'line-errors'
//               data whose status reports framing, parity and overrun
//               errors; 'no-bulk-in' lacks its bulk IN endpoint
//   {noSerial}  the browser has no Web Serial, as Chrome on Android
// window.srsdiagUsbStandIn.plug(false) pulls the adapter out, plug(true)
// puts it back; .requests counts the chooser's uses and .filters keeps what
// the page asked it for. With {modelsOnly: true} the function installs
// nothing and returns the chip models, for tests without a browser.
(function usbStandIn(how) {
    'use strict';
    const inWorker = typeof WorkerGlobalScope !== 'undefined';

    // ---- The chips -------------------------------------------------------
    const stall = () => ({status: 'stall'});
    const done = (data = []) => ({status: 'ok', data: Uint8Array.from(data)});
    const le32 = (d, at) => (d[at] | d[at + 1] << 8 | d[at + 2] << 16 | d[at + 3] << 24) >>> 0;
    const parities = ['none', 'odd', 'even', 'mark', 'space'];

    // One chip: its control requests, its settings and lines as the page
    // left them, and the bytes it has taken from the line for the host.
    // setup: {dir: 'in'|'out', requestType, recipient, request, value,
    // index, length (in) or data (out)}.
    class Chip {
        constructor(model, bad) {
            this.model = model;
            this.bad = bad ?? null;
            this.settings = {baudRate: null, dataBits: null, parity: null, stopBits: null, flowControl: null};
            this.lines = {dataTerminalReady: null, requestToSend: null};
            this.log = [];
            this.rx = [];
            this.changed = () => {};
            this.arrived = () => {};
        }
        control(setup) {
            let answer = this.bad?.stall === setup.request ? stall() : this.answer(setup);
            if (answer.status === 'ok' && setup.dir === 'in') answer.data = answer.data.subarray(0, setup.length);
            this.log.push({dir: setup.dir, requestType: setup.requestType, recipient: setup.recipient,
                           request: setup.request, value: setup.value, index: setup.index,
                           length: setup.dir === 'in' ? setup.length : setup.data.length, status: answer.status});
            return answer;
        }
        set(changes) {
            Object.assign(this.settings, changes);
            this.changed('settings');
        }
        setLines(dtr, rts) {
            if (dtr !== undefined) this.lines.dataTerminalReady = dtr;
            if (rts !== undefined) this.lines.requestToSend = rts;
            this.changed('lines');
        }
        // Bytes from the line, for the host.
        receive(bytes) {
            this.rx.push(...bytes);
            this.arrived();
        }
        purgeRx() {
            this.rx.length = 0;
        }
        // What one bulk IN transfer of up to `length` bytes brings: a chip
        // without status bytes sends what it holds as soon as it holds any.
        async bulkIn(length, wait) {
            while (this.rx.length === 0) await wait();
            return done(this.rx.splice(0, length));
        }
    }

    // FTDI (FT232R, FT231X, FT232H): vendor requests to the device, 0x40 out
    // and 0xC0 in (ftdi_sio.h 67-410). Each IN packet starts with the modem
    // and line status bytes (ftdi_sio.h 517-563).
    const ftdiRates = [0, 0.5, 0.25, 0.125, 0.375, 0.625, 0.75, 0.875]; // ftdi_sio.h 134-147
    class Ftdi extends Chip {
        constructor(model, bad) {
            super(model, bad);
            this.settings.latency = 16; // the chip's own until set (ftdi_sio.h 298)
            this.lastPacket = 0;
            this.shortSent = false;
        }
        // wIndex's low byte names the port on channel-numbered chips: 0 and
        // 1 are both the one port (ftdi_sio.h 60-62; ftdi_sio.c 1511-1512,
        // 1549-1555). The FT232R takes its divisor's bit 16 there instead
        // (ftdi_sio.c 1539-1543, 1362-1365) and has no port number.
        portOk(index) {
            return this.model.channel ? (index & 0xff) <= 1 : index === 0;
        }
        answer(s) {
            if (s.requestType !== 'vendor' || s.recipient !== 'device') return stall();
            const out = s.dir === 'out', noData = out && s.data.length === 0;
            switch (s.request) {
            case 0: // reset (ftdi_sio.h 67-96; ftdi_sio.c 2353-2356)
                if (!noData || !this.portOk(s.index) || s.value > 2) return stall();
                if (s.value === 0) {
                    this.purgeRx();
                    this.set({flowControl: 'none'});
                    this.setLines(false, false);
                } else if (s.value === 1) this.purgeRx();
                return done();
            case 1: { // modem control (ftdi_sio.h 216-255; ftdi_sio.c 1204-1247)
                if (!noData || !this.portOk(s.index) || s.value & 0xfcfc) return stall();
                const v = s.value;
                this.setLines(v & 0x100 ? Boolean(v & 1) : undefined, v & 0x200 ? Boolean(v & 2) : undefined);
                return done();
            }
            case 2: { // flow control (ftdi_sio.h 258-288; ftdi_sio.c 2744-2768)
                if (!noData || !this.portOk(s.index & 0xff)) return stall();
                const protocol = {0: 'none', 1: 'hardware', 2: 'dtr/dsr', 4: 'software'}[s.index >> 8];
                if (!protocol) return stall();
                this.set({flowControl: protocol});
                return done();
            }
            case 3: { // baud rate (ftdi_sio.h 100-168; ftdi_sio.c 1125-1375)
                if (!noData) return stall();
                const rate = this.baudRate(s.value, s.index);
                if (rate === null) return stall();
                this.set({baudRate: rate});
                return done();
            }
            case 4: { // data characteristics (ftdi_sio.h 173-214; ftdi_sio.c 2673-2716)
                if (!noData || !this.portOk(s.index)) return stall();
                const bits = s.value & 0xff, parity = s.value >> 8 & 7, stop = s.value >> 11 & 7;
                // The UARTs take 7 or 8 data bits (ftdi_sio.c 2631-2653).
                if (![7, 8].includes(bits) || parity > 4 || stop > 2 || s.value & 0x8000) return stall();
                this.set({dataBits: bits, parity: parities[parity], stopBits: [1, 1.5, 2][stop],
                          break: Boolean(s.value & 0x4000)});
                return done();
            }
            case 5: // modem status (ftdi_sio.h 394-425; ftdi_sio.c 2776-2824)
                if (out || s.value !== 0 || !this.portOk(s.index)) return stall();
                return done(this.status());
            case 6: // event character (ftdi_sio.h 339-368)
            case 7: // error character (ftdi_sio.h 370-392)
                if (!noData || !this.portOk(s.index) || s.value & 0xfe00) return stall();
                return done();
            case 9: // latency timer, in ms (ftdi_sio.h 312-337; ftdi_sio.c 1377-1401)
                if (!noData || !this.portOk(s.index) || s.value > 0xff) return stall();
                this.set({latency: s.value});
                return done();
            case 0x0a: // read the latency timer (ftdi_sio.h 290-310; ftdi_sio.c 1403-1418)
                if (out || s.value !== 0 || !this.portOk(s.index)) return stall();
                return done([this.settings.latency]);
            case 0x0b: // bit mode: mask, mode (ftdi_sio.h 427-433; ftdi_sio.c 1738-1764)
                if (!noData || !this.portOk(s.index)) return stall();
                this.bitMode = s.value >> 8;
                return done();
            case 0x0c: // read pins (ftdi_sio.h 435-437)
                if (out || !this.portOk(s.index)) return stall();
                return done([0xff]);
            case 0x90: // EEPROM word at wIndex (ftdi_sio.h 439-447; ftdi_sio.c 1952-1983)
                if (out || s.value !== 0) return stall();
                return done([0, 0]);
            default:
                return stall();
            }
        }
        // The rate a divisor gives, or null for one the chip has no rate
        // for. Bits 0-13 the integer part, 14-16 the eighths (bit 16 in
        // wIndex's low byte on the FT232R, in its high byte on the others),
        // bit 17 on the FT232H the 120 MHz clock without the divide by 2.5.
        // Divisors 0 and 1 stand for 1 and 1.5 (ftdi_sio.h 149-153).
        baudRate(value, index) {
            let high;
            if (this.model.channel) {
                if (!this.portOk(index)) return null;
                high = index >> 8;
            } else high = index;
            const clockBit = this.model.highSpeed ? high & 2 : 0;
            if (high & ~(this.model.highSpeed ? 3 : 1)) return null;
            const code = value >> 14 | (high & 1) << 2;
            let divisor = (value & 0x3fff) + ftdiRates[code];
            if (value === 0 && !(high & 1)) divisor = 1;
            else if (value === 1 && !(high & 1)) divisor = 1.5;
            else if (divisor < 2) return null;
            // ftdi_sio.c 1171-1193: 10 clocks a bit from 120 MHz with bit 17,
            // else 16 from 48 MHz, as the full-speed chips (ftdi_sio.c 1150-1164).
            const rate = clockBit ? 12e6 / divisor : 3e6 / divisor;
            return Math.round(rate * 100) / 100;
        }
        // Modem status (bit 0 always set; no CTS, DSR, RI or DCD from the
        // cable) and line status: transmitter empty, and on a faulty chip
        // overrun, parity and framing errors (ftdi_sio.h 517-563).
        status(withData = false) {
            return [0x01, 0x60 | (withData && this.bad === 'line-errors' ? 0x0e : 0)];
        }
        // The chip sends a packet when it holds a packet's worth of data,
        // or when its latency timer runs out, then with what it holds, or
        // with its status bytes alone (ftdi_sio.h 290-298, 517-521). One
        // transfer ends at a short packet or when it is full.
        async bulkIn(length, wait) {
            const size = this.model.packetSize, payload = size - 2, out = [];
            for (;;) {
                for (;;) {
                    if (this.rx.length >= payload) break;
                    const left = this.lastPacket + this.settings.latency - performance.now();
                    if (left <= 0) break;
                    await wait(left);
                }
                this.lastPacket = performance.now();
                if (this.bad === 'short' && this.rx.length && !this.shortSent) {
                    this.shortSent = true;
                    return done([...out, 0x01]);
                }
                const bytes = this.rx.splice(0, Math.min(payload, this.rx.length));
                const packet = [...this.status(bytes.length > 0), ...bytes];
                if (this.bad === 'babble' && bytes.length) {
                    // A packet past the transfer's end: the host stops there.
                    const all = [...out, ...packet, ...Array(size).fill(0x55)];
                    return {status: 'babble', data: Uint8Array.from(all.slice(0, length))};
                }
                if (out.length + packet.length > length) {
                    this.rx.unshift(...bytes);
                    return {status: 'babble', data: Uint8Array.from(out)};
                }
                out.push(...packet);
                if (packet.length < size || out.length === length) return done(out);
            }
        }
    }

    // CH340/CH341: vendor requests to the device (ch341.c 55-78, 111-148).
    const ch341Clock = (ps, fact) => 1 << (12 - 3 * ps - fact); // ch341.c 150-151
    class Ch341 extends Chip {
        constructor(model, bad) {
            super(model, bad);
            this.version = model.version; // from 0x30: LCR in 0x18, LCR2 0 (ch341.c 268-281)
            this.regs = new Map([[0x05, 0x01], [0x18, 0xc3], [0x06, 0xff], [0x07, 0xff]]);
        }
        answer(s) {
            if (s.requestType !== 'vendor' || s.recipient !== 'device') return stall();
            const out = s.dir === 'out', noData = out && s.data.length === 0;
            switch (s.request) {
            case 0x5f: // version, two bytes (ch341.c 317-322)
                if (out || s.value || s.index) return stall();
                return done([this.version, 0]);
            case 0xa1: // serial init (ch341.c 325)
                if (!noData || s.value || s.index) return stall();
                return done();
            case 0x9a: // write two registers: wValue the pair, wIndex the values
                if (!noData) return stall();
                return this.writeRegs(s.value & 0xff, s.value >> 8, s.index & 0xff, s.index >> 8);
            case 0x95: { // read two registers (ch341.c 291-309, 355-358, 643-644)
                if (out) return stall();
                const a = s.value & 0xff, b = s.value >> 8;
                if (!this.regs.has(a) || (b && !this.regs.has(b))) return stall();
                return done([this.regs.get(a), this.regs.get(b) ?? 0]);
            }
            case 0xa4: { // modem control: wValue the lines' bits inverted (ch341.c 286-289, 28-29)
                if (!noData || s.index || (s.value >> 8 !== 0 && s.value >> 8 !== 0xff)) return stall();
                this.setLines(!(s.value & 0x20), !(s.value & 0x40));
                return done();
            }
            default:
                return stall();
            }
        }
        writeRegs(a, b, va, vb) {
            if (a === 0x12 && b === 0x13) { // prescaler, divisor (ch341.c 175-236, 255-266)
                const ps = va & 3, fact = va >> 2 & 1, div = 0x100 - vb;
                if (va & 0x78 || div < 2 || div > 256) return stall();
                const rate = 48e6 / (ch341Clock(ps, fact) * div);
                if (rate > 3e6) return stall(); // ch341.c 162-163
                this.set({baudRate: Math.round(rate * 100) / 100});
                this.immediate = Boolean(va & 0x80); // ch341.c 252-261
                return done();
            }
            if (a === 0x18 && b === 0x25) { // LCR, LCR2 (ch341.c 268-281, 69-78, 500-526)
                if (vb !== 0 || this.version < 0x30) return stall();
                this.regs.set(0x18, va);
                const parity = !(va & 0x08) ? 'none'
                             : va & 0x20 ? (va & 0x10 ? 'space' : 'mark') : va & 0x10 ? 'even' : 'odd';
                this.set({dataBits: 5 + (va & 3), parity, stopBits: va & 0x04 ? 2 : 1, flowControl: 'none',
                          receiver: Boolean(va & 0x80), transmitter: Boolean(va & 0x40)});
                return done();
            }
            if (a === 0x05 && b === 0x18) { // break (ch341.c 633-677)
                this.regs.set(0x05, va);
                this.regs.set(0x18, vb);
                return done();
            }
            return stall();
        }
    }

    // PL2303: the HX family's vendor requests 0x01, the GT/HXN family's
    // 0x80 and 0x81 (pl2303.c 143-149, 243-297); line coding, control lines
    // and break as CDC requests to interface 0 (pl2303.c 127-141).
    const pl2303Direct = [75, 150, 300, 600, 1200, 1800, 2400, 3600, 4800, 7200, 9600, 14400, 19200, 28800,
                          38400, 57600, 115200, 230400, 460800, 614400, 921600, 1228800, 2457600, 3000000,
                          6000000]; // pl2303.c 578-580
    class Pl2303 extends Chip {
        constructor(model, bad) {
            super(model, bad);
            this.hxn = model.hxn;
            this.regs = new Map();
            this.line = [0x80, 0x25, 0, 0, 0, 0, 8];
        }
        answer(s) {
            if (s.requestType === 'vendor' && s.recipient === 'device') return this.vendor(s);
            if (s.requestType !== 'class' || s.recipient !== 'interface' || (s.index & 0xff) !== 0) return stall();
            const out = s.dir === 'out';
            switch (s.request) {
            case 0x20: { // set line: rate, stop bits, parity, data bits (pl2303.c 750-768, 818-885)
                if (!out || s.value || s.data.length !== 7) return stall();
                const d = s.data, rate = this.lineRate(d);
                if (rate === null || d[4] > 2 || d[5] > 4 || d[6] < 5 || d[6] > 8) return stall();
                this.line = [...d];
                this.set({baudRate: rate, stopBits: [1, 1.5, 2][d[4]], parity: parities[d[5]], dataBits: d[6]});
                return done();
            }
            case 0x21: // get line (pl2303.c 727-748)
                if (out || s.value) return stall();
                return done(this.line);
            case 0x22: // control lines: DTR bit 0, RTS bit 1 (pl2303.c 130-133, 555-569)
                if (!out || s.data.length || s.value & ~3) return stall();
                this.setLines(Boolean(s.value & 1), Boolean(s.value & 2));
                return done();
            case 0x23: // break on 0xffff, off 0 (pl2303.c 134-138)
                if (!out || s.data.length || (s.value !== 0 && s.value !== 0xffff)) return stall();
                return done();
            default:
                return stall();
            }
        }
        // The rate a line coding asks for. Bit 31 set: a divisor, which the
        // HXN family does not take (pl2303.c 706-716); the HX's is mantissa
        // and exponent of 4 (pl2303.c 612-649), the TB's of 2 (pl2303.c
        // 651-688). A direct rate outside the HX's table runs at 9600
        // (pl2303.c 600-602).
        lineRate(d) {
            const max = this.model.maxBaud;
            if (!(d[3] & 0x80)) {
                const rate = le32(d, 0);
                if (rate === 0 || rate > max) return null;
                return this.hxn || pl2303Direct.includes(rate) ? rate : 9600;
            }
            if (this.hxn || d[3] !== 0x80) return null;
            if (this.model.altDivisors) {
                const mantissa = d[0] | (d[1] & 7) << 8, exponent = (d[1] >> 4 & 0x0e) | (d[2] & 1);
                return mantissa ? Math.floor(384e6 / mantissa) / 2 ** exponent : null;
            }
            const mantissa = d[0] | (d[1] & 1) << 8, exponent = d[1] >> 1 & 7;
            if (d[2] || !mantissa) return null;
            return Math.floor(384e6 / mantissa) / 4 ** exponent;
        }
        vendor(s) {
            const out = s.dir === 'out';
            if (this.hxn) {
                // GT/HXN: read 0x81, write 0x80; register 7 resets the pipes,
                // register 0x0a holds flow control in bits 2-4 (pl2303.c 165-175).
                if (s.request === 0x81 && !out && s.index === 0 && s.value <= 0xff)
                    return done([this.regs.get(s.value) ?? 0]);
                if (s.request !== 0x80 || !out || s.data.length || s.value > 0xff || s.index > 0xff) return stall();
                if (s.value === 0x07) {
                    if (s.index & ~3) return stall();
                    if (s.index & 2) this.purgeRx();
                } else if (s.value === 0x0a) {
                    const flow = s.index & 0x1c;
                    this.set({flowControl: {0x1c: 'none', 0x18: 'hardware', 0x0c: 'software'}[flow] ?? 'other'});
                }
                this.regs.set(s.value, s.index);
                return done();
            }
            // HX: the start-up's reads and writes (pl2303.c 501-518), the
            // type probe's status read (pl2303.c 391-401), register 0's read
            // and write for flow control in bits 4-7 (pl2303.c 299-324,
            // 906-932), the pipe resets in 8 and 9 (pl2303.c 976-978).
            if (s.request !== 0x01) return stall();
            if (!out) {
                if (s.index !== 0) return stall();
                if ([0x8484, 0x8383, 0x8080].includes(s.value)) return done([this.regs.get(s.value) ?? 0]);
                if (s.value >= 0x80 && s.value <= 0x8f) return done([this.regs.get(s.value & 0x7f) ?? 0]);
                return stall();
            }
            if (s.data.length || ![0, 1, 2, 8, 9, 0x0404].includes(s.value) || s.index > 0xff) return stall();
            if (s.value === 0) {
                const flow = s.index & 0xf0;
                this.set({flowControl: {0: 'none', 0x40: 'hardware', 0x60: 'hardware', 0xc0: 'software'}[flow] ??
                                       'other'});
            }
            if (s.value === 8) this.purgeRx();
            this.regs.set(s.value, s.index);
            return done();
        }
    }

    // CP210x (CP2102): requests to interface 0, 0x41 out and 0xC1 in, and
    // vendor-specific reads to the device (cp210x.c 335-367, 632-776).
    const cp2102Rates = [[300, 300], [600, 600], [1200, 1200], [1800, 1800], [2400, 2400], [4000, 4000],
                         [4800, 4803], [7200, 7207], [9600, 9612], [14400, 14428], [16000, 16062],
                         [19200, 19250], [28800, 28912], [38400, 38601], [51200, 51558], [56000, 56280],
                         [57600, 58053], [64000, 64111], [76800, 77608], [115200, 117028], [128000, 129347],
                         [153600, 156868], [230400, 237832], [250000, 254234], [256000, 273066],
                         [460800, 491520], [500000, 567138], [576000, 670254], [921600, Infinity]]; // cp210x.c 966-996
    class Cp210x extends Chip {
        constructor(model, bad) {
            super(model, bad);
            this.enabled = false;
            this.lineCtl = 0x0800;
            this.rate = 9600;
            this.flow = new Uint8Array(16);
            this.mhs = 0;
        }
        answer(s) {
            const out = s.dir === 'out';
            if (s.requestType === 'vendor' && s.recipient === 'device') {
                // The part number, two bytes asked of a genuine CP2102
                // (cp210x.c 2059-2084, 2105-2125).
                if (!out && s.request === 0xff && s.value === 0x370b && s.index === 0)
                    return done([this.model.partNumber, 0]);
                return stall();
            }
            if (s.requestType !== 'vendor' || s.recipient !== 'interface' || s.index !== 0) return stall();
            const noData = out && s.data.length === 0;
            // A disabled interface takes nothing but its enable, as the
            // driver's open enables it first (cp210x.c 778-790).
            if (!this.enabled && s.request !== 0x00) return stall();
            switch (s.request) {
            case 0x00: // interface enable (cp210x.c 369-371, 783)
                if (!noData || s.value > 1) return stall();
                this.enabled = s.value === 1;
                if (!this.enabled) this.purgeRx();
                return done();
            case 0x01: // baud rate divisor of 3.6864 MHz (cp210x.c 373-374)
                if (!noData || s.value === 0) return stall();
                return this.setRate(Math.round(0x384000 / s.value));
            case 0x02: // read the divisor
                if (out) return stall();
                return done([0x384000 / this.rate & 0xff, 0x384000 / this.rate >> 8]);
            case 0x03: { // line control: stop bits, parity, data bits (cp210x.c 376-394, 1262-1305)
                const stop = s.value & 0x0f, parity = s.value >> 4 & 0x0f, bits = s.value >> 8 & 0x0f;
                if (!noData || stop > 2 || parity > 4 || bits < 5 || bits > 8 || s.value & 0xf000) return stall();
                this.lineCtl = s.value;
                this.set({dataBits: bits, parity: parities[parity], stopBits: [1, 1.5, 2][stop]});
                return done();
            }
            case 0x04: // read the line control
                if (out) return stall();
                return done([this.lineCtl & 0xff, this.lineCtl >> 8]);
            case 0x05: // break (cp210x.c 396-398)
                if (!noData || s.value > 1) return stall();
                return done();
            case 0x07: { // modem handshake: DTR, RTS and their write bits (cp210x.c 400-408, 1327-1401)
                if (!noData || s.value & 0xfcfc) return stall();
                const v = s.value;
                this.setLines(v & 0x100 ? Boolean(v & 1) : undefined, v & 0x200 ? Boolean(v & 2) : undefined);
                return done();
            }
            case 0x08: // modem status (cp210x.c 400-408)
                if (out) return stall();
                return done([(this.lines.dataTerminalReady ? 1 : 0) | (this.lines.requestToSend ? 2 : 0)]);
            case 0x10: // comm status, 0x13 bytes (cp210x.c 442-450)
                if (out) return stall();
                return done(new Uint8Array(0x13));
            case 0x12: // purge: bits 1 and 3 the receive queue (cp210x.c 452-459, 805-812)
                if (!noData || s.value & ~0x0f) return stall();
                if (s.value & 0x0a) this.purgeRx();
                return done();
            case 0x13: // flow control, 16 bytes (cp210x.c 470-498, 1136-1245)
                if (!out || s.data.length !== 16) return stall();
                return this.setFlow(s.data);
            case 0x14: // read the flow control
                if (out) return stall();
                return done(this.flow);
            case 0x15: // embedded events: off, or the escape character (cp210x.c 1086-1122)
                if (!noData || s.value > 0xff) return stall();
                return done();
            case 0x19: // special characters, 6 bytes (cp210x.c 1168-1177)
                if (!out || s.data.length !== 6) return stall();
                return done();
            case 0x1d: // read the rate
                if (out) return stall();
                return done([this.rate & 0xff, this.rate >> 8 & 0xff, this.rate >> 16 & 0xff, 0]);
            case 0x1e: // the rate, 4 bytes (cp210x.c 1053-1084)
                if (!out || s.data.length !== 4 || s.value) return stall();
                return this.setRate(le32(s.data, 0));
            default:
                return stall();
            }
        }
        // The CP2102 takes 300 to 1000000 (cp210x.c 2016-2025) and runs at
        // the rate of its table at or above the one asked (cp210x.c 1001-1011).
        setRate(asked) {
            if (asked < 300 || asked > 1000000) return stall();
            this.rate = cp2102Rates.find(([, high]) => asked <= high)[0];
            this.set({baudRate: this.rate});
            return done();
        }
        setFlow(data) {
            const handshake = le32(data, 0), replace = le32(data, 4);
            const dtr = handshake & 3, rts = replace >> 6 & 3;
            if (dtr === 3) return stall();
            this.flow = Uint8Array.from(data);
            const none = !(handshake & 0x38) && !(replace & 3) && dtr !== 2 && rts !== 2;
            this.set({flowControl: none ? 'none' : 'other'});
            this.setLines(dtr === 2 ? undefined : dtr === 1, rts === 2 || rts === 3 ? undefined : rts === 1);
            return done();
        }
        receive(bytes) {
            if (this.enabled) super.receive(bytes);
        }
    }

    // CDC-ACM: class requests to the control interface (cdc-acm.c 110-148,
    // 1085-1124; cdc.h 230-277).
    class CdcAcm extends Chip {
        constructor(model, bad) {
            super(model, bad);
            this.line = [0x80, 0x25, 0, 0, 0, 0, 8];
        }
        answer(s) {
            if (s.requestType !== 'class' || s.recipient !== 'interface' || (s.index & 0xff) !== 0) return stall();
            const out = s.dir === 'out';
            switch (s.request) {
            case 0x20: { // line coding: rate, stop bits, parity, data bits
                if (!out || s.value || s.data.length !== 7) return stall();
                const d = s.data, rate = le32(d, 0);
                if (!rate || d[4] > 2 || d[5] > 4 || ![5, 6, 7, 8, 16].includes(d[6])) return stall();
                this.line = [...d];
                this.set({baudRate: rate, stopBits: [1, 1.5, 2][d[4]], parity: parities[d[5]], dataBits: d[6],
                          flowControl: 'none'});
                return done();
            }
            case 0x21: // read the line coding
                if (out || s.value) return stall();
                return done(this.line);
            case 0x22: // control line state: DTR bit 0, RTS bit 1
                if (!out || s.data.length || s.value & ~3) return stall();
                this.setLines(Boolean(s.value & 1), Boolean(s.value & 2));
                return done();
            case 0x23: // break, wValue in ms
                if (!out || s.data.length) return stall();
                return done();
            default:
                return stall();
            }
        }
    }

    // The adapters: descriptors as the chips report them. An interface is
    // [class, subclass, protocol, endpoints], an endpoint [address, type,
    // packet size].
    const vendorInterface = endpoints => [0xff, 0xff, 0xff, endpoints];
    const catalogue = {
        FT232R: {chip: Ftdi, vendorId: 0x0403, productId: 0x6001, device: 0x0600, usb: 0x0200,
                 productName: 'FT232R USB UART', packetSize: 64, channel: false,
                 interfaces: [vendorInterface([[0x81, 'bulk', 64], [0x02, 'bulk', 64]])]},
        FT231X: {chip: Ftdi, vendorId: 0x0403, productId: 0x6015, device: 0x1000, usb: 0x0200,
                 productName: 'FT231X USB UART', packetSize: 64, channel: true,
                 interfaces: [vendorInterface([[0x81, 'bulk', 64], [0x02, 'bulk', 64]])]},
        FT232H: {chip: Ftdi, vendorId: 0x0403, productId: 0x6014, device: 0x0900, usb: 0x0200,
                 productName: 'Single RS232-HS', packetSize: 512, channel: true, highSpeed: true,
                 interfaces: [vendorInterface([[0x81, 'bulk', 512], [0x02, 'bulk', 512]])]},
        CH340: {chip: Ch341, vendorId: 0x1a86, productId: 0x7523, device: 0x0264, usb: 0x0110, version: 0x31,
                productName: 'USB Serial',
                interfaces: [vendorInterface([[0x82, 'bulk', 32], [0x02, 'bulk', 32], [0x81, 'interrupt', 8]])]},
        PL2303HX: {chip: Pl2303, vendorId: 0x067b, productId: 0x2303, device: 0x0300, usb: 0x0110, maxBaud: 6e6,
                   productName: 'USB-Serial Controller',
                   interfaces: [vendorInterface([[0x81, 'interrupt', 10], [0x02, 'bulk', 64], [0x83, 'bulk', 64]])]},
        PL2303GT: {chip: Pl2303, vendorId: 0x067b, productId: 0x23c3, device: 0x0300, usb: 0x0200, maxBaud: 12e6,
                   hxn: true, productName: 'USB-Serial Controller',
                   interfaces: [vendorInterface([[0x81, 'interrupt', 10], [0x02, 'bulk', 64], [0x83, 'bulk', 64]])]},
        CP2102: {chip: Cp210x, vendorId: 0x10c4, productId: 0xea60, device: 0x0100, usb: 0x0110, partNumber: 0x02,
                 productName: 'CP2102 USB to UART Bridge Controller',
                 interfaces: [vendorInterface([[0x81, 'bulk', 64], [0x01, 'bulk', 64]])]},
        CDC: {chip: CdcAcm, vendorId: 0x0483, productId: 0x5740, device: 0x0200, usb: 0x0200, deviceClass: 0x02,
              productName: 'Virtual COM Port',
              interfaces: [[0x02, 0x02, 0x01, [[0x83, 'interrupt', 16]]],
                           [0x0a, 0x00, 0x00, [[0x81, 'bulk', 64], [0x02, 'bulk', 64]]]]},
        // An adapter no driver knows: every request stalls.
        UNKNOWN: {chip: Chip, vendorId: 0x1234, productId: 0x5678, device: 0x0100, usb: 0x0200,
                  productName: 'USB Gadget', interfaces: [vendorInterface([[0x81, 'bulk', 64], [0x02, 'bulk', 64]])]},
    };
    Chip.prototype.answer = stall;
    if (how.modelsOnly) return {catalogue, make: (name, bad) => new catalogue[name].chip(catalogue[name], bad)};

    // ---- The WebUSB surface ----------------------------------------------
    const workers = [];
    if (!inWorker) {
        const NativeWorker = self.Worker;
        self.Worker = function (url, options) {
            const xhr = new XMLHttpRequest();
            xhr.open('GET', url, false);
            xhr.send();
            const script = `(${usbStandIn})(${JSON.stringify(how)});\n${xhr.responseText}`;
            const worker = new NativeWorker(URL.createObjectURL(new Blob([script], {type: 'text/javascript'})), options);
            workers.push(worker);
            return worker;
        };
    }
    if (how.noSerial) delete (inWorker ? WorkerNavigator : Navigator).prototype.serial;

    const model = {...catalogue[how.chip ?? 'FT232R'], ...how.ids};
    const record = (self.srsdiagUsbStandIn = {requests: 0, filters: []});
    const error = (name, message) => new DOMException(message, name);
    const lostError = () => error('NotFoundError', 'The device was disconnected.');
    // A timer set from a timer's callback, five deep, is stretched to 4 ms;
    // the latency timer runs every 1 ms without end. A timer set from a
    // message task starts a fresh chain, so it keeps the chip's pace.
    const timerChannel = new MessageChannel(), timersToSet = [];
    timerChannel.port1.onmessage = () => {
        const t = timersToSet.shift();
        if (!t.cancelled) t.id = setTimeout(t.fire, t.ms);
    };
    const freshTimer = (fire, ms) => {
        const t = {fire, ms, id: undefined, cancelled: false};
        timersToSet.push(t);
        timerChannel.port2.postMessage(0);
        return t;
    };
    const cancelTimer = t => {
        if (!t) return;
        t.cancelled = true;
        clearTimeout(t.id);
    };

    function configurationOf(m) {
        const interfaces = m.interfaces.map(([cls, sub, proto, endpoints], number) => {
            const alternate = {
                alternateSetting: 0, interfaceClass: cls, interfaceSubclass: sub, interfaceProtocol: proto,
                interfaceName: null,
                endpoints: endpoints
                    .filter(([address, type]) => !(how.bad === 'no-bulk-in' && address & 0x80 && type === 'bulk'))
                    .map(([address, type, packetSize]) => ({endpointNumber: address & 0x0f,
                                                            direction: address & 0x80 ? 'in' : 'out', type,
                                                            packetSize})),
            };
            return {interfaceNumber: number, alternate, alternates: [alternate], claimed: false};
        });
        return {configurationValue: 1, configurationName: null, interfaces};
    }

    class StandInDevice {
        constructor() {
            const m = model;
            Object.assign(this, {
                usbVersionMajor: m.usb >> 8, usbVersionMinor: m.usb >> 4 & 0xf, usbVersionSubminor: m.usb & 0xf,
                deviceClass: m.deviceClass ?? 0, deviceSubclass: 0, deviceProtocol: 0,
                vendorId: m.vendorId, productId: m.productId,
                deviceVersionMajor: m.device >> 8, deviceVersionMinor: m.device >> 4 & 0xf,
                deviceVersionSubminor: m.device & 0xf,
                manufacturerName: 'Stand-in', productName: m.productName, serialNumber: 'SI000001',
            });
            this.configurations = [configurationOf(m)];
            this.configuration = this.configurations[0];
            this.opened = false;
            this.chip = new m.chip(m, how.bad);
            this.gone = false;
            this.wakers = [];
            this.chip.arrived = () => this.wake();
            this.chip.changed = what => this.tell({[what]: {...this.chip[what]}});
        }
        wake() {
            for (const w of this.wakers.splice(0)) w();
        }
        // Resolves when bytes come, or after ms when given; fails when the
        // device goes or is closed, as its pending transfers do.
        wait(ms) {
            return new Promise((resolve, reject) => {
                const settle = () => {
                    cancelTimer(timer);
                    if (this.gone) reject(lostError());
                    else if (!this.opened) reject(error('AbortError', 'The transfer was cancelled.'));
                    else resolve();
                };
                const timer = ms === undefined ? undefined : freshTimer(() => {
                    const at = this.wakers.indexOf(settle);
                    if (at >= 0) this.wakers.splice(at, 1);
                    settle();
                }, ms);
                this.wakers.push(settle);
            });
        }
        tell(event) {
            if (this.ws?.readyState === WebSocket.OPEN) this.ws.send(JSON.stringify(event));
        }
        check(needOpen = true) {
            if (this.gone) throw lostError();
            if (needOpen && !this.opened) throw error('InvalidStateError', 'The device must be opened first.');
        }
        async open() {
            this.check(false);
            if (this.opened) return;
            const ws = new WebSocket(how.ws);
            ws.binaryType = 'arraybuffer';
            await new Promise((resolve, reject) => {
                ws.onopen = resolve;
                ws.onerror = () => reject(error('NetworkError', 'Failed to open the device.'));
            });
            this.ws = ws;
            this.claims = [];
            ws.onmessage = e => {
                if (typeof e.data === 'string') {
                    const answer = JSON.parse(e.data);
                    if (answer.claimed !== undefined) this.claims.shift()?.(answer.claimed);
                    return;
                }
                this.chip.receive(new Uint8Array(e.data));
            };
            // The bridge closes with 4000 when the sim pulled its cable out.
            ws.onclose = e => {
                for (const answer of this.claims.splice(0)) answer(false);
                if (e.code !== 4000) return;
                plugged = false;
                this.unplug();
            };
            this.opened = true;
            this.tell({usbOpen: {vendorId: this.vendorId, productId: this.productId}});
            this.tell({settings: {...this.chip.settings}});
            this.tell({lines: {...this.chip.lines}});
        }
        async close() {
            this.check(false);
            if (!this.opened) return;
            for (const i of this.configuration.interfaces) i.claimed = false;
            this.tell({usbLog: this.chip.log});
            this.ws.close();
            this.opened = false;
            this.wake();
        }
        async forget() {
            await this.close().catch(() => {});
            granted = false;
        }
        async selectConfiguration(value) {
            this.check();
            const c = this.configurations.find(c => c.configurationValue === value);
            if (!c) throw error('NotFoundError', 'The configuration value provided is not supported by the device.');
            this.configuration = c;
        }
        iface(number) {
            if (!this.configuration) throw error('InvalidStateError', 'The device must have a configuration selected.');
            const i = this.configuration.interfaces.find(i => i.interfaceNumber === number);
            if (!i) throw error('NotFoundError', 'The interface number provided is not supported by the device in its current configuration.');
            return i;
        }
        async claimInterface(number) {
            this.check();
            const i = this.iface(number);
            if (i.claimed) return;
            // Another tab holding the device has it claimed at the bridge.
            const ok = this.ws.readyState === WebSocket.OPEN && await new Promise(resolve => {
                this.claims.push(resolve);
                this.tell({claim: number});
            });
            if (!ok) throw error('NetworkError', 'Unable to claim interface.');
            i.claimed = true;
        }
        async releaseInterface(number) {
            this.check();
            this.iface(number).claimed = false;
        }
        async selectAlternateInterface(number, alternate) {
            this.check();
            const i = this.iface(number);
            if (!i.claimed) throw error('InvalidStateError', 'The interface must be claimed first.');
            if (alternate !== 0) throw error('NotFoundError', 'The alternate setting provided is not supported by the device in its current configuration.');
        }
        endpoint(number, direction) {
            for (const i of this.configuration?.interfaces ?? [])
                for (const e of i.alternate.endpoints)
                    if (e.endpointNumber === number && e.direction === direction) {
                        if (!i.claimed) break;
                        return e;
                    }
            throw error('NotFoundError', 'The specified endpoint is not part of a claimed and selected alternate interface.');
        }
        setupOf(setup, dir) {
            const {requestType, recipient, request, value, index} = setup;
            if (!['standard', 'class', 'vendor'].includes(requestType) ||
                !['device', 'interface', 'endpoint', 'other'].includes(recipient))
                throw new TypeError('Invalid control transfer setup.');
            if (recipient === 'interface') {
                const i = this.iface(index & 0xff);
                if (!i.claimed) throw error('InvalidStateError', 'The specified interface has not been claimed.');
            }
            return {dir, requestType, recipient, request: request & 0xff, value: value & 0xffff, index: index & 0xffff};
        }
        async controlTransferIn(setup, length) {
            this.check();
            const s = {...this.setupOf(setup, 'in'), length};
            const answer = this.chip.control(s);
            this.tell({control: this.chip.log[this.chip.log.length - 1]});
            return {status: answer.status, data: answer.status === 'ok' ? new DataView(answer.data.buffer,
                answer.data.byteOffset, answer.data.length) : null};
        }
        async controlTransferOut(setup, data) {
            this.check();
            const bytes = data ? new Uint8Array(ArrayBuffer.isView(data) ? data.buffer.slice(data.byteOffset,
                data.byteOffset + data.byteLength) : data) : new Uint8Array(0);
            const answer = this.chip.control({...this.setupOf(setup, 'out'), data: bytes});
            this.tell({control: this.chip.log[this.chip.log.length - 1]});
            return {status: answer.status, bytesWritten: answer.status === 'ok' ? bytes.length : 0};
        }
        async transferIn(number, length) {
            this.check();
            // The modem status on the interrupt endpoints never changes.
            if (this.endpoint(number, 'in').type === 'interrupt') for (;;) await this.wait();
            const answer = await this.chip.bulkIn(length, ms => this.wait(ms));
            this.check();
            const d = answer.data;
            return {status: answer.status, data: new DataView(d.buffer, d.byteOffset, d.length)};
        }
        async transferOut(number, data) {
            this.check();
            this.endpoint(number, 'out');
            const bytes = new Uint8Array(ArrayBuffer.isView(data) ? data.buffer.slice(data.byteOffset,
                data.byteOffset + data.byteLength) : data);
            this.ws.send(bytes);
            return {status: 'ok', bytesWritten: bytes.length};
        }
        async clearHalt(direction, number) {
            this.check();
            this.endpoint(number, direction);
        }
        async reset() {
            this.check();
        }
        async isochronousTransferIn() {
            throw error('NotSupportedError', 'The stand-in has no isochronous endpoints.');
        }
        async isochronousTransferOut() {
            throw error('NotSupportedError', 'The stand-in has no isochronous endpoints.');
        }
        unplug() {
            if (this.gone) return;
            this.gone = true;
            this.opened = false;
            this.ws?.close();
            this.wake();
            usb.dispatch('disconnect', this);
        }
    }

    let device = null, granted = how.granted ?? false, plugged = true;
    const current = () => {
        if (!plugged) return null;
        if (!device || device.gone) device = new StandInDevice();
        return device;
    };
    class StandInUsb extends EventTarget {
        dispatch(type, dev) {
            const event = new Event(type);
            event.device = dev;
            this.dispatchEvent(event);
            this[`on${type}`]?.(event);
        }
        async getDevices() {
            const d = granted ? current() : null;
            return d ? [d] : [];
        }
        async requestDevice(options) {
            if (inWorker) throw new TypeError('navigator.usb.requestDevice is not available in a worker.');
            ++record.requests;
            record.filters.push(options?.filters);
            const d = current();
            const classes = [d?.deviceClass, ...(d?.configuration.interfaces ?? []).map(i => i.alternate.interfaceClass)];
            const matches = f => (f.vendorId === undefined || f.vendorId === d.vendorId) &&
                                 (f.productId === undefined || f.productId === d.productId) &&
                                 (f.classCode === undefined || classes.includes(f.classCode));
            if (how.chooser === 'cancel' || !d || !(options?.filters?.length === 0 || options?.filters?.some(matches)))
                throw error('NotFoundError', 'No device selected.');
            granted = true;
            for (const w of workers) w.postMessage({srsdiagUsbGranted: true});
            return d;
        }
    }
    const usb = new StandInUsb();
    usb.onconnect = usb.ondisconnect = null;
    record.plug = on => {
        if (on === plugged) return;
        plugged = on;
        if (!on) device?.unplug();
        else if (granted) usb.dispatch('connect', current());
        for (const w of workers) w.postMessage({srsdiagUsbPlugged: on});
    };
    if (inWorker)
        self.addEventListener('message', e => {
            if (e.data?.srsdiagUsbGranted) granted = true;
            if (e.data?.srsdiagUsbPlugged !== undefined) record.plug(e.data.srsdiagUsbPlugged);
        });
    const where = inWorker ? WorkerNavigator.prototype : Navigator.prototype;
    Object.defineProperty(where, 'usb', {get: () => usb, configurable: true});
})
