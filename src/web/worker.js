// SPDX-License-Identifier: GPL-3.0-or-later
// The Worker's side of the page: the core runs here, and so does the serial
// port, where a hidden page's timers are not held back and the window's own
// work cannot delay a byte. The window holds the controls and lets the user
// choose the port; each side asks the other by message.
//
// From the window: {run: name, args, port}  a user action to run in the core,
//                                           port: the chosen port's place in
//                                           navigator.serial.getPorts()
//                  {reply: value}           the answer to the last request
// To the window:   {ui: name, ...}          what the user is to see
//                  {done: name}             the action has ended
'use strict';

// The line: the port of this exchange, its reader and writer, the bytes
// received and not yet read, and whether the port is open and alive.
var srsdiagLine = {index: -1, port: null, reader: null, writer: null, rx: [], alive: false,
                   wake: null, reason: ''};

function srsdiagWake() {
    const wake = srsdiagLine.wake;
    srsdiagLine.wake = null;
    if (wake) wake();
}

// The window answers each request in the order asked; there is one at a
// time, as the core is synchronous.
var srsdiagReply = null;
function srsdiagAsk(request) {
    return new Promise(resolve => {
        srsdiagReply = resolve;
        postMessage(request);
    });
}

const srsdiagReasonOf = e => (e && e.name ? `${e.name}: ${e.message}` : String(e));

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

// The port as every exchange has it: 9600 baud 8N1, no flow control, DTR on
// and RTS off. The browser's reason when it cannot be had.
async function srsdiagOpenPort() {
    const ports = navigator.serial ? await navigator.serial.getPorts() : [];
    const port = ports[srsdiagLine.index];
    if (!port) return 'NotFoundError: The chosen serial port is not there.';
    try {
        await port.open({baudRate: 9600, dataBits: 8, stopBits: 1, parity: 'none',
                         flowControl: 'none'});
    } catch (e) {
        return srsdiagReasonOf(e);
    }
    try {
        await port.setSignals({dataTerminalReady: true, requestToSend: false});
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

// The line's operations, for web/serial_line.cpp. open answers the length
// of the browser's reason why the port could not be had, 0 when it opened.
async function srsdiagOpen() {
    srsdiagLine.rx = [];
    srsdiagLine.reason = await srsdiagOpenPort();
    srsdiagLine.alive = srsdiagLine.reason === '';
    return lengthBytesUTF8(srsdiagLine.reason);
}
function srsdiagReason(out, size) {
    stringToUTF8(srsdiagLine.reason, out, size);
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
function srsdiagPurge() {
    srsdiagLine.rx = [];
}

// What the user sees, for web/page_io.cpp: a message box, answered when the
// user has confirmed it, and the texts of the controls.
async function srsdiagMessage(text, title, icon, detail) {
    await srsdiagAsk({
        ui: 'message',
        text: UTF8ToString(text),
        title: UTF8ToString(title),
        icon: ['error', 'warning', 'information'][icon],
        detail: UTF8ToString(detail),
    });
}
function srsdiagShow(name, text) {
    postMessage({ui: UTF8ToString(name), text: UTF8ToString(text)});
}

// Actions wait until the runtime is up, and run one at a time.
var srsdiagReady = new Promise(resolve => {
    Module.onRuntimeInitialized = resolve;
});
var srsdiagQueue = Promise.resolve();

self.onmessage = event => {
    const m = event.data;
    if (m.reply !== undefined) {
        const reply = srsdiagReply;
        srsdiagReply = null;
        if (reply) reply(m.reply);
    } else if (m.run !== undefined) {
        srsdiagQueue = srsdiagQueue.then(async () => {
            await srsdiagReady;
            srsdiagLine.index = m.port ?? -1;
            try {
                await Module.ccall('srsdiag_' + m.run, null, m.args.map(() => 'number'), m.args,
                                   {async: true});
            } finally {
                // Also after a failure: the page must not wait for ever.
                postMessage({done: m.run});
            }
        });
    }
};
