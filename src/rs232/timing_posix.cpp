// SPDX-License-Identifier: GPL-3.0-or-later
#include "rs232/timing.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <sys/prctl.h>

namespace rs232 {

namespace {

using Nanos = long long;

Nanos Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<Nanos>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

} // namespace

void SleepMs(unsigned ms) {
    // The default 50 us of timer slack, on every one of the thousands of
    // 3 ms byte gaps of an update, adds up to whole seconds.
    static const bool precise = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)precise;
    // The kernel wakes us some tens of microseconds late. Aim that much early,
    // as learnt from the last wake-ups, and wait out the few microseconds
    // left, if any, by watching the clock: never shorter than asked.
    constexpr Nanos MaxLead = 100000;
    static thread_local Nanos lead = 0;
    const Nanos deadline = Now() + static_cast<Nanos>(ms) * 1000000LL;
    const Nanos target = deadline - lead;
    const timespec ts{static_cast<time_t>(target / 1000000000LL),
                      static_cast<long>(target % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
    const Nanos woke = Now();
    const Nanos late = woke - target;
    lead = std::min(MaxLead, (3 * lead + (late * 3) / 4) / 4);
    while (Now() < deadline) {
    }
}

} // namespace rs232
