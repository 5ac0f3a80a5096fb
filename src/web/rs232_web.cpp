// SPDX-License-Identifier: GPL-3.0-or-later
// The serial routines in a browser, which has no serial devices: a page
// reaches its cable only through Web Serial (web/serial_line.h). Every
// open fails as for a missing device, and there is no handle for the other
// routines to work on.
#include <cerrno>

#include "rs232/rs232.h"

namespace rs232 {

namespace {
std::string lastOpenPath;
} // namespace

std::string ComDevicePath(int port) {
    return port >= 1 && port <= 4 ? "COM" + std::to_string(port) : std::string();
}

std::string DevicePathOf(const std::string& name) {
    return name;
}

Handle OpenComDevice(const std::string& device) {
    lastOpenPath = device;
    return InvalidHandle;
}

Handle OpenComPort(int port) {
    return OpenComDevice(ComDevicePath(port));
}

int LastOpenError() {
    return ENOENT;
}

const std::string& LastOpenPath() {
    return lastOpenPath;
}

std::string LastOpenReason() {
    return "A browser reaches serial ports only through Web Serial.";
}

OpenFailure LastOpenFailure() {
    return OpenFailure::Missing;
}

void CloseComPort(Handle) {}

bool SetupComPort(Handle, std::uint32_t, std::uint32_t) {
    return false;
}

bool PurgeComPort(Handle) {
    return false;
}

void SetComSpeed(Handle, std::uint16_t) {}

void SetComParity(Handle, std::uint8_t) {}

std::uint8_t ReadComByte(Handle, std::uint32_t) {
    ComError = 1;
    return 0;
}

void WriteComByte(Handle, std::uint8_t) {
    ComError = 1;
}

void PrimeComPort(const std::string&) {}

} // namespace rs232
