// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/windowio.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>

#include "rs232/timing.h"
#include "win32/main_window.h"
#include "win32/text.h"
#include "win32/wait_window.h"

namespace srs::win32 {

namespace {

bool quitRequested = false;
int quitCode = 0;

} // namespace

std::wstring MessageBoxText(const Message& m) {
    std::wstring text = BoxText(m.text);
    if (!m.detail.empty()) text += L"\r\n\r\n" + BoxText(m.detail);
    return text;
}

void ShowMessageBox(const Message& m) {
    UINT icon = MB_ICONERROR;
    switch (m.icon) {
    case Icon::Error:
        icon = MB_ICONERROR;
        break;
    case Icon::Warning:
        icon = MB_ICONWARNING;
        break;
    case Icon::Information:
        icon = MB_ICONINFORMATION;
        break;
    }
    // No owner window, like every message of the program.
    MessageBoxW(nullptr, MessageBoxText(m).c_str(), Wide(m.title).c_str(), MB_OK | icon);
}

bool IsUserInput(UINT msg) {
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
           (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
           (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK) ||
           (msg >= WM_NCXBUTTONDOWN && msg <= WM_NCXBUTTONDBLCLK) || msg == WM_INPUT ||
           (msg >= 0x0240 && msg <= 0x024F) || // touch and pointer input
           msg == 0x0119;                      // WM_GESTURE
}

void PumpHoldingInput() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            quitRequested = true;
            quitCode = static_cast<int>(m.wParam);
            continue;
        }
        if (IsUserInput(m.message)) continue;
        DispatchMessageW(&m);
    }
}

bool TakeQuitRequest(int& exitCode) {
    const bool was = quitRequested;
    exitCode = quitCode;
    quitRequested = false;
    return was;
}

WindowIO::WindowIO(TForm1& form) : form_(form) {
    TraceToEnvironmentFile(log_, [this] { return form_.SupportLogHeader(); });
}

void WindowIO::ShowMessage(const std::string& text, const std::string& title, Icon icon,
                           const std::string& detail) {
    // What the user was told belongs with the frames that led to it.
    log_.AddMessage(text, detail);
    const Message m{text, title, icon, detail};
    if (const auto& sink = form_.messageSink())
        sink(m);
    else
        ShowMessageBox(m);
}

// The exchanges run on the one UI thread. A long pause lets the windows paint
// and answer the system (which marks a window that stays silent for five
// seconds as not responding), while user input is dropped. The pause is
// never shorter than asked: the time the queue takes is added, not taken off.
void WindowIO::Pause(unsigned ms) {
    if (ms < ShortPauseMs) {
        rs232::SleepMs(ms);
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    PumpHoldingInput();
    if (ms <= PauseSliceMs) {
        rs232::SleepMs(ms);
        return;
    }
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0) return;
        if (left <= static_cast<long long>(PauseSliceMs) * 1000) {
            // The last stretch in one precise sleep, rounded up.
            rs232::SleepMs(static_cast<unsigned>((left + 999) / 1000));
            return;
        }
        // Wakes early for anything that comes into the queue.
        const auto wait = static_cast<DWORD>(left / 1000) - PauseSliceMs;
        MsgWaitForMultipleObjectsEx(0, nullptr, std::max<DWORD>(wait, 1), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
        PumpHoldingInput();
    }
}

void WindowIO::KeepAlive() {
    PumpHoldingInput();
}

void WindowIO::Trace(const std::string& line) {
    log_.Add(line);
}

void WindowIO::SetUnitId(const std::string& text) {
    SetWindowTextW(form_.unitid, Wide(text).c_str());
    FitToText(form_.unitid, form_.Dpi());
}

void WindowIO::ClearReport() {
    report_.clear();
    reportLines_ = 0;
    SetWindowTextW(form_.langas, L"");
}

// One line per call, an empty one included.
void WindowIO::AppendReport(const std::string& line) {
    if (reportLines_ > 0) report_ += L"\r\n";
    report_ += Wide(line);
    ++reportLines_;
    SetWindowTextW(form_.langas, report_.c_str());
}

void WindowIO::SetFaultCount(const std::string& caption) {
    SetWindowTextW(form_.errcnt, Wide(caption).c_str());
    FitToText(form_.errcnt, form_.Dpi());
}

void WindowIO::SetCableButtonsEnabled(bool enabled) {
    for (HWND b : {form_.mgetid, form_.mflash, form_.mopen})
        EnableWindow(b, enabled ? TRUE : FALSE);
}

void WindowIO::SetFlashRange(int maximum) {
    flashMax_ = maximum;
    ShowFlash();
}

void WindowIO::SetFlashPosition(int position) {
    flashPos_ = position;
    ShowFlash();
}

// A position outside the range shows at its nearer end. An empty range shows
// full once any position past 0 was set.
void WindowIO::ShowFlash() {
    const HWND bar = form_.flashprogress;
    if (flashMax_ <= 0) {
        SendMessageW(bar, PBM_SETRANGE32, 0, 1);
        SendMessageW(bar, PBM_SETPOS, flashPos_ > 0 ? 1 : 0, 0);
    } else {
        SendMessageW(bar, PBM_SETRANGE32, 0, flashMax_);
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(std::clamp(flashPos_, 0, flashMax_)), 0);
    }
    UpdateWindow(bar);
}

void WindowIO::RepaintMain() {
    RedrawWindow(form_.Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void WindowIO::ShowWait() {
    if (Form2 != nullptr) Form2->Show();
}

void WindowIO::SetWaitPosition(int position) {
    if (Form2 == nullptr) return;
    SendMessageW(Form2->ProgressBar1, PBM_SETPOS,
                 static_cast<WPARAM>(std::clamp(position, 0, layout::ProgressMax)), 0);
    RedrawWindow(Form2->Handle(), nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void WindowIO::HideWait() {
    if (Form2 != nullptr) Form2->Hide();
}

} // namespace srs::win32
