// SPDX-License-Identifier: GPL-3.0-or-later
// The serial routines in a browser, which has no serial devices: a page
// reaches its cable only through Web Serial (web/serial_line.h). Every
// open fails as for a missing device, so no routine ever gets a port to
// work on.
#include <cerrno>

#include "rs232/rs232.h"

namespace rs232 {

std::string DevicePathOf(const std::string& name) {
    return name;
}

OpenResult OpenComDevice(const std::string& name) {
    OpenResult r;
    r.error.device = name;
    r.error.path = name;
    r.error.code = ENOENT;
    r.error.reason = "A browser reaches serial ports only through Web Serial.";
    r.error.kind = OpenFailure::Missing;
    return r;
}

void CloseComPort(ComPort&) {}

bool SetupComPort(Handle, std::uint32_t, std::uint32_t) {
    return false;
}

bool PurgeComPort(Handle) {
    return false;
}

bool SetComSpeed(Handle, std::uint16_t) {
    return false;
}

bool SetComParity(Handle, std::uint8_t) {
    return false;
}

ByteRead ReadComByte(Handle, std::uint32_t) {
    return {0, true};
}

bool WriteComByte(Handle, std::uint8_t) {
    return false;
}

void PrimeComPort(const std::string&) {}

} // namespace rs232
