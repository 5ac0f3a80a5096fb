// SPDX-License-Identifier: GPL-3.0-or-later
#include "vcable/model_line.h"

#include <algorithm>

namespace srs::vcable {

ModelLine::ModelLine(CableModel& model, Clock& clock, Adapter* adapter)
    : model_(model), clock_(clock), adapter_(adapter), alive_(model.Plugged()) {}

// Brings the cable up to now, with the bytes that reached it on the way, and
// takes what it put on the line.
void ModelLine::Pump(Time now) {
    while (!crossing_.empty() && crossing_.front().arrives <= now) {
        model_.Receive(crossing_.front().arrives, crossing_.front().byte);
        crossing_.pop_front();
    }
    model_.AdvanceTo(now);
    for (const Output& o : model_.TakeOutput()) {
        if (!alive_) break;
        switch (o.kind) {
        case Output::Kind::Byte:
            if (adapter_ != nullptr)
                adapter_->FromCable(o.due, o.byte);
            else
                rx_.push_back(o);
            break;
        case Output::Kind::Unplug:
            alive_ = false;
            rx_.clear();
            crossing_.clear();
            break;
        case Output::Kind::Replug:
            break;
        }
    }
    if (adapter_ == nullptr || !alive_) return;
    adapter_->AdvanceTo(now);
    for (const std::uint8_t b : adapter_->TakeOutput())
        rx_.push_back({now, Output::Kind::Byte, b});
}

ByteRead ModelLine::ReadByte(std::uint32_t timeoutMs) {
    const Time start = clock_.Now();
    const Time deadline = start + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const Time now = clock_.Now();
        Pump(now);
        if (!alive_) break;
        if (!rx_.empty()) { // all of it due by now
            const Output o = rx_.front();
            // A byte that came only as the time-out ran out is left for the
            // next read.
            if (o.due > start && o.due >= deadline) break;
            rx_.pop_front();
            return {o.byte, false};
        }
        if (now >= deadline) break;
        // Nothing on the line: the cable's next move may put something there.
        Time next = deadline;
        if (const auto wake = model_.NextWake()) next = std::min(next, *wake);
        if (!crossing_.empty()) next = std::min(next, crossing_.front().arrives);
        if (adapter_ != nullptr)
            if (const auto held = adapter_->NextWake()) next = std::min(next, *held);
        clock_.SleepUntil(next);
    }
    return {0, true};
}

bool ModelLine::WriteByte(std::uint8_t b) {
    const Time now = clock_.Now();
    Pump(now);
    if (!alive_) return false;
    if (model_.scenario().echo)
        crossing_.push_back({now + EchoDelay, b});
    else
        model_.Receive(now, b);
    if (adapter_ != nullptr) adapter_->FromProgram(now, b);
    Pump(now);
    return true;
}

void ModelLine::Purge() {
    const Time now = clock_.Now();
    Pump(now);
    if (!alive_) return;
    rx_.clear();
    model_.Purge(now);
    Pump(now);
}

InputWaiting ModelLine::BytesWaiting() {
    Pump(clock_.Now());
    if (!alive_) return {0, true};
    return {static_cast<std::uint32_t>(rx_.size()), false};
}

} // namespace srs::vcable
