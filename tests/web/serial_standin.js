// SPDX-License-Identifier: GPL-3.0-or-later
// A navigator.serial for the tests, put into the page before its own script
// runs, and by the page's Worker into the Worker before the core (the page
// opens its port there). Its one port carries the bytes over a WebSocket to
// the bridge (sim_bridge.mjs), which passes them to srsdiag-sim's
// pseudo-terminal and back, and tells the bridge how it was opened and, at
// the close, when the page handed over each byte it wrote and got each byte
// it read. How it
// behaves comes from the test, as the argument `how`:
//   {ws}            the bridge's address
//   {chooser}       'port' (the user picks the port) or 'cancel'
//   {openError}     {name, message}: the open fails so, as a browser's does
//   {granted}       true: the port was granted on an earlier visit
//   {noSerial}      a browser without Web Serial at all (nor WebUSB, unless
//                   {usb} says a navigator.usb stand-in comes too)
//   {noModemLines}  the port has no DTR and RTS: setting them fails
//   {bluetooth}     the port is a Bluetooth serial adapter's (SPP), without
//                   USB ids
//   {holdStart}     the program's start waits, as on a slow machine, until
//                   the window calls srsdiagStandInStart()
// The window's chooser counts its uses in window.srsdiagStandIn.requests
// and keeps the options of the last in .options;
// window.srsdiagStandIn.plug(false) pulls the adapter out, plug(true) puts
// it back: a browser lists a granted port only while it is plugged in.
// The port tells the bridge its lines as the open leaves them and after each
// change: {lines: {dataTerminalReady, requestToSend}}.
(function standIn(how) {
    const inWorker = typeof WorkerGlobalScope !== 'undefined';
    // The Worker's script, with the stand-in ahead of it. The window tells
    // its Workers when the user has granted the port, as the browser does.
    const workers = [];
    if (!inWorker) {
        const NativeWorker = self.Worker;
        self.Worker = function (url, options) {
            const xhr = new XMLHttpRequest();
            xhr.open('GET', url, false);
            xhr.send();
            const script = `(${standIn})(${JSON.stringify(how)});\n${xhr.responseText}`;
            const worker = new NativeWorker(URL.createObjectURL(new Blob([script], {type: 'text/javascript'})), options);
            workers.push(worker);
            return worker;
        };
    }
    // The runtime waits for one more thing before it starts the program:
    // the window's word, which may come before or after the wasm is ready.
    function holdStart() {
        if (!inWorker) {
            self.srsdiagStandInStart = () => {
                for (const w of workers) w.postMessage({srsdiagStandInStart: true});
            };
            return;
        }
        let go = false, release = null;
        self.addEventListener('message', e => {
            if (!e.data?.srsdiagStandInStart) return;
            go = true;
            release?.();
        });
        self.Module = {preRun: [() => {
            if (go) return;
            addRunDependency('stand-in');
            release = () => removeRunDependency('stand-in');
        }]};
    }
    if (how.holdStart) holdStart();
    // A browser without Web Serial has no WebUSB either (Firefox, Safari),
    // unless the test brings its own navigator.usb.
    if (how.noSerial) {
        const where = (inWorker ? WorkerNavigator : Navigator).prototype;
        delete where.serial;
        if (!how.usb) delete where.usb;
        return;
    }
    const record = (self.srsdiagStandIn = {requests: 0});
    let plugged = true;
    record.plug = on => {
        plugged = on;
        for (const w of workers) w.postMessage({srsdiagStandInPlugged: on});
    };
    const lost = () => new DOMException('The device has been lost.', 'NetworkError');

    class StandInPort extends EventTarget {
        constructor() {
            super();
            this.readable = null;
            this.writable = null;
        }
        getInfo() {
            if (how.bluetooth) return {bluetoothServiceClassId: '00001101-0000-1000-8000-00805f9b34fb'};
            return {usbVendorId: 0x0403, usbProductId: 0x6001};
        }
        async open(options) {
            if (this.readable) throw new DOMException('The port is already open.', 'InvalidStateError');
            if (how.openError) throw new DOMException(how.openError.message, how.openError.name);
            const opening = performance.now();
            const ws = spare && spare.readyState <= WebSocket.OPEN ? spare : connect();
            spare = null;
            connecting = true;
            try {
                await ws.ready;
            } finally {
                connecting = false;
            }
            // What goes to the bridge waits here, in order, and is sent as
            // soon as the page's code lets the event loop run after a write
            // (its pause does at once), or at the close: the WebSocket's
            // send is the stand-in's own cost, not the page's, as a serial
            // driver takes the bytes and sends them on its own.
            const outgoing = (this.outgoing = []);
            let due = false;
            this.send = () => {
                due = false;
                for (const m of outgoing.splice(0)) ws.send(m);
            };
            outgoing.push(JSON.stringify({open: options}));
            // As a serial driver's open does, and a browser's may.
            this.lines = {dataTerminalReady: true, requestToSend: true};
            outgoing.push(JSON.stringify({lines: this.lines}));
            this.ws = ws;
            // For the bridge at the close, on the page's clock: how long the
            // open took, when the page handed each byte over, and when each
            // byte it got came.
            this.opened = [opening, performance.now()];
            const writes = (this.writes = []), reads = (this.reads = []);
            this.readable = new ReadableStream({
                start(controller) {
                    ws.onmessage = e => {
                        const bytes = new Uint8Array(e.data);
                        for (let i = 0; i < bytes.length; ++i) reads.push(performance.now());
                        controller.enqueue(bytes);
                    };
                    // The bridge closes with 4000 when the cable was pulled out.
                    ws.onclose = e => {
                        if (e.code === 4000) controller.error(lost());
                    };
                },
            });
            this.writable = new WritableStream({
                write: chunk => {
                    if (ws.readyState !== WebSocket.OPEN) throw lost();
                    const handed = performance.now();
                    for (let i = 0; i < chunk.length; ++i) writes.push(handed);
                    outgoing.push(chunk.slice());
                    if (!due) {
                        due = true;
                        queueMicrotask(this.send);
                    }
                },
            });
        }
        async setSignals(signals) {
            if (!this.readable) throw new DOMException('The port is closed.', 'InvalidStateError');
            if (how.noModemLines) throw new DOMException('Failed to set control signals.', 'NetworkError');
            // A line the call does not name stays as it is.
            for (const line of ['dataTerminalReady', 'requestToSend'])
                if (signals[line] !== undefined) this.lines[line] = signals[line];
            this.outgoing.push(JSON.stringify({lines: this.lines}));
        }
        async close() {
            if (!this.readable) throw new DOMException('The port is already closed.', 'InvalidStateError');
            this.send();
            if (this.ws.readyState === WebSocket.OPEN)
                this.ws.send(JSON.stringify({writes: this.writes, reads: this.reads, opened: this.opened,
                                             closing: performance.now()}));
            this.ws.close();
            this.readable = this.writable = null;
            // Once the close is done with: a new WebSocket holds the Worker
            // up for a moment.
            setTimeout(prepare, 0);
        }
    }

    // The WebSocket for the port's next opening is connected ahead, once the
    // port is granted and after each close, never while the port is open or
    // opening (the bridge sends the sim's bytes to its newest connection):
    // its handshake is the stand-in's own cost, which a serial port's open
    // does not have, and the benchmark would count it as the page's. One the
    // bridge has closed since (the cable was pulled out) is made anew at the
    // open.
    let spare = null, connecting = false;
    function connect() {
        const ws = new WebSocket(how.ws);
        ws.binaryType = 'arraybuffer';
        ws.ready = new Promise((resolve, reject) => {
            ws.onopen = resolve;
            ws.onerror = () => reject(new DOMException('Failed to open serial port.', 'NetworkError'));
        });
        ws.ready.catch(() => {}); // told at the open that uses it
        return ws;
    }
    function prepare() {
        if (inWorker && how.ws && !spare && !connecting && !port.readable && granted && plugged)
            spare = connect();
    }

    // The window grants the port through the chooser; the Worker finds it
    // among the granted ones.
    const port = new StandInPort();
    let granted = how.granted ?? false;
    if (inWorker)
        self.addEventListener('message', e => {
            if (e.data?.srsdiagStandInGranted) granted = true;
            else if (e.data?.srsdiagStandInPlugged !== undefined) plugged = e.data.srsdiagStandInPlugged;
            else return;
            prepare();
        });
    prepare();
    const serial = {
        async getPorts() {
            return granted && plugged ? [port] : [];
        },
        async requestPort(options) {
            ++record.requests;
            record.options = options;
            if (how.chooser === 'cancel')
                throw new DOMException('No port selected by the user.', 'NotFoundError');
            granted = true;
            for (const w of workers) w.postMessage({srsdiagStandInGranted: true});
            return port;
        },
        addEventListener() {},
        removeEventListener() {},
    };
    const where = inWorker ? WorkerNavigator.prototype : Navigator.prototype;
    Object.defineProperty(where, 'serial', {get: () => serial, configurable: true});
})
