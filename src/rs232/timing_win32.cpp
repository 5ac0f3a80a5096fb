// SPDX-License-Identifier: GPL-3.0-or-later
#include "rs232/timing.h"

#include <algorithm>
#include <array>

#include "base/win32.h"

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
// millisecond late. The first sleeps take turns and note how late each way
// woke; from then on the nearer is kept. No sleep is spent on the trial
// itself: a frame's bytes must not wait for it.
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
        finerTicks_ = timeBeginPeriod(1) == TIMERR_NOERROR;
        if (timer_ == nullptr && delay_ == nullptr)
            timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        // With one way only there is nothing to try.
        trials_ = timer_ != nullptr && delay_ != nullptr ? 0 : Trials;
        useTimer_ = delay_ == nullptr;
    }

    // How late the chosen way usually wakes; a millisecond until it is known.
    Ticks TypicalLate() const { return typicalLate_; }

    // Sleeps about this long, never shorter than the system allows.
    void Sleep(Ticks ticks) {
        if (trials_ >= Trials) {
            SleepBy(useTimer_, ticks);
            return;
        }
        const bool timer = trials_ % 2 == 0;
        const Ticks start = Now();
        SleepBy(timer, ticks);
        late_[static_cast<std::size_t>(trials_++)] = Now() - start - ticks;
        if (trials_ == Trials) Decide();
    }

private:
    static constexpr int Trials = 10; // five each

    void SleepBy(bool timer, Ticks ticks) {
        LARGE_INTEGER due{};
        due.QuadPart = Due(ticks);
        if (!timer && delay_ != nullptr) {
            delay_(FALSE, &due);
            return;
        }
        if (timer_ != nullptr &&
            SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) != FALSE)
            (void)WaitForSingleObject(timer_, INFINITE);
        else
            ::Sleep(static_cast<DWORD>(std::max<Ticks>(1, ticks * 1000 / PerSecond)));
    }

    // The median lateness of each way; the nearer is kept.
    void Decide() {
        std::array<Ticks, Trials / 2> timer{}, delay{};
        for (std::size_t i = 0; i < late_.size(); ++i)
            (i % 2 == 0 ? timer : delay)[i / 2] = late_[i];
        std::sort(timer.begin(), timer.end());
        std::sort(delay.begin(), delay.end());
        const Ticks timerLate = timer[timer.size() / 2], delayLate = delay[delay.size() / 2];
        useTimer_ = timerLate <= delayLate;
        typicalLate_ = std::max<Ticks>(0, std::min(timerLate, delayLate));
        // The high-resolution timer needs no finer ticks of the whole system.
        if (useTimer_ && finerTicks_) {
            timeEndPeriod(1);
            finerTicks_ = false;
        }
    }

    HANDLE timer_ = nullptr;
    DelayFn delay_ = nullptr;
    bool useTimer_ = true;
    bool finerTicks_ = false;
    int trials_ = 0;
    std::array<Ticks, Trials> late_{};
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
    const Ticks maxLead =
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
