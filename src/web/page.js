// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the page: the controls, the message box and the
// choice of the serial port. The core and the port itself are the Worker's,
// made from the script text that the page carries, so that the one file
// needs nothing else (src/web/worker.js tells the messages).
'use strict';

const core = new Worker(URL.createObjectURL(
    new Blob([document.getElementById('srsdiag-core').textContent], {type: 'text/javascript'})));
const reply = value => core.postMessage({reply: value});
// A Worker that failed ends the action, so that the page never hangs.
core.onerror = e => {
    console.error(`srsdiag: ${e.message}`);
    setBusy(false);
};

// The port the user chose; the Worker finds it among the ports granted to
// the page.
let chosenPort = null;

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
    if (m.ui === 'message') showMessage(m);
    else if (m.ui === 'unitid') document.getElementById('unitid').textContent = m.text;
    else if (m.ui === 'trace') self.srsdiagTrace.push(m.text);
    else if (m.done) {
        setBusy(false);
        document.body.dataset.runs = Number(document.body.dataset.runs || 0) + 1;
    }
};

async function run(name, ...args) {
    setBusy(true);
    const port = chosenPort ? (await navigator.serial.getPorts()).indexOf(chosenPort) : -1;
    core.postMessage({run: name, args, port});
}

document.getElementById('read-demo').addEventListener('click', () => run('read_identity', 1));
document.getElementById('read-serial').addEventListener('click', async () => {
    if (!chosenPort) {
        try {
            chosenPort = await navigator.serial.requestPort();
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
