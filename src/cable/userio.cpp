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

void SleepMs(unsigned ms) {
    // The default 50 us of timer slack, on every one of the thousands of
    // 3 ms byte gaps of an update, adds up to whole seconds.
    static const bool precise = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)precise;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(ms / 1000);
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

#endif

} // namespace srs
