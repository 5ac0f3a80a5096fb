// SPDX-License-Identifier: GPL-3.0-or-later
// The serial ports that exist now, under the names users recognise: on Linux
// the /dev/serial/by-id name with its device, on Windows the Device
// Manager's friendly name. One file per system (ports_linux.cpp,
// ports_win32.cpp); the pure helpers they share are in ports_common.cpp, so
// that every system's naming rules can be tested on any other.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rs232/usb_chips.h"

namespace rs232 {

// What is known of the USB adapter behind a port; each field may be
// unknown (nothing, "", Unknown), and for a port of the machine all are.
struct AdapterInfo {
    UsbIds ids;                   // as read, absurd values left out
    UsbChip chip;                 // from ids
    std::string serial;           // the adapter's serial number
    std::string product;          // the adapter's own product string: "FT232R USB UART"
    std::string driver;           // Linux: "ftdi_sio", "ch341"...; Windows: "FTDIBUS", "usbser"...
    std::optional<int> latencyMs; // the FTDI latency timer, where the system tells it
};

struct SerialPortInfo {
    std::string value;    // what a user names it by: /dev/ttyUSB0, COM7
    std::string device;   // what to open: /dev/ttyUSB0, \\.\COM7
    std::string name;     // short: ttyUSB0, COM7
    std::string friendly; // "FTDI FT232R USB UART (ttyUSB0)", "USB Serial Port (COM7)"
    std::string byId;     // Linux: the stable /dev/serial/by-id link, when there is one
    bool usb = false;     // a USB serial adapter, rather than a port of the machine
    AdapterInfo adapter;
};

// How menus, About, the report and the support log name a port: its chip
// and short name, "FTDI FT232R, ttyUSB0", when the chip is known; otherwise
// the friendly name, or the value when there is none. Only a label: the
// value saved for a port stays p.value.
std::string AdapterLabel(const SerialPortInfo& p);

// AdapterLabel of the listed port that value names (SamePort), when its
// chip is known; "" otherwise, so that callers keep their own name for it.
std::string AdapterLabelFor(std::string_view value, const std::vector<SerialPortInfo>& ports);

// Everything known of a port's adapter on one line, for the support log (in
// English, like the rest of it): "FTDI FT232R, ttyUSB0: USB 0403:6001,
// release 0600, serial A50285BI, driver ftdi_sio, latency timer 16 ms",
// each field that is not known said to be unknown. "" for a port that is no
// USB adapter.
std::string AdapterFacts(const SerialPortInfo& p);

// The port's adapter from its USB ids: the usable ids kept (UsableVendorId,
// UsableProductId, a release of 0000 or ffff dropped), the chip identified.
AdapterInfo AdapterOf(const UsbIds& ids);

// Every serial port present, sorted by name (COM2 before COM10). On Linux:
// the devices behind /dev/serial/by-id, ttyUSB* and ttyACM* without such a
// link, and ttyS* with a real UART behind them (a port the kernel merely
// reserves is left out, and so is one this user may not open). devRoot
// stands in for /dev in tests; Windows ignores it.
// sysRoot stands in for /sys, where Linux finds each USB port's adapter.
std::vector<SerialPortInfo> ListSerialPorts(const std::string& devRoot = "/dev",
                                            const std::string& sysRoot = "/sys");

// The value COM1 has on this system when nothing names another device:
// /dev/ttyS0 on Linux, COM1 on Windows.
std::string Com1Value();

// n for "COMn" or "\\.\COMn" in any case (n from 1), 0 for anything else.
int ComNumberOf(std::string_view name);

// Whether two port values name the same port: equal, the same COMn in any of
// its spellings, or COMn and the device it stands for (/dev/ttyS(n-1) on
// Linux).
bool SamePort(std::string_view a, std::string_view b);

// The product named by a /dev/serial/by-id link, without the bus, the serial
// number and the interface: "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"
// gives "FTDI FT232R USB UART". "" when nothing readable is left.
std::string ByIdProduct(std::string_view linkName);

// "text (name)", unless the text already ends with "(name)"; the name alone
// when there is no text.
std::string WithPortName(std::string_view text, std::string_view name);

// Whether a Windows device is a USB adapter, from its enumerator ("USB",
// "FTDIBUS") and its hardware ids ("USB\VID_0403&PID_6001", ...).
bool IsUsbHardware(std::string_view enumerator, const std::vector<std::string>& hardwareIds);

// The USB ids in a Windows device's hardware or compatible ids:
// "USB\VID_0403&PID_6001&REV_0600", "FTDIBUS\COMPORT&VID_0403&PID_6001",
// "USB\Class_02&SubClass_02". Ids and release from the first id that names
// both ids; what no id gives, or gives absurdly, stays unknown.
UsbIds UsbIdsOfHardwareIds(const std::vector<std::string>& ids);

// The serial number in a USB device's instance id,
// "USB\VID_0403&PID_6001\A50285BI"; "" when Windows made the last part up
// ("6&2a3b4c5d&0&1"), or for any other kind of id.
std::string SerialOfInstanceId(std::string_view instanceId);

// Name order a user expects: runs of digits compare as numbers, so ttyUSB2
// comes before ttyUSB10 and COM9 before COM10.
bool NaturalLess(std::string_view a, std::string_view b);

} // namespace rs232
