// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and the wait window as the controller sees them: what a
// front end draws, and nothing of what a click means. The Qt window, the
// Win32 window and the browser page each implement it over their toolkit;
// the rules behind every call (when a field is cleared, what is enabled,
// how a bar is clamped) live in the controller, so a view only draws.
#pragma once

#include <string>
#include <vector>

#include "cable/userio.h"

namespace srs {

// The state of the update's progress outside the window (a taskbar button,
// a dock), where the desktop offers it.
enum class OutsideProgress { None, Normal, Error };

class MainView {
public:
    virtual ~MainView() = default;

    // A modal box without owner and with OK only; returns once it was
    // confirmed. Each '\r' of the text breaks the line; the detail is shown
    // on request ("Show Details...").
    virtual void ShowMessage(const Message& m) = 0;

    virtual void SetCaption(const std::string& caption) = 0;

    // The language has changed: every text the view shows of its own (the
    // laid-out controls' texts and hints, the wait window's, its menus and
    // dialogs) again, in the language in use. The controller then sends the
    // caption and the report anew itself.
    virtual void ShowLanguage() = 0;

    // The report area: emptied, then one line per call, empty lines included.
    virtual void ClearReport() = 0;
    virtual void AppendReportLine(const std::string& line) = 0;
    // The labels; a label is as wide as its text.
    virtual void SetFaultCount(const std::string& caption) = 0;
    // The fault count's hint (tooltip); "" for none.
    virtual void SetFaultCountHint(const std::string& hint) = 0;
    virtual void SetUnitId(const std::string& text) = 0;

    // The model box's list, replaced whole. The text standing in the box's
    // field stays, and no item is selected afterwards.
    virtual void SetModelItems(const std::vector<std::string>& models) = 0;
    // The firmware file's box.
    virtual void SetFirmwareFileText(const std::string& text) = 0;

    // Read, Open and Start.
    virtual void SetCableButtonsEnabled(bool enabled) = 0;
    // The update's bar, painted at once. 0 <= position <= maximum, maximum >= 1.
    virtual void SetFlashProgress(int position, int maximum) = 0;
    // "Save report..." and "Print...".
    virtual void SetReportActionsEnabled(bool enabled) = 0;
    // Paints the whole main window at once.
    virtual void RepaintMain() = 0;

    // The wait window: shown at its place beside the main window, its bar
    // (0 to 100) painted at once, hidden.
    virtual void ShowWait() = 0;
    virtual void SetWaitProgress(int position) = 0;
    virtual void HideWait() = 0;

    // While an exchange runs the view drops user input aimed at its windows
    // (also what arrives inside a message box's own loop). Released, it
    // first lets the input that came meanwhile arrive and be dropped.
    virtual void HoldInput(bool hold) = 0;
    // Lets the windows paint and answer the system during a long wait; user
    // input stays held.
    virtual void Pump() = 0;

    // The update's progress where a user looks while the window is behind
    // others; a view without such a place ignores it.
    virtual void SetOutsideProgress(OutsideProgress /*state*/, int /*percent*/) {}
};

} // namespace srs
