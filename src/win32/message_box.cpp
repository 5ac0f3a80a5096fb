// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/message_box.h"

#include <commctrl.h>

#include "base/i18n.h"
#include "win32/text.h"

namespace srs::win32 {

std::wstring MessageBoxText(const Message& m) {
    std::wstring text = BoxText(m.text);
    if (!m.detail.empty()) text += L"\r\n\r\n" + BoxText(m.detail);
    return text;
}

namespace {

// A box whose detail waits under "Show Details...": the task dialog of
// Common Controls 6, looked up at run time, so that a program without that
// manifest still starts. False when it is not there.
bool ShowTaskDialog(const Message& m) {
    using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
    const HMODULE comctl = LoadLibraryW(L"comctl32.dll");
    if (comctl == nullptr) return false;
    const auto show = reinterpret_cast<TaskDialogIndirectFn>(
        reinterpret_cast<void*>(GetProcAddress(comctl, "TaskDialogIndirect")));
    if (show == nullptr) return false;
    const std::wstring text = BoxText(m.text), detail = BoxText(m.detail), title = Wide(m.title);
    // TRANSLATORS: The button of a message box that shows its detail (Windows; the page and Qt
    // have the same).
    const std::wstring more = Wide(tr("Show Details..."));
    // TRANSLATORS: The same button once the detail is shown (Windows).
    const std::wstring less = Wide(tr("Hide Details..."));
    TASKDIALOGCONFIG c{};
    c.cbSize = sizeof c;
    c.hwndParent = nullptr; // no owner, like every message of the program
    c.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
    c.dwCommonButtons = TDCBF_OK_BUTTON;
    c.pszWindowTitle = title.c_str();
    c.pszMainIcon = m.icon == Icon::Error     ? TD_ERROR_ICON
                    : m.icon == Icon::Warning ? TD_WARNING_ICON
                                              : TD_INFORMATION_ICON;
    c.pszContent = text.c_str();
    c.pszExpandedInformation = detail.c_str();
    c.pszCollapsedControlText = more.c_str();
    c.pszExpandedControlText = less.c_str();
    return SUCCEEDED(show(&c, nullptr, nullptr, nullptr));
}

} // namespace

void ShowMessageBox(const Message& m) {
    if (!m.detail.empty() && ShowTaskDialog(m)) return;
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

} // namespace srs::win32
