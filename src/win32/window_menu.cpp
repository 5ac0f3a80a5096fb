// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menus beyond the laid-out controls: the cable's port and
// "About srsdiag", in a context menu (a right click on the window's
// background or on a group box) and at the foot of the system menu.
#include "win32/main_window.h"

#include <windowsx.h>

#include "controller/port_menu.h"
#include "win32/text.h"

namespace {

using srs::win32::Wide;

// The system menu keeps ids from 0xF000 up for itself and uses the low four
// bits of a command; these ids serve both menus.
constexpr UINT AboutCommand = 0x0010;
constexpr UINT FirstPortCommand = 0x0100;
constexpr UINT PortCommandStep = 0x0010;
constexpr std::size_t MostPortEntries = (0xF000 - FirstPortCommand) / PortCommandStep;

// A menu shows "&" as the next letter's underline.
std::wstring MenuText(const std::string& label) {
    std::wstring text;
    for (const wchar_t c : Wide(label)) {
        if (c == L'&') text += L'&';
        text += c;
    }
    return text;
}

} // namespace

void TForm1::FillPortMenu(HMENU menu) {
    while (GetMenuItemCount(menu) > 0)
        DeleteMenu(menu, 0, MF_BYPOSITION);
    portEntries_ = controller_.PortMenu();
    if (portEntries_.size() > MostPortEntries) portEntries_.resize(MostPortEntries);
    for (std::size_t i = 0; i < portEntries_.size(); ++i) {
        const auto& entry = portEntries_[i];
        const std::wstring text = MenuText(entry.label);
        UINT flags = MF_STRING;
        if (entry.checked) flags |= MF_CHECKED;
        if (!entry.enabled || controller_.Busy()) flags |= MF_GRAYED;
        const auto id = static_cast<UINT>(FirstPortCommand + i * PortCommandStep);
        AppendMenuW(menu, flags, id, text.c_str());
        // A bullet, not a tick: one port of several.
        if (entry.checked) CheckMenuRadioItem(menu, id, id, id, MF_BYCOMMAND);
    }
}

HMENU TForm1::BuildWindowMenu() {
    const HMENU menu = CreatePopupMenu();
    const HMENU ports = CreatePopupMenu();
    FillPortMenu(ports);
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(ports),
                Wide(srs::PortMenuTitle).c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, AboutCommand, Wide(srs::AboutMenuTitle).c_str());
    return menu;
}

void TForm1::AddToSystemMenu() {
    const HMENU system = GetSystemMenu(Handle(), FALSE);
    if (system == nullptr) return;
    sysPorts_ = CreatePopupMenu();
    AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(system, MF_POPUP, reinterpret_cast<UINT_PTR>(sysPorts_),
                Wide(srs::PortMenuTitle).c_str());
    AppendMenuW(system, MF_STRING, AboutCommand, Wide(srs::AboutMenuTitle).c_str());
}

void TForm1::ShowWindowMenu(HWND target, LPARAM at) {
    if (controller_.Busy() || (target != Handle() && !IsChild(Handle(), target))) return;
    POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (at == -1) {
        // From the keyboard: at the focused control, else the window's corner.
        const HWND focus = GetFocus();
        const HWND from = focus != nullptr && IsChild(Handle(), focus) ? focus : Handle();
        p = {Scale(8), Scale(8)};
        ClientToScreen(from, &p);
    }
    const HMENU menu = BuildWindowMenu();
    const auto id = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, p.x, p.y, 0, Handle(), nullptr));
    DestroyMenu(menu);
    if (id != 0) WindowMenuCommand(id);
}

bool TForm1::WindowMenuCommand(UINT id) {
    if (id == AboutCommand) {
        controller_.About();
        return true;
    }
    if (id < FirstPortCommand || (id - FirstPortCommand) % PortCommandStep != 0) return false;
    const std::size_t i = (id - FirstPortCommand) / PortCommandStep;
    if (i >= portEntries_.size()) return false;
    controller_.ChoosePort(portEntries_[i].value);
    return true;
}
