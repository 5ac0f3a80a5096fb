// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menus beyond the laid-out controls: the cable's port, the
// language, "Check the connection..." and "About srsdiag", in a context menu
// (a right click on the window's background or on a group box) and at the
// foot of the system menu.
#include "win32/main_window.h"

#include <windowsx.h>

#include "controller/port_menu.h"
#include "win32/text.h"

namespace {

using srs::win32::Wide;

// The system menu keeps ids from 0xF000 up for itself and uses the low four
// bits of a command; these ids serve both menus.
constexpr UINT AboutCommand = 0x0010;
constexpr UINT CheckCommand = 0x0090;
constexpr UINT CommandStep = 0x0010;
constexpr UINT FirstLanguageCommand = 0x0020;
constexpr UINT FirstPortCommand = 0x0100;
constexpr std::size_t MostLanguageEntries = (CheckCommand - FirstLanguageCommand) / CommandStep;
constexpr std::size_t MostPortEntries = (0xF000 - FirstPortCommand) / CommandStep;

// A menu shows "&" as the next letter's underline.
std::wstring MenuText(const std::string& label) {
    std::wstring text;
    for (const wchar_t c : Wide(label)) {
        if (c == L'&') text += L'&';
        text += c;
    }
    return text;
}

// Replaces a submenu's items with the entries, the first with the given id
// and each next one step on; the one checked has a bullet.
void Fill(HMENU menu, std::vector<srs::MenuEntry>& entries, std::size_t most, UINT firstId) {
    while (GetMenuItemCount(menu) > 0)
        DeleteMenu(menu, 0, MF_BYPOSITION);
    if (entries.size() > most) entries.resize(most);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        const std::wstring text = MenuText(entry.label);
        UINT flags = MF_STRING;
        if (entry.checked) flags |= MF_CHECKED;
        if (!entry.enabled) flags |= MF_GRAYED;
        const auto id = static_cast<UINT>(firstId + i * CommandStep);
        AppendMenuW(menu, flags, id, text.c_str());
        // A bullet, not a tick: one choice of several.
        if (entry.checked) CheckMenuRadioItem(menu, id, id, id, MF_BYCOMMAND);
    }
}

// The entry of a command of a submenu filled from firstId, or nothing.
const srs::MenuEntry* EntryOf(UINT id, UINT firstId, const std::vector<srs::MenuEntry>& entries) {
    if (id < firstId || (id - firstId) % CommandStep != 0) return nullptr;
    const std::size_t i = (id - firstId) / CommandStep;
    return i < entries.size() ? &entries[i] : nullptr;
}

} // namespace

void TForm1::FillPortMenu(HMENU menu) {
    portEntries_ = controller_.PortMenu();
    Fill(menu, portEntries_, MostPortEntries, FirstPortCommand);
}

void TForm1::FillLanguageMenu(HMENU menu) {
    languageEntries_ = controller_.LanguageMenu();
    Fill(menu, languageEntries_, MostLanguageEntries, FirstLanguageCommand);
}

HMENU TForm1::BuildWindowMenu() {
    const HMENU menu = CreatePopupMenu();
    const HMENU ports = CreatePopupMenu();
    FillPortMenu(ports);
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(ports),
                Wide(srs::tr(srs::PortMenuTitle)).c_str());
    const HMENU languages = CreatePopupMenu();
    FillLanguageMenu(languages);
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(languages),
                Wide(srs::tr(srs::LanguageMenuTitle)).c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    const srs::MenuEntry check = controller_.CheckEntry();
    AppendMenuW(menu, MF_STRING | static_cast<UINT>(check.enabled ? MF_ENABLED : MF_GRAYED),
                CheckCommand, MenuText(check.label).c_str());
    const srs::MenuEntry about = controller_.AboutEntry();
    AppendMenuW(menu, MF_STRING | static_cast<UINT>(about.enabled ? MF_ENABLED : MF_GRAYED),
                AboutCommand, MenuText(about.label).c_str());
    return menu;
}

void TForm1::AddToSystemMenu() {
    const HMENU system = GetSystemMenu(Handle(), FALSE);
    if (system == nullptr) return;
    sysPorts_ = CreatePopupMenu();
    sysLanguages_ = CreatePopupMenu();
    AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(system, MF_POPUP, reinterpret_cast<UINT_PTR>(sysPorts_),
                Wide(srs::tr(srs::PortMenuTitle)).c_str());
    AppendMenuW(system, MF_POPUP, reinterpret_cast<UINT_PTR>(sysLanguages_),
                Wide(srs::tr(srs::LanguageMenuTitle)).c_str());
    AppendMenuW(system, MF_STRING, CheckCommand, MenuText(srs::tr(srs::CheckMenuTitle)).c_str());
    AppendMenuW(system, MF_STRING, AboutCommand, Wide(srs::tr(srs::AboutMenuTitle)).c_str());
}

// The system menu's own entries stay; "About srsdiag" is greyed as the
// controller has it.
void TForm1::ShowSystemMenuEntries(HMENU system) {
    const srs::MenuEntry about = controller_.AboutEntry();
    EnableMenuItem(system, AboutCommand,
                   MF_BYCOMMAND | static_cast<UINT>(about.enabled ? MF_ENABLED : MF_GRAYED));
    const srs::MenuEntry check = controller_.CheckEntry();
    EnableMenuItem(system, CheckCommand,
                   MF_BYCOMMAND | static_cast<UINT>(check.enabled ? MF_ENABLED : MF_GRAYED));
}

void TForm1::ShowWindowMenu(HWND target, LPARAM at) {
    if (target != Handle() && !IsChild(Handle(), target)) return;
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
    if (id == CheckCommand) {
        controller_.CheckConnection();
        return true;
    }
    if (const srs::MenuEntry* e = EntryOf(id, FirstLanguageCommand, languageEntries_);
        e != nullptr && id < FirstPortCommand) {
        const std::string value = e->value; // the entries are made anew meanwhile
        controller_.ChooseLanguage(value);
        return true;
    }
    if (const srs::MenuEntry* e = EntryOf(id, FirstPortCommand, portEntries_)) {
        const std::string value = e->value;
        controller_.ChoosePort(value);
        return true;
    }
    return false;
}
