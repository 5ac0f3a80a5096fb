// SPDX-License-Identifier: GPL-3.0-or-later
#include "vcable/clock.h"

#include <thread>

#include "rs232/timing.h"

namespace srs::vcable {

Time SteadyClock::Now() {
    return std::chrono::duration_cast<Time>(std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::SleepUntil(Time t) {
    // SleepMs is never short and rarely long; the last fraction of a
    // millisecond is waited out by watching the clock.
    for (;;) {
        const Time left = t - Now();
        if (left <= Time::zero()) return;
        if (left >= std::chrono::milliseconds(1))
            rs232::SleepMs(static_cast<unsigned>(left / std::chrono::milliseconds(1)));
        else
            std::this_thread::yield();
    }
}

} // namespace srs::vcable
