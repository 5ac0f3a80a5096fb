// SPDX-License-Identifier: GPL-3.0-or-later
// A USB serial adapter reached through WebUSB, where the browser's Web
// Serial does not drive its chip (Chrome on Android), as a port that the
// Worker (worker.js) uses just as a Web Serial one: open, setSignals,
// readable, writable, close, getInfo. Each chip family's driver (usb_*.js)
// knows its own requests; this holds what they share: the interface, the
// endpoints, the bulk transfers, an unplug.
//
// A driver: {name, interfaces(configuration) -> {data, control} or null,
//            async setUp(link), async lines(link, dtr, rts),
//            received(link, DataView) -> Uint8Array (optional; the bytes as
//            they came otherwise), async release(link) (optional)}
// A link: {device, data, control (interface numbers), packetSize, readSize
//          (what a read asks for, a packet unless the driver says), chip
//          (what the driver found out), timings: [[request, ms]], errors}
// No destructuring here: emscripten 3.1.6's minifier breaks it.
'use strict';

var srsdiagUsb = {drivers: {}};

// A refused request, for the reason the user reads in the detail of the
// open's message.
srsdiagUsb.refused = (driver, what, status) =>
    new DOMException(`The ${driver} adapter refused its set-up (${what}: ${status}).`, 'NetworkError');

// One control request: out with data (or none), or in with the length it
// must bring. Every refusal throws, naming the request; the time each took
// is kept, for the support log and the benchmark.
srsdiagUsb.request = async (link, driver, what, setup, dataOrLength) => {
    const start = performance.now();
    let result;
    try {
        result = typeof dataOrLength === 'number' ? await link.device.controlTransferIn(setup, dataOrLength)
                                                  : await link.device.controlTransferOut(setup, dataOrLength);
    } catch (e) {
        throw srsdiagUsb.refused(driver, what, e && e.name ? e.name : String(e));
    }
    link.timings.push([what, performance.now() - start]);
    if (result.status !== 'ok') throw srsdiagUsb.refused(driver, what, result.status);
    if (typeof dataOrLength === 'number') {
        const got = result.data ? result.data.byteLength : 0;
        if (got < dataOrLength) throw srsdiagUsb.refused(driver, what, `${got} of ${dataOrLength} bytes`);
        return result.data;
    }
    return result;
};

// A vendor request to the device, as most of the chips take them.
srsdiagUsb.vendorOut = (link, driver, what, request, value, index) =>
    srsdiagUsb.request(link, driver, what, {requestType: 'vendor', recipient: 'device', request, value, index});
srsdiagUsb.vendorIn = (link, driver, what, request, value, index, length) =>
    srsdiagUsb.request(link, driver, what, {requestType: 'vendor', recipient: 'device', request, value, index},
                       length);

// 9600 baud 8N1 as the 7 bytes of a CDC line coding: the rate, one stop
// bit, no parity, 8 data bits.
srsdiagUsb.lineCoding = baud => Uint8Array.of(baud & 0xff, (baud >> 8) & 0xff, (baud >> 16) & 0xff,
                                              (baud >>> 24) & 0xff, 0, 0, 8);

// The first interface with a bulk endpoint each way: where the vendor
// chips carry their data.
srsdiagUsb.bulkInterface = configuration => {
    for (const i of configuration.interfaces) {
        const eps = i.alternate.endpoints;
        if (eps.some(e => e.type === 'bulk' && e.direction === 'in') &&
            eps.some(e => e.type === 'bulk' && e.direction === 'out'))
            return {data: i.interfaceNumber, control: i.interfaceNumber};
    }
    return null;
};

// Whether a device carries a CDC-ACM serial port: its data interface and
// its control interface.
srsdiagUsb.acmInterfaces = configuration => {
    if (!configuration) return null;
    const control = configuration.interfaces.find(i => i.alternate.interfaceClass === 2 &&
                                                       i.alternate.interfaceSubclass === 2);
    const data = configuration.interfaces.find(i => i.alternate.interfaceClass === 10 &&
                                                    i.alternate.endpoints.some(e => e.type === 'bulk'));
    return control && data ? {data: data.interfaceNumber, control: control.interfaceNumber} : null;
};

// bcdDevice and bcdUSB, as the descriptors hold them: WebUSB gives their digits.
srsdiagUsb.bcdDevice = d => (d.deviceVersionMajor << 8) | (d.deviceVersionMinor << 4) | d.deviceVersionSubminor;
srsdiagUsb.bcdUsb = d => (d.usbVersionMajor << 8) | (d.usbVersionMinor << 4) | d.usbVersionSubminor;

const srsdiagUsbLost = () => new DOMException('The device has been lost.', 'NetworkError');

// The port over one granted device and the driver its chip takes.
srsdiagUsb.port = (device, driver) => {
    const port = {device, driver, readable: null, writable: null, link: null};
    let reading = false;
    let fail = null; // ends the readable stream with an error

    port.getInfo = () => ({usbVendorId: device.vendorId, usbProductId: device.productId});

    // A transfer that fails, or a device that is gone, loses the line.
    port.lost = () => {
        reading = false;
        if (fail) fail(srsdiagUsbLost());
        fail = null;
    };

    async function claim() {
        if (!device.opened) await device.open();
        if (device.configuration === null) await device.selectConfiguration(1);
        const found = driver.interfaces(device.configuration);
        if (!found) throw new DOMException(`The ${driver.name} adapter has no serial interface.`, 'NetworkError');
        const numbers = found.control === found.data ? [found.data] : [found.data, found.control];
        for (const n of numbers) await device.claimInterface(n);
        const iface = device.configuration.interfaces.find(i => i.interfaceNumber === found.data);
        const eps = iface.alternate.endpoints;
        const epIn = eps.find(e => e.type === 'bulk' && e.direction === 'in');
        const epOut = eps.find(e => e.type === 'bulk' && e.direction === 'out');
        if (!epIn || !epOut)
            throw new DOMException(`The ${driver.name} adapter lacks a bulk endpoint.`, 'NetworkError');
        return {device, data: found.data, control: found.control, claimed: numbers, epIn: epIn.endpointNumber,
                epOut: epOut.endpointNumber, packetSize: epIn.packetSize || 64, chip: {}, timings: [], errors: 0};
    }

    async function pump(link, controller) {
        while (reading) {
            let r;
            try {
                r = await device.transferIn(link.epIn, link.readSize || link.packetSize);
            } catch (e) {
                if (reading) port.lost();
                return;
            }
            if (!reading) return;
            if (r.status === 'stall') {
                try {
                    await device.clearHalt('in', link.epIn);
                    continue;
                } catch (e) {
                    port.lost();
                    return;
                }
            }
            if (r.status !== 'ok' || !r.data) {
                // babble: more than a packet came, which no chip sends
                port.lost();
                return;
            }
            const bytes = driver.received ? driver.received(link, r.data)
                                          : new Uint8Array(r.data.buffer, r.data.byteOffset, r.data.byteLength);
            if (bytes === null) {
                port.lost(); // a packet the chip would not send
                return;
            }
            if (bytes.length > 0) controller.enqueue(bytes);
        }
    }

    // Only 9600 baud 8N1 without flow control is ever asked for.
    port.open = async options => {
        if (port.readable) throw new DOMException('The port is already open.', 'InvalidStateError');
        if (options.baudRate !== 9600) throw new DOMException('Only 9600 baud is supported.', 'NotSupportedError');
        let link;
        try {
            link = await claim();
            await driver.setUp(link);
        } catch (e) {
            await device.close().catch(() => {});
            throw e;
        }
        port.link = link;
        reading = true;
        port.readable = new ReadableStream({
            start(controller) {
                fail = e => controller.error(e);
                pump(link, controller);
            },
            cancel() {
                reading = false;
            },
        });
        port.writable = new WritableStream({
            async write(chunk) {
                if (!reading) throw srsdiagUsbLost();
                let r;
                try {
                    r = await device.transferOut(link.epOut, chunk);
                } catch (e) {
                    port.lost();
                    throw srsdiagUsbLost();
                }
                if (r.status !== 'ok') {
                    port.lost();
                    throw srsdiagUsbLost();
                }
            },
        });
    };

    port.setSignals = async signals => {
        if (!port.link) throw new DOMException('The port is closed.', 'InvalidStateError');
        await driver.lines(port.link, Boolean(signals.dataTerminalReady), Boolean(signals.requestToSend));
    };

    // Lets the device go; a pending read ends with it.
    port.close = async () => {
        const link = port.link;
        if (!link) throw new DOMException('The port is already closed.', 'InvalidStateError');
        reading = false;
        fail = null;
        port.link = port.readable = port.writable = null;
        port.timings = link.timings; // the last opening's requests, as long as the port lasts
        if (driver.release) await driver.release(link).catch(() => {});
        for (const n of link.claimed) await device.releaseInterface(n).catch(() => {});
        await device.close().catch(() => {});
    };
    return port;
};

// The granted devices a driver is named for, as ports, each kept for as
// long as its device is: the Worker finds them among its ports by index.
// family(device) gives the driver's name, or '' where none knows the chip.
srsdiagUsb.ports = new Map();
srsdiagUsb.portOf = (device, family) => {
    const driver = srsdiagUsb.drivers[family];
    if (!driver) return null;
    let port = srsdiagUsb.ports.get(device);
    if (!port || port.driver !== driver) {
        port = srsdiagUsb.port(device, driver);
        srsdiagUsb.ports.set(device, port);
    }
    return port;
};
if (typeof navigator !== 'undefined' && navigator.usb && navigator.usb.addEventListener)
    navigator.usb.addEventListener('disconnect', e => {
        const port = srsdiagUsb.ports.get(e.device);
        if (port) port.lost();
        srsdiagUsb.ports.delete(e.device);
    });
