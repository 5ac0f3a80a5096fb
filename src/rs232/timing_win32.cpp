#include "rs232/timing.h"

#include <algorithm>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <timeapi.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace rs232 {

namespace {

using Ticks = long long;

Ticks Frequency() {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
}

Ticks Now() {
    LARGE_INTEGER t{};
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

// A high-resolution waitable timer (Windows 10 1803 and later) wakes within
// about half a millisecond; elsewhere the thread's timer with the system
// timer set to 1 ms does. Either is followed by a wait on the performance
// counter, so the pause is never shorter than asked.
HANDLE Timer() {
    static const HANDLE timer = [] {
        HANDLE t = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                          TIMER_ALL_ACCESS);
        if (t == nullptr) {
            // Windows' timer ticks every 15.6 ms unless asked otherwise: each
            // 3 ms byte gap would last five times as long, and an update with it.
            (void)timeBeginPeriod(1);
            t = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        }
        return t;
    }();
    return timer;
}

} // namespace

void SleepMs(unsigned ms) {
    static const Ticks perSecond = Frequency();
    // What the timer has been seen to oversleep, learnt as on Linux.
    static thread_local Ticks lead = 0;
    const Ticks maxLead = perSecond / 1000; // 1 ms
    const Ticks deadline = Now() + perSecond * ms / 1000;
    const Ticks target = deadline - lead;
    const Ticks left = target - Now();
    if (left > 0) {
        const HANDLE t = Timer();
        // Relative due time in units of 100 ns.
        LARGE_INTEGER due{};
        due.QuadPart = -std::max<Ticks>(1, left * 10000000 / perSecond);
        if (t != nullptr && SetWaitableTimer(t, &due, 0, nullptr, nullptr, FALSE) != FALSE)
            (void)WaitForSingleObject(t, INFINITE);
        else
            Sleep(static_cast<DWORD>(left * 1000 / perSecond));
        const Ticks late = Now() - target;
        lead = std::clamp<Ticks>((3 * lead + (late * 3) / 4) / 4, 0, maxLead);
    }
    while (Now() < deadline) {
    }
}

} // namespace rs232
