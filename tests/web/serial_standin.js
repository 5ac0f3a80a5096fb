// SPDX-License-Identifier: GPL-3.0-or-later
// A navigator.serial for the tests, put into the page before its own script
// runs. Its one port carries the bytes over a WebSocket to the bridge
// (sim_bridge.mjs), which passes them to srsdiag-sim's pseudo-terminal and
// back. How it behaves comes from the test, as the argument `how`:
//   {ws}            the bridge's address
//   {chooser}       'port' (the user picks the port) or 'cancel'
//   {openError}     {name, message}: the open fails so, as a browser's does
//   {noSerial}      a browser without Web Serial at all
// It records what the page asked of it in window.srsdiagStandIn.
(how => {
    const record = (window.srsdiagStandIn = {opens: [], signals: [], requests: 0});
    if (how.noSerial) {
        delete Navigator.prototype.serial;
        return;
    }
    const lost = () => new DOMException('The device has been lost.', 'NetworkError');

    class StandInPort extends EventTarget {
        constructor() {
            super();
            this.readable = null;
            this.writable = null;
        }
        getInfo() {
            return {usbVendorId: 0x0403, usbProductId: 0x6001};
        }
        async open(options) {
            record.opens.push(options);
            if (this.readable) throw new DOMException('The port is already open.', 'InvalidStateError');
            if (how.openError) throw new DOMException(how.openError.message, how.openError.name);
            const ws = new WebSocket(how.ws);
            ws.binaryType = 'arraybuffer';
            await new Promise((resolve, reject) => {
                ws.onopen = resolve;
                ws.onerror = () => reject(new DOMException('Failed to open serial port.', 'NetworkError'));
            });
            this.ws = ws;
            this.readable = new ReadableStream({
                start(controller) {
                    ws.onmessage = e => controller.enqueue(new Uint8Array(e.data));
                    // The bridge closes with 4000 when the cable was pulled out.
                    ws.onclose = e => {
                        if (e.code === 4000) controller.error(lost());
                    };
                },
                cancel() {},
            });
            this.writable = new WritableStream({
                write(chunk) {
                    if (ws.readyState !== WebSocket.OPEN) throw lost();
                    ws.send(chunk);
                },
            });
        }
        async setSignals(signals) {
            if (!this.readable) throw new DOMException('The port is closed.', 'InvalidStateError');
            record.signals.push(signals);
        }
        async close() {
            if (!this.readable) throw new DOMException('The port is already closed.', 'InvalidStateError');
            this.ws.close();
            this.readable = this.writable = null;
        }
    }

    const port = new StandInPort();
    let granted = false;
    const serial = {
        async getPorts() {
            return granted ? [port] : [];
        },
        async requestPort() {
            ++record.requests;
            if (how.chooser === 'cancel')
                throw new DOMException('No port selected by the user.', 'NotFoundError');
            granted = true;
            return port;
        },
        addEventListener() {},
        removeEventListener() {},
    };
    Object.defineProperty(Navigator.prototype, 'serial', {get: () => serial, configurable: true});
})
