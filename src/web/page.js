// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the page: the controls, the message box and the
// serial port. The core runs in a Worker made from the script text that the
// page carries, so that the one file needs nothing else (src/web/worker.js
// tells the messages).
'use strict';

const core = new Worker(URL.createObjectURL(
    new Blob([document.getElementById('srsdiag-core').textContent], {type: 'text/javascript'})));
const reply = value => core.postMessage({reply: value});

// The serial port: the one the user chose, and while an exchange runs its
// reader and writer. gen follows the Worker's purges (worker.js).
const serial = {chosen: null, port: null, reader: null, writer: null, gen: 0};

const reasonOf = e => (e && e.name ? `${e.name}: ${e.message}` : String(e));

async function pump(reader) {
    try {
        for (;;) {
            const {value, done} = await reader.read();
            if (done) return;
            core.postMessage({rx: value, gen: serial.gen});
        }
    } catch (e) {
        if (serial.reader === reader) core.postMessage({lost: reasonOf(e)});
    }
}

// The port as every exchange has it: 9600 baud 8N1, no flow control, DTR on
// and RTS off. The browser's reason when it cannot be had.
async function openPort() {
    const port = serial.chosen;
    if (!port) return 'No serial port chosen.';
    try {
        await port.open({baudRate: 9600, dataBits: 8, stopBits: 1, parity: 'none',
                         flowControl: 'none'});
    } catch (e) {
        return reasonOf(e);
    }
    try {
        await port.setSignals({dataTerminalReady: true, requestToSend: false});
        serial.writer = port.writable.getWriter();
        serial.reader = port.readable.getReader();
    } catch (e) {
        await port.close().catch(() => {});
        return reasonOf(e);
    }
    serial.port = port;
    pump(serial.reader);
    return '';
}

// Sends what was written, then lets the port go; a port that is gone
// already fails each step, which changes nothing.
async function closePort() {
    const {port, reader, writer} = serial;
    serial.port = serial.reader = serial.writer = null;
    if (!port) return;
    await reader.cancel().catch(() => {});
    reader.releaseLock();
    await writer.close().catch(() => {});
    writer.releaseLock();
    await port.close().catch(() => {});
}

function write(byte) {
    if (!serial.writer) return;
    serial.writer.write(Uint8Array.of(byte))
        .catch(e => core.postMessage({lost: reasonOf(e)}));
}

function showMessage({title, text, icon, detail}) {
    const box = document.getElementById('message');
    box.className = icon;
    document.getElementById('message-title').textContent = title;
    document.getElementById('message-text').textContent = text.replaceAll('\r', '\n');
    document.getElementById('message-detail').textContent = detail;
    document.getElementById('message-details').hidden = detail === '';
    box.addEventListener('close', () => reply(true), {once: true});
    box.showModal();
}

// What the support log will hold: the frames, as the core traced them.
self.srsdiagTrace = [];

const buttons = [...document.querySelectorAll('button[id^="read-"]')];
function setBusy(busy) {
    for (const b of buttons) b.disabled = busy || (b.id === 'read-serial' && !navigator.serial);
}

core.onmessage = event => {
    const m = event.data;
    if (m.open) openPort().then(reply);
    else if (m.close) closePort().then(() => reply(true));
    else if (m.purge !== undefined) serial.gen = m.purge;
    else if (m.tx !== undefined) write(m.tx);
    else if (m.ui === 'message') showMessage(m);
    else if (m.ui === 'unitid') document.getElementById('unitid').textContent = m.text;
    else if (m.ui === 'trace') self.srsdiagTrace.push(m.text);
    else if (m.done) {
        setBusy(false);
        document.body.dataset.runs = Number(document.body.dataset.runs || 0) + 1;
    }
};

function run(name, ...args) {
    setBusy(true);
    core.postMessage({run: name, args});
}

document.getElementById('read-demo').addEventListener('click', () => run('read_identity', 1));
document.getElementById('read-serial').addEventListener('click', async () => {
    if (!serial.chosen) {
        try {
            serial.chosen = await navigator.serial.requestPort();
        } catch (e) {
            return; // the user closed the chooser
        }
    }
    run('read_identity', 0);
});
if (!navigator.serial)
    document.getElementById('read-serial').title =
        'A real cable needs Chrome, Edge or Opera on a desktop.';
setBusy(false);
