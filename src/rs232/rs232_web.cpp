// SPDX-License-Identifier: GPL-3.0-or-later
// The serial routines in a browser: the ports are the ones the user granted
// the page through Web Serial, or through WebUSB where the page's own
// drivers take the adapter's chip (web/usb_*.js), and the page's Worker
// (worker.js) holds the open one, where the window's own work cannot delay
// a byte. A port has no path there; it is named by its adapter's USB ids,
// the one thing about it that lasts from one visit of the page to the next.
#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <sstream>

#include "base/i18n.h"
#include "rs232/ports.h"
#include "rs232/rs232.h"
#include "rs232/usb_chips.h"
#include "rs232/web_serial.h"

namespace {

// The bodies are in worker.js, with the line's state. A text answer is
// fetched in two steps: the call gives its length, srsdiag_serial_text
// copies it.
EM_ASYNC_JS(int, srsdiag_serial_ports, (), { return await srsdiagPorts(); });
EM_ASYNC_JS(int, srsdiag_serial_open, (int index, const char* family),
            { return await srsdiagOpen(index, UTF8ToString(family)); });
EM_JS(void, srsdiag_serial_text, (char* out, int size), { srsdiagText(out, size); });
EM_ASYNC_JS(void, srsdiag_serial_close, (), { await srsdiagClose(); });
EM_JS(int, srsdiag_serial_take, (), { return srsdiagTake(); });
EM_ASYNC_JS(int, srsdiag_serial_wait, (double deadline), { return await srsdiagWait(deadline); });
EM_JS(int, srsdiag_serial_write, (int byte), { return srsdiagWrite(byte); });
EM_JS(void, srsdiag_serial_purge, (), { srsdiagPurge(); });
EM_JS(int, srsdiag_serial_waiting, (), { return srsdiagWaiting(); });
EM_JS(int, srsdiag_serial_exists, (), { return srsdiagWays.serial || srsdiagWays.usb ? 1 : 0; });

std::string TextOfLength(int size) {
    std::string text(static_cast<std::size_t>(size), '\0');
    // The terminating NUL goes to the string's own.
    srsdiag_serial_text(text.data(), size + 1);
    return text;
}

// Why a port the controller asks for is not among the granted ones: the
// browser has no Web Serial; an adapter the user chose is unplugged (a
// granted port is listed only while it is there) or held elsewhere; or the
// name is none the browser could have granted (COM1, before any choice).
std::string MissingPortReason(const std::string& name, bool webSerial) {
    using srs::tr;
    if (!webSerial) return tr(rs232::NoWebSerialText);
    const std::string usb = "USB serial ";
    if (name.rfind(usb, 0) == 0 && name.size() >= usb.size() + 9) {
        const std::string ids = name.substr(usb.size(), 9);
        // TRANSLATORS: The page: the reason in the detail of "Can`t open COM1 port !" when the
        // adapter the user chose is not there. %s is its USB ids (0403:6001).
        return srs::Format(tr("The adapter chosen for this page (USB %s) is not plugged in, or "
                              "another browser tab is using it. Plug it in or close that tab, "
                              "then try again: it need not be chosen again."),
                           ids.c_str());
    }
    if (name.rfind("Bluetooth serial", 0) == 0)
        // TRANSLATORS: The page: the reason in the detail of "Can`t open COM1 port !" when the
        // Bluetooth serial adapter the user chose is not there.
        return tr("The Bluetooth adapter chosen for this page is not in reach or is switched off, "
                  "or another browser tab is using it. Switch it on or close that tab, then try "
                  "again: it need not be chosen again.");
    if (name.rfind("Serial port", 0) == 0)
        // TRANSLATORS: The page: the reason in the detail of "Can`t open COM1 port !" when the
        // serial port the user chose (one without USB ids) is not there.
        return tr("The serial port chosen for this page is not there, or another browser tab is "
                  "using it. Plug its adapter in or close that tab, then try again: it need not "
                  "be chosen again.");
    // TRANSLATORS: The page: the reason in the detail of "Can`t open COM1 port !" before the user
    // chose a port in the browser's own list of serial ports.
    return tr("This page may use only a port chosen in the browser's own dialog.");
}

} // namespace

namespace rs232 {

std::string DevicePathOf(const std::string& name) {
    return name;
}

namespace {

// One line of the Worker's list (srsdiagPorts): how the port is reached,
// then its ids, release and CDC-ACM interface, '-' where unknown.
struct GrantedPort {
    std::string way; // "serial", "bluetooth", "usb"
    UsbIds ids;
    std::string serial;
};

GrantedPort ParseGranted(const std::string& line) {
    std::istringstream in(line);
    std::string vid, pid, bcd, acm;
    GrantedPort g;
    in >> g.way >> vid >> pid >> bcd >> acm >> g.serial;
    g.ids.vid = ParseHex16(vid);
    g.ids.pid = ParseHex16(pid);
    g.ids.bcdDevice = ParseHex16(bcd);
    if (acm == "1") {
        g.ids.interfaceClass = 0x02;
        g.ids.interfaceSubClass = 0x02;
    }
    return g;
}

std::vector<GrantedPort> Granted() {
    std::istringstream lines(TextOfLength(srsdiag_serial_ports()));
    std::vector<GrantedPort> granted;
    for (std::string line; std::getline(lines, line);)
        granted.push_back(ParseGranted(line));
    return granted;
}

} // namespace

// "USB serial 0403:6001" for an adapter with those vendor and product ids,
// "(2)" added for a second one alike, whichever way the browser reaches
// it; "Bluetooth serial port" for a Bluetooth one, "Serial port" for one
// without ids. The ids and the release name the chip, as far as they can.
std::vector<SerialPortInfo> ListSerialPorts(const std::string&, const std::string&) {
    const std::string usb = "USB serial ";
    std::vector<SerialPortInfo> ports;
    std::map<std::string, int> alike;
    for (const GrantedPort& g : Granted()) {
        char ids[10] = "";
        if (g.ids.vid && g.ids.pid)
            std::snprintf(ids, sizeof ids, "%04x:%04x", *g.ids.vid, *g.ids.pid);
        const std::string base = ids[0] != '\0'         ? usb + ids
                                 : g.way == "bluetooth" ? "Bluetooth serial port"
                                                        : "Serial port";
        const int n = ++alike[base];
        SerialPortInfo p;
        p.value = n == 1 ? base : base + " (" + std::to_string(n) + ")";
        p.device = p.name = p.value;
        p.usb = ids[0] != '\0';
        UsbIds usable = g.ids;
        usable.vid = UsableVendorId(g.ids.vid);
        usable.pid = UsableProductId(usable.vid, g.ids.pid);
        p.adapter = AdapterOf(usable);
        // What drives it, for the support log: the browser, or one of the
        // page's own drivers ("WebUSB ftdi").
        const std::string family(FamilyKey(p.adapter.chip.family));
        p.adapter.driver = g.way != "usb"   ? "Web Serial"
                           : family.empty() ? "WebUSB"
                                            : "WebUSB " + family;
        p.adapter.serial = g.serial;
        // The page's FTDI driver sets the chip's latency timer so.
        if (g.way == "usb" && p.adapter.chip.family == ChipFamily::Ftdi) p.adapter.latencyMs = 1;
        ports.push_back(p);
    }
    return ports;
}

OpenResult OpenComDevice(const std::string& name) {
    OpenResult r;
    r.error.device = r.error.path = name;
    const auto ports = ListSerialPorts();
    int index = -1;
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (ports[i].value == name) index = static_cast<int>(i);
    if (index < 0) {
        r.error.code = ENOENT;
        r.error.reason = MissingPortReason(name, srsdiag_serial_exists() != 0);
        r.error.kind = OpenFailure::Missing;
        return r;
    }
    // A WebUSB device needs the driver of its chip's family; Web Serial
    // drives its ports itself.
    const std::string family(FamilyKey(ports[static_cast<std::size_t>(index)].adapter.chip.family));
    const std::string reason = TextOfLength(srsdiag_serial_open(index, family.c_str()));
    if (!reason.empty()) {
        r.error.code = EIO;
        r.error.reason = reason;
        r.error.kind =
            reason.rfind("NotFoundError", 0) == 0 ? OpenFailure::Missing : OpenFailure::Other;
        return r;
    }
    r.port.handle_ = index; // one port is open at a time
    return r;
}

// Sends what was written, then lets the port go, and returns once it is
// closed, so that the next exchange can open it.
void CloseComPort(ComPort& port) {
    if (!port.IsOpen()) return;
    srsdiag_serial_close();
    port.handle_ = InvalidHandle;
}

// The port runs at 9600 baud 8N1 from its open on: only that is accepted.
bool SetupComPort(Handle h, std::uint32_t, std::uint32_t) {
    return h != InvalidHandle;
}

bool SetComSpeed(Handle h, std::uint16_t baud) {
    return h != InvalidHandle && baud == 9600;
}

bool SetComParity(Handle h, std::uint8_t parity) {
    return h != InvalidHandle && parity == 0;
}

// Drops every byte received up to now.
bool PurgeComPort(Handle h) {
    if (h == InvalidHandle) return false;
    srsdiag_serial_purge();
    return true;
}

// A byte already received comes at once; otherwise the read waits for the
// next one, and fails when the time-out has passed first or the port is gone.
ByteRead ReadComByte(Handle h, std::uint32_t timeoutMs) {
    if (h == InvalidHandle) return {0, true};
    const double start = emscripten_get_now();
    int b = srsdiag_serial_take();
    if (b < 0) b = srsdiag_serial_wait(start + timeoutMs);
    // As on a serial port: a byte that came only as the time-out ran out
    // counts as none.
    if (b < 0 || emscripten_get_now() - start >= timeoutMs) return {0, true};
    return {static_cast<std::uint8_t>(b), false};
}

// What the Worker received from the port and holds, not yet read.
InputWaiting ComInputWaiting(Handle h) {
    if (h == InvalidHandle) return {0, true};
    return {static_cast<std::uint32_t>(srsdiag_serial_waiting()), false};
}

// Hands the byte to the port, which sends it in the pause that follows;
// fails only once the port is known gone.
bool WriteComByte(Handle h, std::uint8_t b) {
    return h != InvalidHandle && srsdiag_serial_write(b) != 0;
}

// A browser opens a port only for an exchange.
void PrimeComPort(const std::string&) {}

} // namespace rs232
