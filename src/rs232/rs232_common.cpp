// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the serial line that are the same on every platform.
#include "rs232/rs232.h"

#include <utility>

#include "rs232/ports.h"
#include "rs232/saved_settings.h"

namespace rs232 {

std::string DeviceLabel(const std::string& name) {
    const std::string path = DevicePathOf(name);
    // One name where the path is only another spelling of it (COM7, \\.\COM7).
    const int n = ComNumberOf(name);
    if (name == path || (n > 0 && n == ComNumberOf(path))) return path;
    return name + " (" + path + ")";
}

ComPort::ComPort() noexcept = default;

ComPort::ComPort(ComPort&& other) noexcept
    : handle_(std::exchange(other.handle_, InvalidHandle)), saved_(std::move(other.saved_)) {}

ComPort& ComPort::operator=(ComPort&& other) noexcept {
    if (this != &other) {
        CloseComPort(*this);
        handle_ = std::exchange(other.handle_, InvalidHandle);
        saved_ = std::move(other.saved_);
    }
    return *this;
}

ComPort::~ComPort() {
    CloseComPort(*this);
}

} // namespace rs232
