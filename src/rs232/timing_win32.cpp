#include "rs232/timing.h"

#include <algorithm>
#include <array>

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

const Ticks PerSecond = Frequency();

// Relative due times are counted in units of 100 ns, negative.
LONGLONG Due(Ticks ticks) {
    return -std::max<Ticks>(1, ticks * 10000000 / PerSecond);
}

// A thread can sleep two ways here, and which wakes nearer its time depends
// on the system: a high-resolution waitable timer (Windows 10 1803 on) wakes
// within about half a millisecond, where NtDelayExecution keeps to the
// system timer's ticks; a system that takes the timer's flag without acting
// on it (Wine) wakes the delay to the microsecond and the timer a
// millisecond late. Each is tried on a few short sleeps, and the nearer one
// kept.
using DelayFn = LONG(WINAPI*)(BOOLEAN alertable, PLARGE_INTEGER interval);

class Sleeper {
public:
    Sleeper() {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        if (ntdll != nullptr)
            delay_ = reinterpret_cast<DelayFn>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "NtDelayExecution")));
        timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
        // Windows' timer ticks every 15.6 ms unless asked otherwise: each 3 ms
        // byte gap would last five times as long, and an update with it.
        const bool finerTicks = timeBeginPeriod(1) == TIMERR_NOERROR;
        if (timer_ != nullptr && delay_ != nullptr) {
            const Ticks timerLate = Lateness(true), delayLate = Lateness(false);
            useTimer_ = timerLate <= delayLate;
            typicalLate_ = std::min(timerLate, delayLate);
        } else {
            useTimer_ = timer_ != nullptr;
            if (!useTimer_ && delay_ == nullptr)
                timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        }
        // The high-resolution timer needs no finer ticks of the whole system.
        if (useTimer_ && timer_ != nullptr && finerTicks) timeEndPeriod(1);
    }

    // How late the chosen way usually wakes; a millisecond where not measured.
    Ticks TypicalLate() const { return typicalLate_; }

    // Sleeps about this long, never shorter than the system allows.
    void Sleep(Ticks ticks) {
        if (!useTimer_ && delay_ != nullptr) {
            LARGE_INTEGER due{};
            due.QuadPart = Due(ticks);
            delay_(FALSE, &due);
            return;
        }
        LARGE_INTEGER due{};
        due.QuadPart = Due(ticks);
        if (timer_ != nullptr && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) != FALSE)
            (void)WaitForSingleObject(timer_, INFINITE);
        else
            ::Sleep(static_cast<DWORD>(std::max<Ticks>(1, ticks * 1000 / PerSecond)));
    }

private:
    // How late one way wakes from a 1 ms sleep: the median of a few.
    Ticks Lateness(bool timer) {
        const bool saved = useTimer_;
        useTimer_ = timer;
        std::array<Ticks, 5> late{};
        for (Ticks& l : late) {
            const Ticks start = Now();
            Sleep(PerSecond / 1000);
            l = Now() - start - PerSecond / 1000;
        }
        useTimer_ = saved;
        std::sort(late.begin(), late.end());
        return late[late.size() / 2];
    }

    HANDLE timer_ = nullptr;
    DelayFn delay_ = nullptr;
    bool useTimer_ = true;
    Ticks typicalLate_ = PerSecond / 1000;
};

} // namespace

void SleepMs(unsigned ms) {
    static Sleeper sleeper;
    // What the sleep has been seen to oversleep, learnt as on Linux. It is
    // waited out by watching the clock, so it is kept to twice the usual
    // lateness (0.1 to 1 ms): a wake-up that came late on a busy machine
    // must not turn the next pauses into spinning.
    static thread_local Ticks lead = 0;
    static const Ticks maxLead =
        std::clamp<Ticks>(2 * sleeper.TypicalLate(), PerSecond / 10000, PerSecond / 1000);
    const Ticks deadline = Now() + PerSecond * ms / 1000;
    const Ticks target = deadline - lead;
    const Ticks left = target - Now();
    if (left > 0) {
        sleeper.Sleep(left);
        const Ticks late = Now() - target;
        lead = std::clamp<Ticks>((3 * lead + (late * 3) / 4) / 4, 0, maxLead);
    }
    while (Now() < deadline) {
    }
}

} // namespace rs232
