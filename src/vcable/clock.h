// SPDX-License-Identifier: GPL-3.0-or-later
// Clocks for a line over the cable model: the real one, and one that jumps
// instead of waiting, for tests and fuzzers that must not sleep.
#pragma once

#include <string>

#include "cable/userio.h"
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

// Hands everything on to another UserIO and moves a virtual clock on by each
// pause, so that the program's pauses and the line's waits share one time.
class ClockedIO final : public UserIO {
public:
    ClockedIO(UserIO& inner, VirtualClock& clock) : inner_(inner), clock_(clock) {}

    void ShowMessage(const std::string& text, const std::string& title, Icon icon,
                     const std::string& detail) override {
        inner_.ShowMessage(text, title, icon, detail);
    }
    void Pause(unsigned ms) override {
        inner_.Pause(ms);
        clock_.Advance(std::chrono::milliseconds(ms));
    }
    void KeepAlive() override { inner_.KeepAlive(); }
    bool StopRequested() override { return inner_.StopRequested(); }
    void Trace(const std::string& line) override { inner_.Trace(line); }
    void SetUnitId(const std::string& text) override { inner_.SetUnitId(text); }
    void ClearReport() override { inner_.ClearReport(); }
    void AppendReport(const std::string& line) override { inner_.AppendReport(line); }
    void SetFaultCount(const std::string& caption) override { inner_.SetFaultCount(caption); }
    void SetCableButtonsEnabled(bool enabled) override { inner_.SetCableButtonsEnabled(enabled); }
    void SetFlashRange(int maximum) override { inner_.SetFlashRange(maximum); }
    void SetFlashPosition(int position) override { inner_.SetFlashPosition(position); }
    void RepaintMain() override { inner_.RepaintMain(); }
    void ShowWait() override { inner_.ShowWait(); }
    void SetWaitPosition(int position) override { inner_.SetWaitPosition(position); }
    void HideWait() override { inner_.HideWait(); }

private:
    UserIO& inner_;
    VirtualClock& clock_;
};

} // namespace srs::vcable
