// SPDX-License-Identifier: GPL-3.0-or-later
// How the core reaches the user in the Windows program: message boxes, the
// controls of the two windows, and pauses that keep the windows painted.
#pragma once

#include <functional>
#include <string>

#include "cable/userio.h"
#include "supportlog/supportlog.h"

#include "base/win32.h"

class TForm1;

namespace srs::win32 {

struct Message {
    std::string text;
    std::string title;
    Icon icon = Icon::Error;
    std::string detail;
};

// Where messages go; tests answer them here instead of on screen.
using MessageSink = std::function<void(const Message&)>;

// What the real box says: the text, each '\r' a line break, then the detail
// after a blank line.
std::wstring MessageBoxText(const Message& m);

// The real thing: a modal box without owner, OK only, with the title and the
// icon of the message.
void ShowMessageBox(const Message& m);

// Mouse and keyboard messages, client area and frame; nothing a program
// sends or the system asks.
bool IsUserInput(UINT msg);

// Handles what waits in this thread's queue: painting, timers, the
// system's questions. User input is dropped. A quit request met here is kept
// and posted again by TakeQuitRequest's caller.
void PumpHoldingInput();

// Whether the pump met a quit request since the last call; its exit code.
bool TakeQuitRequest(int& exitCode);

// Longest stretch a long pause waits before looking at the queue again.
inline constexpr unsigned PauseSliceMs = 20;

class WindowIO final : public UserIO {
public:
    // With SRSDIAG_TRACE naming a file, the support log's lines also go
    // there as they come, below a header.
    explicit WindowIO(TForm1& form);

    void ShowMessage(const std::string& text, const std::string& title, Icon icon,
                     const std::string& detail = {}) override;
    void Pause(unsigned ms) override;
    void KeepAlive() override;
    void Trace(const std::string& line) override;

    void SetUnitId(const std::string& text) override;
    void ClearReport() override;
    void AppendReport(const std::string& line) override;
    void SetFaultCount(const std::string& caption) override;
    void SetCableButtonsEnabled(bool enabled) override;
    void SetFlashRange(int maximum) override;
    void SetFlashPosition(int position) override;
    void RepaintMain() override;

    void ShowWait() override;
    void SetWaitPosition(int position) override;
    void HideWait() override;

    // The frames of the last few exchanges, and what the user was told.
    SupportLog& log() { return log_; }
    const SupportLog& log() const { return log_; }

private:
    void ShowFlash();

    TForm1& form_;
    std::wstring report_; // the report area's text, its lines joined by CR LF
    int reportLines_ = 0;
    // The update's bar as the core set it; an empty range is shown as Qt's
    // window shows it.
    int flashMax_ = 100;
    int flashPos_ = 0;
    SupportLog log_;
};

} // namespace srs::win32
