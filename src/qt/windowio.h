// SPDX-License-Identifier: GPL-3.0-or-later
// How the core reaches the user in the desktop program: message boxes, the
// controls of the two windows, and pauses that keep the windows painted.
#pragma once

#include <functional>
#include <string>

#include "supportlog/supportlog.h"
#include "cable/userio.h"

class TForm1;

namespace srs::ui {

struct Message {
    std::string text;
    std::string title;
    Icon icon = Icon::Error;
    std::string detail;
};

// Where messages go; tests answer them here instead of on screen.
using MessageSink = std::function<void(const Message&)>;

// The real thing: a modal box without owner, OK only. Each '\r' of the text
// breaks the line.
void ShowMessageBox(const Message& m);

// Longest stretch a pause sleeps before looking at the window system again.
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
    int reportLines_ = 0;
    // The update's bar as the core set it. A QProgressBar with an empty range
    // turns into a busy marker, so the bar is drawn from these.
    int flashMax_ = 100;
    int flashPos_ = 0;
    SupportLog log_;
};

} // namespace srs::ui
