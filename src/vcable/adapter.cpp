// SPDX-License-Identifier: GPL-3.0-or-later
#include "vcable/adapter.h"

#include <algorithm>

namespace srs::vcable {

bool ParseLatency(const std::string& text, std::chrono::milliseconds& latency) {
    if (text == "off")
        latency = std::chrono::milliseconds(0);
    else if (text == "1" || text == "16")
        latency = std::chrono::milliseconds(std::stoi(text));
    else
        return false;
    return true;
}

Adapter::Adapter(AdapterOptions options, Time start) : options_(options), lastPacket_(start) {}

void Adapter::Restart(Time t) {
    held_.clear();
    lastPacket_ = t;
}

void Adapter::FromCable(Time t, std::uint8_t byte) {
    AdvanceTo(t);
    Arrive(t, byte);
}

void Adapter::FromProgram(Time t, std::uint8_t byte) {
    AdvanceTo(t);
    if (options_.echo) Arrive(t, byte);
}

void Adapter::Send(Time t) {
    out_.insert(out_.end(), held_.begin(), held_.end());
    held_.clear();
    lastPacket_ = t;
}

void Adapter::Arrive(Time t, std::uint8_t byte) {
    if (options_.latency.count() == 0) {
        out_.push_back(byte);
        return;
    }
    held_.push_back(byte);
    if (held_.size() >= PacketBytes) Send(t);
}

void Adapter::AdvanceTo(Time t) {
    const Time period = options_.latency;
    if (period.count() == 0 || t - lastPacket_ < period) return;
    // Only the first period that ended carries what is held; the rest sent
    // status bytes alone.
    const auto periods = (t - lastPacket_) / period;
    Send(lastPacket_ + period);
    lastPacket_ += (periods - 1) * period;
}

std::optional<Time> Adapter::NextWake() const {
    if (held_.empty()) return std::nullopt;
    return lastPacket_ + options_.latency;
}

Bytes Adapter::TakeOutput() {
    Bytes out;
    out.swap(out_);
    return out;
}

} // namespace srs::vcable
