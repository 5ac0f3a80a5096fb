// SPDX-License-Identifier: GPL-3.0-or-later
// The page's windows as the controller sees them: every call becomes a
// message to the browser window, which draws it (page.js). A message box
// waits until the user has confirmed it there.
#pragma once

#include "controller/view.h"

namespace srs::web {

class PageView final : public MainView {
public:
    void ShowMessage(const Message& m) override;
    void SetCaption(const std::string& caption) override;
    void ShowLanguage() override;
    void ClearReport() override;
    void AppendReportLine(const std::string& line) override;
    void SetFaultCount(const std::string& caption) override;
    void SetFaultCountHint(const std::string& hint) override;
    void SetUnitId(const std::string& text) override;
    void SetModelItems(const std::vector<std::string>& models) override;
    void SetFirmwareFileText(const std::string& text) override;
    void SetCableButtonsEnabled(bool enabled) override;
    void SetFlashProgress(int position, int maximum) override;
    void SetReportActionsEnabled(bool enabled) override;
    // The browser paints the window whenever its own thread is free, which
    // the exchange in the Worker never keeps busy.
    void RepaintMain() override {}
    void ShowWait() override;
    void SetWaitProgress(int position) override;
    void HideWait() override;
    void HoldInput(bool hold) override;
    // The window answers its user by itself.
    void Pump() override {}
};

} // namespace srs::web
