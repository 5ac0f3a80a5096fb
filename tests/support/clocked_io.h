// SPDX-License-Identifier: GPL-3.0-or-later
// A ProcedureIO over another that moves a virtual clock on by each pause: for
// tests and fuzzers that run the procedures over the cable model without
// sleeping.
#pragma once

#include <chrono>
#include <string>

#include "support/recording_io.h"
#include "vcable/clock.h"

namespace srs::test {

// Hands everything on to another ProcedureIO and moves a virtual clock on by each
// pause, so that the program's pauses and the line's waits share one time.
class ClockedIO final : public ProcedureIO {
public:
    ClockedIO(ProcedureIO& inner, vcable::VirtualClock& clock) : inner_(inner), clock_(clock) {}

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
    void UpdateHoldsCable(bool holds) override { inner_.UpdateHoldsCable(holds); }
    void SetFlashRange(int maximum) override { inner_.SetFlashRange(maximum); }
    void SetFlashPosition(int position) override { inner_.SetFlashPosition(position); }
    void BlockFramesBegin() override { inner_.BlockFramesBegin(); }
    void RecoveryAttemptFailed() override { inner_.RecoveryAttemptFailed(); }
    void UpdateProgressed() override { inner_.UpdateProgressed(); }
    void ShowWait() override { inner_.ShowWait(); }
    void SetWaitPosition(int position) override { inner_.SetWaitPosition(position); }
    void HideWait() override { inner_.HideWait(); }

private:
    ProcedureIO& inner_;
    vcable::VirtualClock& clock_;
};

} // namespace srs::test
