// SPDX-License-Identifier: GPL-3.0-or-later
// The Worker's side of the page: the program runs here (web/page_main.cpp),
// and so does the serial port, where a hidden page's timers are not held
// back and the window's own work cannot delay a byte. The window draws the
// controls and asks the user; each side tells the other by message.
//
// From the window: {event, seq, ...}   a user event for the program
//                  {reply: value}      the answer to the last request
// To the window:   {ui: name, ...}     what the user is to see (page.js)
//                  {done: seq}         the event has been dealt with
'use strict';

// A text answer for the C++ side: the call gives its length in bytes, a
// second call copies it (srsdiagText).
var srsdiagTextOut = '';
function srsdiagAnswerText(text) {
    srsdiagTextOut = text;
    return lengthBytesUTF8(text);
}
function srsdiagText(out, size) {
    stringToUTF8(srsdiagTextOut, out, size);
}

// The line: the open port, its reader and writer, the bytes received and
// not yet read, and whether the port is open and alive.
var srsdiagLine = {port: null, reader: null, writer: null, rx: [], alive: false, wake: null};

function srsdiagWake() {
    const wake = srsdiagLine.wake;
    srsdiagLine.wake = null;
    if (wake) wake();
}

const srsdiagReasonOf = e => (e && e.name ? `${e.name}: ${e.message}` : String(e));
const srsdiagHex = n => n.toString(16).padStart(4, '0');

// Which ways to a port the window found in this browser (page.js): Web
// Serial, and WebUSB with the page's own drivers where Web Serial does not
// drive the vendors' chips.
var srsdiagWays = {serial: false, usb: false};

// The granted ports: Web Serial's, then the WebUSB devices.
async function srsdiagGranted() {
    const ports = srsdiagWays.serial && navigator.serial ? await navigator.serial.getPorts() : [];
    const devices = srsdiagWays.usb && navigator.usb ? await navigator.usb.getDevices() : [];
    return ports.map(port => ({port})).concat(devices.map(device => ({device})));
}

// The granted ports, one line each: how it is reached (serial, bluetooth,
// usb), its vendor and product ids, its release (bcdDevice) and whether it
// has a CDC-ACM interface, each '-' where unknown, then a USB device's
// serial number, in printable ASCII.
async function srsdiagPorts() {
    const granted = await srsdiagGranted();
    return srsdiagAnswerText(granted.map(g => {
        if (g.device) {
            const d = g.device;
            const acm = srsdiagUsb.acmInterfaces(d.configuration || d.configurations[0]) ? 1 : 0;
            const serial = String(d.serialNumber ?? '').replace(/[^\x21-\x7e]/g, '?').slice(0, 64);
            return `usb ${srsdiagHex(d.vendorId)} ${srsdiagHex(d.productId)} ${srsdiagHex(srsdiagUsb.bcdDevice(d))} ${acm} ${serial}`;
        }
        const info = g.port.getInfo();
        if (info.usbVendorId !== undefined)
            return `serial ${srsdiagHex(info.usbVendorId)} ${srsdiagHex(info.usbProductId)} - -`;
        return `${info.bluetoothServiceClassId ? 'bluetooth' : 'serial'} - - - -`;
    }).join('\n'));
}

async function srsdiagPump(reader) {
    try {
        for (;;) {
            // No destructuring: emscripten 3.1.6's minifier breaks it.
            const chunk = await reader.read();
            if (chunk.done || srsdiagLine.reader !== reader) return;
            for (const b of chunk.value) srsdiagLine.rx.push(b);
            srsdiagWake();
        }
    } catch (e) {
        if (srsdiagLine.reader !== reader) return;
        srsdiagLine.alive = false; // unplugged, say
        srsdiagWake();
    }
}

// DTR and RTS inactive, as the desktop holds them: a browser's open may
// raise both. A port without modem lines is used all the same, as there.
async function srsdiagLinesInactive(port) {
    await port.setSignals({dataTerminalReady: false, requestToSend: false}).catch(() => {});
}

// The port as every exchange has it: 9600 baud 8N1, no flow control, DTR and
// RTS inactive. The browser's reason when it cannot be had. A WebUSB
// device is driven by the driver of its chip's family (usb_*.js).
async function srsdiagOpenPort(index, family) {
    const granted = (await srsdiagGranted())[index];
    if (!granted) return 'NotFoundError: The chosen serial port is not there.';
    const port = granted.port || srsdiagUsb.portOf(granted.device, family);
    if (!port) return 'NotSupportedError: No driver of this page knows the adapter.';
    try {
        await port.open({baudRate: 9600, dataBits: 8, stopBits: 1, parity: 'none',
                         flowControl: 'none'});
    } catch (e) {
        return srsdiagReasonOf(e);
    }
    await srsdiagLinesInactive(port);
    try {
        srsdiagLine.writer = port.writable.getWriter();
        srsdiagLine.reader = port.readable.getReader();
    } catch (e) {
        await port.close().catch(() => {});
        return srsdiagReasonOf(e);
    }
    srsdiagLine.port = port;
    srsdiagPump(srsdiagLine.reader);
    return '';
}

// The serial routines' steps, for rs232/rs232_web.cpp.
async function srsdiagOpen(index, family) {
    srsdiagLine.rx = [];
    const reason = await srsdiagOpenPort(index, family);
    srsdiagLine.alive = reason === '';
    return srsdiagAnswerText(reason);
}
// Sends what was written, then lets the port go; a port that is gone
// already fails each step, which changes nothing.
async function srsdiagClose() {
    const port = srsdiagLine.port, reader = srsdiagLine.reader, writer = srsdiagLine.writer;
    Object.assign(srsdiagLine, {port: null, reader: null, writer: null, rx: [], alive: false});
    if (!port) return;
    await reader.cancel().catch(() => {});
    reader.releaseLock();
    await writer.close().catch(() => {});
    writer.releaseLock();
    await port.close().catch(() => {});
}
// A byte received already, or -1.
function srsdiagTake() {
    return srsdiagLine.rx.length > 0 ? srsdiagLine.rx.shift() : -1;
}
// How many bytes came and wait to be read.
function srsdiagWaiting() {
    return srsdiagLine.rx.length;
}
// Waits until a byte has come, the port is gone or the deadline (on
// performance.now()) has passed; the byte, or -1.
async function srsdiagWait(deadline) {
    for (;;) {
        if (srsdiagLine.rx.length > 0) return srsdiagLine.rx.shift();
        const left = deadline - performance.now();
        if (!srsdiagLine.alive || left <= 0) return -1;
        let timer;
        await new Promise(wake => {
            srsdiagLine.wake = wake;
            timer = setTimeout(wake, left);
        });
        clearTimeout(timer);
        srsdiagLine.wake = null;
    }
}
// The write goes out in the pause that follows it; 0 once the port is
// known to be gone.
function srsdiagWrite(byte) {
    if (!srsdiagLine.alive) return 0;
    srsdiagLine.writer.write(Uint8Array.of(byte)).catch(() => {
        srsdiagLine.alive = false;
        srsdiagWake();
    });
    return 1;
}
// Drops what the Worker holds, at once. A USB chip's own purge request
// would put a round trip of a millisecond or more inside the wake-up's
// pauses; the page's drivers empty the chips' buffers at the open instead.
function srsdiagPurge() {
    srsdiagLine.rx = [];
}

// The way to the window, for web/bridge.cpp. There is one request at a
// time, as the program is synchronous.
function srsdiagPost(json) {
    postMessage(JSON.parse(json));
}
var srsdiagReply = null;
async function srsdiagAskText(json) {
    const answer = await new Promise(resolve => {
        srsdiagReply = resolve;
        postMessage(JSON.parse(json));
    });
    return srsdiagAnswerText(JSON.stringify(answer ?? null));
}
function srsdiagDownload(name, bytes) {
    postMessage({ui: 'download', name, bytes}, [bytes.buffer]);
}

// The firmware file the user chose is read where the program reads it, at
// the update's start, through emscripten's file system for browser files.
// Its folder is the working one, so the loader's messages name the file as
// the user knows it.
const srsdiagFiles = '/files';
function srsdiagMountFile(file) {
    try {
        FS.unmount(srsdiagFiles);
    } catch (e) {
        // nothing chosen before
    }
    FS.mount(WORKERFS, {files: [file]}, srsdiagFiles);
}

var srsdiagReady = new Promise(resolve => {
    Module.onRuntimeInitialized = () => {
        FS.mkdir(srsdiagFiles);
        FS.chdir(srsdiagFiles);
        // A file that changed or went since it was chosen fails to read as
        // a disk does, rather than ending the program.
        const read = WORKERFS.stream_ops.read;
        WORKERFS.stream_ops.read = function (...args) {
            try {
                return read.apply(this, args);
            } catch (e) {
                throw e instanceof FS.ErrnoError ? e : new FS.ErrnoError(29 /* EIO */);
            }
        };
        resolve();
    };
});

async function srsdiagRun(m) {
    await srsdiagReady;
    if (m.event === 'file') {
        srsdiagMountFile(m.file);
        m = {event: 'file', path: m.file.name, name: m.file.name};
    }
    await Module.ccall('srsdiag_event', null, ['string'], [JSON.stringify(m)], {async: true});
}

// One event at a time: the program cannot be entered again while it waits
// (Asyncify), and a window drops the input that comes while it works.
var srsdiagRunning = false;
self.onmessage = event => {
    const m = event.data;
    if (m.reply !== undefined) {
        const reply = srsdiagReply;
        srsdiagReply = null;
        if (reply) reply(m.reply);
        return;
    }
    if (m.event === undefined) return;
    if (m.event === 'start') srsdiagWays = {serial: Boolean(m.serial), usb: Boolean(m.usb)};
    if (srsdiagRunning) {
        postMessage({done: m.seq, dropped: true});
        return;
    }
    srsdiagRunning = true;
    srsdiagRun(m).finally(() => {
        // Also after a failure: the window must not wait for ever.
        srsdiagRunning = false;
        postMessage({done: m.seq});
    });
};
