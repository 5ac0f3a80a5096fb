// SPDX-License-Identifier: GPL-3.0-or-later
// The Worker's side of the page: the core runs here, where a hidden page's
// timers are not held back. The window holds the serial port and the
// controls; each side asks the other by message.
//
// From the window: {rx: bytes, gen}  bytes the port received
//                  {lost: reason}     the port went away (unplugged, say)
//                  {reply: value}     the answer to the Worker's last request
//                  {run: name, args}  a user action to run in the core
// To the window:   {open: true} {close: true} {purge: gen} {tx: byte}
//                  {ui: name, ...}    what the user is to see
//                  {done: name}       the action has ended
'use strict';

// The line as the Worker sees it: bytes in the order received, and whether
// the port is open and alive. A purge bumps the generation; bytes the
// window received before it learnt of the purge carry an older one and are
// dropped.
var srsdiagLine = {rx: [], gen: 0, alive: false, wake: null};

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

// The line's operations, for web/serial_line.cpp. open answers the length
// of the window's reason why the port could not be had, 0 when it opened.
async function srsdiagOpen() {
    srsdiagLine.rx = [];
    srsdiagLine.reason = await srsdiagAsk({open: true});
    srsdiagLine.alive = srsdiagLine.reason === '';
    return lengthBytesUTF8(srsdiagLine.reason);
}
function srsdiagReason(out, size) {
    stringToUTF8(srsdiagLine.reason, out, size);
}
async function srsdiagClose() {
    srsdiagLine.alive = false;
    srsdiagLine.rx = [];
    await srsdiagAsk({close: true});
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
// 0 once the port is known to be gone.
function srsdiagWrite(byte) {
    if (!srsdiagLine.alive) return 0;
    postMessage({tx: byte});
    return 1;
}
function srsdiagPurge() {
    srsdiagLine.rx = [];
    postMessage({purge: ++srsdiagLine.gen});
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
    if (m.rx !== undefined) {
        if (m.gen === srsdiagLine.gen && srsdiagLine.alive) {
            for (const b of m.rx) srsdiagLine.rx.push(b);
            srsdiagWake();
        }
    } else if (m.lost !== undefined) {
        srsdiagLine.alive = false;
        srsdiagWake();
    } else if (m.reply !== undefined) {
        const reply = srsdiagReply;
        srsdiagReply = null;
        if (reply) reply(m.reply);
    } else if (m.run !== undefined) {
        srsdiagQueue = srsdiagQueue.then(async () => {
            await srsdiagReady;
            await Module.ccall('srsdiag_' + m.run, null, m.args.map(() => 'number'), m.args,
                               {async: true});
            postMessage({done: m.run});
        });
    }
};
