// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/message_box.h"

#include "win32/text.h"

namespace srs::win32 {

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

} // namespace srs::win32
