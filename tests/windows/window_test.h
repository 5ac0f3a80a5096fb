// SPDX-License-Identifier: GPL-3.0-or-later
// What the Windows window's tests share: the windows made once for the
// whole program (window_test.cpp), the fixture, and the helpers that
// find, click and answer the native controls and dialogs.
#pragma once

#include <gtest/gtest.h>

#include "win32/dpi.h"
#include "win32/file_dialogs.h"
#include "win32/main_window.h"
#include "win32/text.h"
#include "win32/wait_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/text.h"
#include "cable/port.h"
#include "controller/layout.h"
#include "faults/decoder.h"
#include "report/report_file.h"
#include "settings/port_in_use.h"
#include "support/fault_counts.h"
#include "supportlog/supportlog.h"
#include "win32/print.h"
#include "win32/report_menu.h"

namespace window_test {

using srs::layout::Control;
using srs::layout::Kind;
using srs::win32::TextOf;
using srs::win32::Wide;

inline std::string Env(const char* name, const std::string& otherwise = {}) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? v : otherwise;
}

inline UINT ExpectedDpi() {
    return static_cast<UINT>(std::stoi(Env("SRSDIAG_TEST_DPI", "96")));
}

// Pixels of the layout at the density under test, computed apart from the
// window's own code.
inline int AtDpi(int pixels) {
    return static_cast<int>(pixels * static_cast<double>(ExpectedDpi()) / 96.0 + 0.5);
}

// Where SRSDIAG_TRACE sends the window's support log as it goes.
inline std::filesystem::path TracePath() {
    return std::filesystem::temp_directory_path() /
           ("srsdiag-window-trace-" + std::to_string(GetCurrentProcessId()) + ".txt");
}

// What the program's start would give the window here, with the trace in a
// file of the test's own.
inline srs::ControllerOptions Options() {
    srs::Environment env = srs::ReadEnvironment(std::getenv, _wgetenv);
    env.traceFile = TracePath();
    return srs::win32::WindowOptions(std::move(env));
}

inline void MakeWindows(srs::ControllerOptions options) {
    Form1 = new TForm1(std::move(options));
    Form2 = new TForm2(*Form1);
    Form1->Show();
    srs::win32::ProcessPending();
}

// Runs work as the action of the moment, as a dialog of the window does.
inline bool RunExclusive(const std::function<void()>& work) {
    return Form1->controller().ChooseFirmwareFile([&] {
        work();
        return std::optional<srs::ChosenFile>();
    });
}

inline std::vector<srs::Message> messages;

inline void StopWaiting();

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Form1, nullptr);
        ASSERT_NE(Form1->Handle(), nullptr);
        StopWaiting();
        messages.clear();
        Form1->setMessageSink([](const srs::Message& m) { messages.push_back(m); });
        // No cable unless the test gives one.
        Form1->controller().State().Port = srs::CablePort{"\\\\.\\COM9", {}};
        srs::win32::ProcessPending();
    }
};

using Layout = Window;
using Keyboard = Window;
using Exchange = Window;
using BadInput = Window;

// --- Small helpers ------------------------------------------------------------

inline RECT ScreenRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

// A control's rectangle in the client area of its window.
inline RECT ClientRectOf(HWND control) {
    RECT r = ScreenRect(control);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

inline std::string ClassOf(HWND w) {
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    return srs::win32::Utf8(name);
}

inline LONG StyleOf(HWND w) {
    return GetWindowLongW(w, GWL_STYLE);
}

struct TextSize {
    SIZE extent;
    int lineHeight;
};

// What text measures in a control's face.
inline TextSize Measure(HWND control, const std::wstring& text) {
    const HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TextSize s{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s.extent);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    s.lineHeight = tm.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return s;
}

// The height of the ink of "H" drawn in a font: what a reader sees of its
// size, measured on the pixels rather than taken from the font's metrics.
inline int InkHeightOfH(HFONT font) {
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 64);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all{0, 0, 64, 64};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 4, 4, L"H", 1);
    int top = -1, bottom = -1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return top < 0 ? 0 : bottom - top + 1;
}

inline std::vector<std::wstring> Items(HWND box) {
    std::vector<std::wstring> out;
    const auto n = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        out.push_back(TForm1::ItemText(box, i));
    return out;
}

// Picks an item as a user does with the mouse in the list: the list's
// selection, then its change notification to the window.
inline void Pick(HWND box, const std::wstring& item) {
    const auto i = SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(item.c_str()));
    ASSERT_GE(i, 0) << srs::win32::Utf8(item);
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    SendMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(box));
}

// A key as the keyboard hands it over, through the program's own loop.
inline void PressKey(WPARAM key) {
    const HWND to = GetFocus();
    PostMessageW(to, WM_KEYDOWN, key, 1);
    PostMessageW(to, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
    srs::win32::ProcessPending();
}

// A click as the mouse hands it over: queued, not delivered at once.
inline void PostClick(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(w, WM_LBUTTONUP, 0, at);
}

// The control with the focus, or the combo box whose field has it.
inline HWND FocusedControl() {
    HWND f = GetFocus();
    if (f != nullptr && ClassOf(GetParent(f)) == "ComboBox") f = GetParent(f);
    return f;
}

// Calls step from whatever message loop runs (a modal box's, the pump of an
// exchange) every 20 ms, until it returns true or StopWaiting is called. A
// step may start the next one.
inline std::function<bool()> timedStep;
inline UINT_PTR timer = 0;
inline unsigned generation = 0;

inline void StopWaiting() {
    if (timer != 0) KillTimer(nullptr, timer);
    timer = 0;
    timedStep = nullptr;
}

inline void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    const unsigned current = generation;
    const std::function<bool()> step = timedStep; // the step may replace itself
    if (step && step() && current == generation) StopWaiting();
}

inline void WhileWaiting(std::function<bool()> step) {
    StopWaiting();
    ++generation;
    timedStep = std::move(step);
    timer = SetTimer(nullptr, 0, 20, &OnTimer);
}

// The visible dialog of this thread (a message box, the open dialog).
inline HWND ShownDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM out) -> BOOL {
            if (IsWindowVisible(w) && ClassOf(w) == "#32770") {
                *reinterpret_cast<HWND*>(out) = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

inline std::vector<HWND> ChildrenOfClass(HWND parent, const std::string& cls) {
    struct Search {
        std::string cls;
        std::vector<HWND> found;
    } s{cls, {}};
    EnumChildWindows(
        parent,
        [](HWND w, LPARAM p) -> BOOL {
            auto* search = reinterpret_cast<Search*>(p);
            if (ClassOf(w) == search->cls) search->found.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

inline std::string WindowsPath(const std::filesystem::path& p) {
    return srs::win32::Utf8(p.wstring());
}

// Chooses path in the open dialog once it is up (cancels it for an empty
// path), and tells what the dialog offered.
struct SeenDialog {
    bool found = false;
    HWND owner = nullptr;
    std::vector<std::wstring> filters;
    int filter = -1;
};

inline void AnswerOpenDialog(SeenDialog& seen, const std::wstring& path) {
    WhileWaiting([&seen, path] {
        const HWND dlg = ShownDialog();
        if (dlg == nullptr) return false;
        seen.found = true;
        seen.owner = GetWindow(dlg, GW_OWNER);
        const HWND types = GetDlgItem(dlg, cmb1);
        seen.filters = Items(types);
        seen.filter = static_cast<int>(SendMessageW(types, CB_GETCURSEL, 0, 0));
        if (path.empty()) {
            PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
        } else {
            // The file name field: a combo box in the newer dialogs, an edit before.
            if (SetDlgItemTextW(dlg, cmb13, path.c_str()) == FALSE)
                SetDlgItemTextW(dlg, edt1, path.c_str());
            PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
        }
        return true;
    });
}

inline std::filesystem::path MakeFirmwareFile(const std::string& name, int blocks) {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / name;
    std::string f(16 + 258 * static_cast<std::size_t>(blocks), '\0');
    f[0] = static_cast<char>(0xCD);
    f[11] = static_cast<char>(blocks);
    std::ofstream(p, std::ios::binary) << f;
    return p;
}

inline double MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// --- The window's menus ---------------------------------------------------------

struct MenuItem {
    std::wstring text; // empty for a separator
    UINT id;
    HMENU sub;
    bool checked, grayed;
};

inline std::vector<MenuItem> ItemsOf(HMENU menu) {
    std::vector<MenuItem> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const auto at = static_cast<UINT>(i);
        wchar_t text[256] = {};
        GetMenuStringW(menu, at, text, 256, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, at, MF_BYPOSITION);
        items.push_back({text, GetMenuItemID(menu, i), GetSubMenu(menu, i),
                         (state & MF_CHECKED) != 0, (state & MF_GRAYED) != 0});
    }
    return items;
}

inline std::vector<std::wstring> TextsOf(const std::vector<MenuItem>& items) {
    std::vector<std::wstring> texts;
    for (const auto& item : items)
        texts.push_back(item.text);
    return texts;
}

inline const MenuItem* Find(const std::vector<MenuItem>& items, const std::wstring& text) {
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const MenuItem& item) { return item.text == text; });
    return it == items.end() ? nullptr : &*it;
}

// The settings file in a folder of the test's own: the prefix's stays as it was.
class OwnSettings {
public:
    OwnSettings() : dir_(std::filesystem::temp_directory_path() / "srsdiag-menu-test") {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~OwnSettings() { std::filesystem::remove_all(dir_); }
    OwnSettings(const OwnSettings&) = delete;
    OwnSettings& operator=(const OwnSettings&) = delete;
    std::filesystem::path File() const { return dir_ / "srsdiag" / "srsdiag.ini"; }

private:
    std::filesystem::path dir_;
};

// As the program's next start: the windows made anew.
inline void RestartWindows(srs::ControllerOptions options) {
    delete Form2;
    delete Form1;
    MSG quit; // the closed window asked to quit
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    MakeWindows(std::move(options));
    Form1->setMessageSink([](const srs::Message& m) { messages.push_back(m); });
}

// A click of a mouse button at a point of the screen, as the mouse hands it
// over: down and up are the button's MOUSEEVENTF_ flags.
inline void ClickAt(POINT p, DWORD down, DWORD up) {
    const auto scale = [](LONG v, int metric) {
        return static_cast<LONG>((v * 65535 + GetSystemMetrics(metric) / 2) /
                                 (GetSystemMetrics(metric) - 1));
    };
    INPUT in[3] = {};
    for (auto& i : in) {
        i.type = INPUT_MOUSE;
        i.mi.dx = scale(p.x, SM_CXSCREEN);
        i.mi.dy = scale(p.y, SM_CYSCREEN);
        i.mi.dwFlags = MOUSEEVENTF_ABSOLUTE;
    }
    in[0].mi.dwFlags |= MOUSEEVENTF_MOVE;
    in[1].mi.dwFlags |= down;
    in[2].mi.dwFlags |= up;
    SendInput(3, in, sizeof(INPUT));
}

inline void RightClickAt(POINT p) {
    ClickAt(p, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
}
inline void LeftClickAt(POINT p) {
    ClickAt(p, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

// A point inside a group box on none of the controls it holds.
inline POINT BackgroundOf(HWND box) {
    const RECT r = ScreenRect(box);
    for (LONG y = r.top + (r.bottom - r.top) / 3; y < r.bottom - 4; y += 2)
        for (LONG x = r.left + 6; x < r.right - 6; x += 2) {
            bool onControl = false;
            for (HWND c = GetWindow(Form1->Handle(), GW_CHILD); c != nullptr && !onControl;
                 c = GetWindow(c, GW_HWNDNEXT)) {
                const RECT cr = ScreenRect(c);
                onControl = c != box && IsWindowVisible(c) && PtInRect(&cr, POINT{x, y});
            }
            if (!onControl) return {x, y};
        }
    return {r.left + 3, r.bottom - 3};
}

} // namespace window_test
