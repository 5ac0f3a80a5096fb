// SPDX-License-Identifier: GPL-3.0-or-later
// Clocks for a line over the cable model: the real one, and one that jumps
// instead of waiting, for tests and fuzzers that must not sleep.
#pragma once

#include "vcable/model.h"

namespace srs::vcable {

class Clock {
public:
    virtual ~Clock() = default;
    virtual Time Now() = 0;
    // Returns at t or later.
    virtual void SleepUntil(Time t) = 0;
};

// A monotonic clock and real waits.
class SteadyClock final : public Clock {
public:
    Time Now() override;
    void SleepUntil(Time t) override;
};

// Time that moves only when a wait or Advance moves it: a wait ends at once,
// at exactly the time it waited for.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(Time start = Time{0}) : now_(start) {}
    Time Now() override { return now_; }
    void SleepUntil(Time t) override {
        if (t > now_) now_ = t;
    }
    void Advance(Time d) { now_ += d; }

private:
    Time now_;
};

} // namespace srs::vcable
