// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/message_box.h"

#include <algorithm>
#include <vector>

#include "base/i18n.h"
#include "win32/text.h"

namespace srs::win32 {

std::wstring MessageBoxText(const Message& m) {
    std::wstring text = BoxText(m.text);
    if (!m.detail.empty()) text += L"\r\n\r\n" + BoxText(m.detail);
    return text;
}

namespace {

// The box with a detail: the text beside the icon, "Show Details..." and
// OK under it; the button opens the detail below them (a read-only text
// the user can scroll and copy) and closes it again. Built from a template
// in memory, laid out when it opens, in the dialog font's units, so that it
// looks alike on every Windows and under Wine.
enum : int { IconId = 100, TextId = 101, DetailsId = 102, DetailId = 103 };

struct DetailBox {
    const Message* m = nullptr;
    std::wstring text, detail, more, less;
    bool open = false;
    int closedHeight = 0, openHeight = 0; // of the window, in pixels
};

// One control of the template, DWORD-aligned as the format asks.
void AddItem(std::vector<WORD>& t, DWORD style, int id, WORD controlClass,
             const std::wstring& text) {
    while (t.size() % 2 != 0)
        t.push_back(0);
    DLGITEMTEMPLATE item{};
    item.style = style | WS_CHILD;
    item.cx = 10;
    item.cy = 10;
    item.id = static_cast<WORD>(id);
    const auto* raw = reinterpret_cast<const WORD*>(&item);
    t.insert(t.end(), raw, raw + sizeof item / sizeof(WORD));
    t.push_back(0xFFFF);
    t.push_back(controlClass);
    t.insert(t.end(), text.begin(), text.end());
    t.push_back(0);
    t.push_back(0); // no creation data
}

int Dlu(HWND box, int x, bool horizontal) {
    RECT r{0, 0, x, x};
    MapDialogRect(box, &r);
    return horizontal ? r.right : r.bottom;
}

void Layout(HWND box, DetailBox& b) {
    const int margin = Dlu(box, 7, true), gap = Dlu(box, 4, true);
    const int buttonH = Dlu(box, 14, false), buttonW = Dlu(box, 50, true);
    const int iconSize = GetSystemMetrics(SM_CXICON);
    // The text's size at most 260 units wide, wrapped at words.
    const HWND text = GetDlgItem(box, TextId);
    const HDC dc = GetDC(text);
    const auto old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
    RECT t{0, 0, Dlu(box, 260, true), 0};
    DrawTextW(dc, b.text.c_str(), -1, &t, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    const int textW = static_cast<int>(t.right), textH = static_cast<int>(t.bottom);
    // The details button as wide as its longer label.
    int labelW = 0;
    for (const std::wstring* label : {&b.more, &b.less}) {
        SIZE size{};
        GetTextExtentPoint32W(dc, label->c_str(), static_cast<int>(label->size()), &size);
        labelW = std::max(labelW, static_cast<int>(size.cx));
    }
    SelectObject(dc, old);
    ReleaseDC(text, dc);
    const int detailsW = std::max(buttonW, labelW + 2 * gap + Dlu(box, 6, true));
    const int textX = margin + iconSize + 2 * gap;
    const int top = std::max(textH, iconSize);
    // Wide enough for the caption and for the detail's lines.
    const int width = std::max(
        {textX + textW + margin, margin + detailsW + gap + buttonW + margin, Dlu(box, 280, true)});
    const int buttonsY = margin + top + 2 * gap;
    const int detailY = buttonsY + buttonH + margin;
    const int detailH = Dlu(box, 130, false);
    MoveWindow(GetDlgItem(box, IconId), margin, margin, iconSize, iconSize, FALSE);
    MoveWindow(text, textX, margin + (top - textH) / 2, textW, textH, FALSE);
    MoveWindow(GetDlgItem(box, DetailsId), margin, buttonsY, detailsW, buttonH, FALSE);
    MoveWindow(GetDlgItem(box, IDOK), width - margin - buttonW, buttonsY, buttonW, buttonH, FALSE);
    MoveWindow(GetDlgItem(box, DetailId), margin, detailY, width - 2 * margin, detailH, FALSE);
    RECT frame{0, 0, width, detailY};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(box, GWL_EXSTYLE)));
    b.closedHeight = frame.bottom - frame.top;
    b.openHeight = b.closedHeight + detailH + margin;
    SetWindowPos(box, nullptr, 0, 0, frame.right - frame.left, b.closedHeight,
                 SWP_NOMOVE | SWP_NOZORDER);
}

INT_PTR CALLBACK DetailBoxProc(HWND box, UINT msg, WPARAM w, LPARAM l) {
    auto* b = reinterpret_cast<DetailBox*>(GetWindowLongPtrW(box, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        b = reinterpret_cast<DetailBox*>(l);
        SetWindowLongPtrW(box, DWLP_USER, reinterpret_cast<LONG_PTR>(b));
        SetWindowTextW(box, Wide(b->m->title).c_str());
        // The system's error, warning and information icons.
        const LPCWSTR icon = MAKEINTRESOURCEW(b->m->icon == Icon::Error     ? 32513
                                              : b->m->icon == Icon::Warning ? 32515
                                                                            : 32516);
        SendDlgItemMessageW(box, IconId, STM_SETICON,
                            reinterpret_cast<WPARAM>(LoadIconW(nullptr, icon)), 0);
        SetDlgItemTextW(box, TextId, b->text.c_str());
        SetDlgItemTextW(box, DetailId, b->detail.c_str());
        SetDlgItemTextW(box, DetailsId, b->more.c_str());
        Layout(box, *b);
        // Centred on its screen's work area, as a message box is.
        RECT r{}, work{};
        GetWindowRect(box, &r);
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &mi);
        work = mi.rcWork;
        SetWindowPos(box, nullptr, work.left + (work.right - work.left - (r.right - r.left)) / 2,
                     work.top + (work.bottom - work.top - b->openHeight) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
        SetFocus(GetDlgItem(box, IDOK));
        return FALSE; // the focus is set
    }
    case WM_COMMAND:
        if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
            EndDialog(box, IDOK);
            return TRUE;
        }
        if (LOWORD(w) == DetailsId && b != nullptr) {
            b->open = !b->open;
            RECT r{};
            GetWindowRect(box, &r);
            SetWindowPos(box, nullptr, 0, 0, r.right - r.left,
                         b->open ? b->openHeight : b->closedHeight, SWP_NOMOVE | SWP_NOZORDER);
            ShowWindow(GetDlgItem(box, DetailId), b->open ? SW_SHOW : SW_HIDE);
            SetDlgItemTextW(box, DetailsId, (b->open ? b->less : b->more).c_str());
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

// False when the box could not be made.
bool ShowDetailBox(const Message& m) {
    DetailBox b;
    b.m = &m;
    b.text = BoxText(m.text);
    b.detail = BoxText(m.detail);
    // TRANSLATORS: The button of a message box that shows its detail (Windows; the page and Qt
    // have the same).
    b.more = Wide(tr("Show Details..."));
    // TRANSLATORS: The same button once the detail is shown (Windows).
    b.less = Wide(tr("Hide Details..."));
    std::vector<WORD> t;
    DLGTEMPLATE d{};
    d.style = DS_MODALFRAME | DS_SETFONT | DS_SHELLFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.dwExtendedStyle = WS_EX_DLGMODALFRAME;
    d.cdit = 5;
    d.cx = 200;
    d.cy = 60;
    const auto* raw = reinterpret_cast<const WORD*>(&d);
    t.insert(t.end(), raw, raw + sizeof d / sizeof(WORD));
    t.push_back(0); // no menu
    t.push_back(0); // the dialog class
    t.push_back(0); // the title, set when it opens
    t.push_back(8); // the font's points, then its face
    const std::wstring face = L"MS Shell Dlg";
    t.insert(t.end(), face.begin(), face.end());
    t.push_back(0);
    AddItem(t, WS_VISIBLE | SS_ICON, IconId, 0x0082, L"");
    AddItem(t, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, TextId, 0x0082, L"");
    AddItem(t, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, DetailsId, 0x0080, L"");
    AddItem(t, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 0x0080, Wide(tr("OK")));
    AddItem(t, WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
            DetailId, 0x0081, L"");
    // No owner window, like every message of the program.
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                   reinterpret_cast<const DLGTEMPLATE*>(t.data()), nullptr,
                                   DetailBoxProc, reinterpret_cast<LPARAM>(&b)) > 0;
}

} // namespace

void ShowMessageBox(const Message& m) {
    if (!m.detail.empty() && ShowDetailBox(m)) return;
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
