#include "userio.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <timeapi.h>
#else
#include <cerrno>
#include <ctime>

#include <algorithm>

#include <sys/prctl.h>
#endif

namespace srs {

#ifdef _WIN32

void SleepMs(unsigned ms) {
    // Windows' timer ticks every 15.6 ms unless asked otherwise: each 3 ms
    // byte gap would last five times as long, and an update with it.
    static const bool fine = timeBeginPeriod(1) == TIMERR_NOERROR;
    (void)fine;
    Sleep(ms);
}

#else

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

#endif

} // namespace srs
