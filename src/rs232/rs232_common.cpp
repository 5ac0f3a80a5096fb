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

const char* LowLatencyName(LowLatency l) {
    switch (l) {
    case LowLatency::Granted:
        return "granted";
    case LowLatency::Refused:
        return "refused";
    case LowLatency::NotAsked:
        break;
    }
    return "not asked";
}

std::string LowLatencyNote(LowLatency state, std::optional<int> latencyMs) {
    const std::string timer =
        latencyMs ? ", latency timer " + std::to_string(*latencyMs) + " ms" : std::string();
    if (state == LowLatency::Granted) return "Port: low latency granted" + timer;
    if (state == LowLatency::Refused && latencyMs)
        return "Port: low latency refused by the driver" + timer;
    return {};
}

LowLatencyPlan PlanLowLatency(std::optional<int> flagsRead) {
    // Refused, or on already: nothing to ask for, and so nothing to undo.
    if (!flagsRead || (*flagsRead & LowLatencyFlag) != 0) return {};
    return {true, *flagsRead | LowLatencyFlag};
}

LowLatencyResult LowLatencyOutcome(std::optional<int> flagsRead, bool written,
                                   std::optional<int> flagsAfter) {
    if (!flagsRead) return {LowLatency::Refused, false};
    if ((*flagsRead & LowLatencyFlag) != 0) return {LowLatency::Granted, false};
    // A driver may take the write and keep nothing of it.
    if (!written || !flagsAfter || (*flagsAfter & LowLatencyFlag) == 0)
        return {LowLatency::Refused, false};
    return {LowLatency::Granted, true};
}

int FlagsToRestore(int flagsNow) {
    return flagsNow & ~LowLatencyFlag;
}

ComPort::ComPort() noexcept = default;

ComPort::ComPort(ComPort&& other) noexcept
    : handle_(std::exchange(other.handle_, InvalidHandle)), saved_(std::move(other.saved_)),
      lowLatency_(std::exchange(other.lowLatency_, LowLatency::NotAsked)),
      latencyMs_(std::exchange(other.latencyMs_, std::nullopt)) {}

ComPort& ComPort::operator=(ComPort&& other) noexcept {
    if (this != &other) {
        CloseComPort(*this);
        handle_ = std::exchange(other.handle_, InvalidHandle);
        saved_ = std::move(other.saved_);
        lowLatency_ = std::exchange(other.lowLatency_, LowLatency::NotAsked);
        latencyMs_ = std::exchange(other.latencyMs_, std::nullopt);
    }
    return *this;
}

ComPort::~ComPort() {
    CloseComPort(*this);
}

} // namespace rs232
