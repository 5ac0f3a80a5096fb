// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/report_menu.h"

#include <commctrl.h>
#include <windowsx.h>

#include "controller/report_menu.h"
#include "win32/main_window.h"
#include "win32/text.h"

namespace srs::win32 {

namespace {

constexpr UINT_PTR MenuSubclassId = 2; // ReportAreaKeys in main_window.cpp is 1

bool KeyDown(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// Under the caret for the keyboard, under the mouse pointer otherwise.
POINT MenuPlace(HWND area, LPARAM l) {
    POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    if (l != -1) return at;
    RECT r{};
    GetClientRect(area, &r);
    at = {r.left + 4, r.top + 4};
    POINT caret{};
    if (GetFocus() == area && GetCaretPos(&caret) && PtInRect(&r, caret) != FALSE) at = caret;
    ClientToScreen(area, &at);
    return at;
}

LRESULT CALLBACK ReportAreaMenu(HWND area, UINT msg, WPARAM w, LPARAM l, UINT_PTR /*id*/,
                                DWORD_PTR data) {
    if (msg != WM_CONTEXTMENU) return DefSubclassProc(area, msg, w, l);
    auto& form = *reinterpret_cast<TForm1*>(data);
    const POINT at = MenuPlace(area, l);
    const HMENU menu = MakeReportMenu(form);
    // The area owns the menu: the main window's own menu handling never sees it.
    const auto command = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, area, nullptr));
    DestroyMenu(menu);
    if (command != 0) RunReportCommand(form, command);
    return 0;
}

} // namespace

void AttachReportMenu(TForm1& form) {
    SetWindowSubclass(form.langas, &ReportAreaMenu, MenuSubclassId,
                      reinterpret_cast<DWORD_PTR>(&form));
}

UINT CommandId(srs::ReportCommand command) {
    switch (command) {
    case srs::ReportCommand::Copy:
        return CmdCopy;
    case srs::ReportCommand::SelectAll:
        return CmdSelectAll;
    case srs::ReportCommand::SaveReport:
        return CmdSaveReport;
    case srs::ReportCommand::Print:
        return CmdPrint;
    case srs::ReportCommand::SaveLog:
        return CmdSaveLog;
    }
    return 0;
}

HMENU MakeReportMenu(TForm1& form) {
    const HMENU menu = CreatePopupMenu();
    DWORD from = 0, to = 0;
    SendMessageW(form.langas, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                 reinterpret_cast<LPARAM>(&to));
    const srs::ReportArea area{from != to, GetWindowTextLengthW(form.langas) > 0, true};
    for (const auto& entry : form.controller().ReportMenu(area)) {
        if (entry.groupStart) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING | static_cast<UINT>(entry.enabled ? MF_ENABLED : MF_GRAYED),
                    CommandId(entry.command), Wide(entry.keyed).c_str());
    }
    return menu;
}

void RunReportCommand(TForm1& form, UINT command) {
    switch (command) {
    case CmdCopy:
        SendMessageW(form.langas, WM_COPY, 0, 0);
        break;
    case CmdSelectAll:
        SendMessageW(form.langas, EM_SETSEL, 0, -1);
        break;
    case CmdSaveReport:
        form.SaveReportClick();
        break;
    case CmdPrint:
        form.PrintClick();
        break;
    case CmdSaveLog:
        form.SaveLogClick();
        break;
    default:
        break;
    }
}

bool ReportKeys(TForm1& form, const MSG& m) {
    if (m.message != WM_KEYDOWN || (m.wParam != 'S' && m.wParam != 'P')) return false;
    if (!KeyDown(VK_CONTROL) || KeyDown(VK_MENU) || KeyDown(VK_SHIFT)) return false;
    if (!form.ReportActionsEnabled()) return true;
    if (m.wParam == 'S')
        form.SaveReportClick();
    else
        form.PrintClick();
    return true;
}

} // namespace srs::win32
