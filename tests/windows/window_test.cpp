// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows window in process, as a user meets it: the two windows built
// from the layout tables, the keys, the native message boxes and open
// dialog, and the buttons end to end against srsdiag-sim on COM1.
//
// wine_test.cpp runs this program under Wine on a virtual display: the tests
// without a cable at 96 and at 144 dpi (SRSDIAG_TEST_DPI), and each Road.*
// test on its own with the cable it needs. It also names
//   SRSDIAG_TEST_EXE       srsdiag.exe, whose resources are checked
//   SRSDIAG_TEST_FIRMWARE  the firmware file of the update road
#include <gtest/gtest.h>

#include "win32/dpi.h"
#include "win32/main_window.h"
#include "win32/text.h"
#include "win32/wait_window.h"

#include <commctrl.h>
#include <dlgs.h>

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
#include "settings/port_in_use.h"
#include "support/fault_counts.h"
#include "supportlog/supportlog.h"
#include "win32/print.h"
#include "win32/report_menu.h"

namespace {

using srs::layout::Control;
using srs::layout::Kind;
using srs::win32::TextOf;
using srs::win32::Wide;

std::string Env(const char* name, const std::string& otherwise = {}) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? v : otherwise;
}

UINT ExpectedDpi() {
    return static_cast<UINT>(std::stoi(Env("SRSDIAG_TEST_DPI", "96")));
}

// Pixels of the layout at the density under test, computed apart from the
// window's own code.
int AtDpi(int pixels) {
    return static_cast<int>(pixels * static_cast<double>(ExpectedDpi()) / 96.0 + 0.5);
}

// Where SRSDIAG_TRACE sends the window's support log as it goes.
std::filesystem::path TracePath() {
    return std::filesystem::temp_directory_path() /
           ("srsdiag-window-trace-" + std::to_string(GetCurrentProcessId()) + ".txt");
}

// What the program's start would give the window here, with the trace in a
// file of the test's own.
srs::ControllerOptions Options() {
    srs::Environment env = srs::ReadEnvironment(std::getenv, _wgetenv);
    env.traceFile = TracePath();
    return srs::win32::WindowOptions(std::move(env));
}

void MakeWindows(srs::ControllerOptions options) {
    Form1 = new TForm1(std::move(options));
    Form2 = new TForm2(*Form1);
    Form1->Show();
    srs::win32::ProcessPending();
}

// Runs work as the action of the moment, as a dialog of the window does.
bool RunExclusive(const std::function<void()>& work) {
    return Form1->controller().ChooseFirmwareFile([&] {
        work();
        return std::optional<srs::ChosenFile>();
    });
}

class Windows : public ::testing::Environment {
public:
    void SetUp() override {
        // Before the window's first line, which opens the trace.
        std::filesystem::remove(TracePath());
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        MakeWindows(Options());
    }
    void TearDown() override {
        delete Form2;
        delete Form1;
        std::filesystem::remove(TracePath());
    }
};
[[maybe_unused]] const auto* const windows = ::testing::AddGlobalTestEnvironment(new Windows);

std::vector<srs::Message> messages;

void StopWaiting();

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

RECT ScreenRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

// A control's rectangle in the client area of its window.
RECT ClientRectOf(HWND control) {
    RECT r = ScreenRect(control);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string ClassOf(HWND w) {
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    return srs::win32::Utf8(name);
}

LONG StyleOf(HWND w) {
    return GetWindowLongW(w, GWL_STYLE);
}

struct TextSize {
    SIZE extent;
    int lineHeight;
};

// What text measures in a control's face.
TextSize Measure(HWND control, const std::wstring& text) {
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
int InkHeightOfH(HFONT font) {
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

std::vector<std::wstring> Items(HWND box) {
    std::vector<std::wstring> out;
    const auto n = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        out.push_back(TForm1::ItemText(box, i));
    return out;
}

// Picks an item as a user does with the mouse in the list: the list's
// selection, then its change notification to the window.
void Pick(HWND box, const std::wstring& item) {
    const auto i = SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(item.c_str()));
    ASSERT_GE(i, 0) << srs::win32::Utf8(item);
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    SendMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(box));
}

// A key as the keyboard hands it over, through the program's own loop.
void PressKey(WPARAM key) {
    const HWND to = GetFocus();
    PostMessageW(to, WM_KEYDOWN, key, 1);
    PostMessageW(to, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
    srs::win32::ProcessPending();
}

// A click as the mouse hands it over: queued, not delivered at once.
void PostClick(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(w, WM_LBUTTONUP, 0, at);
}

// The control with the focus, or the combo box whose field has it.
HWND FocusedControl() {
    HWND f = GetFocus();
    if (f != nullptr && ClassOf(GetParent(f)) == "ComboBox") f = GetParent(f);
    return f;
}

// Calls step from whatever message loop runs (a modal box's, the pump of an
// exchange) every 20 ms, until it returns true or StopWaiting is called. A
// step may start the next one.
std::function<bool()> timedStep;
UINT_PTR timer = 0;
unsigned generation = 0;

void StopWaiting() {
    if (timer != 0) KillTimer(nullptr, timer);
    timer = 0;
    timedStep = nullptr;
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    const unsigned current = generation;
    const std::function<bool()> step = timedStep; // the step may replace itself
    if (step && step() && current == generation) StopWaiting();
}

void WhileWaiting(std::function<bool()> step) {
    StopWaiting();
    ++generation;
    timedStep = std::move(step);
    timer = SetTimer(nullptr, 0, 20, &OnTimer);
}

// The visible dialog of this thread (a message box, the open dialog).
HWND ShownDialog() {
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

std::vector<HWND> ChildrenOfClass(HWND parent, const std::string& cls) {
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

std::string WindowsPath(const std::filesystem::path& p) {
    return srs::win32::Utf8(p.wstring());
}

// --- The windows as laid out ----------------------------------------------------

TEST_F(Layout, TheWindowIsAwareOfTheScreensDensity) {
    EXPECT_TRUE(srs::win32::PerMonitorAware()) << "the manifest declares it";
    EXPECT_EQ(Form1->Dpi(), ExpectedDpi());
    EXPECT_EQ(srs::win32::DpiOf(Form1->Handle()), ExpectedDpi());
    EXPECT_EQ(Form2->Dpi(), ExpectedDpi());
}

struct KindCase {
    Kind kind;
    const char* windowClass;
    LONG wanted, unwanted; // style bits
};

const KindCase& NativeKind(Kind k) {
    static const std::vector<KindCase> cases = {
        {Kind::Memo, "Edit", ES_MULTILINE | ES_READONLY | WS_VSCROLL, WS_HSCROLL | ES_AUTOHSCROLL},
        {Kind::Button, "Button", BS_PUSHBUTTON, BS_DEFPUSHBUTTON | BS_GROUPBOX},
        {Kind::GroupBox, "Button", BS_GROUPBOX, WS_TABSTOP},
        {Kind::Label, "Static", SS_NOPREFIX, WS_TABSTOP | SS_NOTIFY},
        {Kind::Edit, "Edit", ES_AUTOHSCROLL, ES_READONLY | ES_MULTILINE},
        {Kind::ComboBox, "ComboBox", CBS_DROPDOWN, CBS_SIMPLE & ~CBS_DROPDOWN},
        {Kind::ProgressBar, "msctls_progress32", 0, WS_TABSTOP},
    };
    for (const auto& c : cases)
        if (c.kind == k) return c;
    return cases.front();
}

struct FormCase {
    const char* name;
    srs::win32::Form* form;
    std::span<const Control> table;
};

std::vector<FormCase> Forms() {
    return {{"Form1", Form1, srs::layout::MainControls},
            {"Form2", Form2, srs::layout::WaitControls}};
}

// Where each control stands in its window's client area at 96 dpi, its
// group boxes' places added: worked out by hand from the layout, so that a
// fault in the window's own sums shows.
POINT LaidOutPlace(std::string_view form, std::string_view name) {
    static const std::map<std::string, POINT> mainPlaces = {
        {"langas", {0, 48}},       {"mfaults", {440, 48}},   {"GroupBox1", {392, 232}},
        {"GroupBox2", {408, 248}}, {"unitid", {453, 260}},   {"mgetid", {448, 288}},
        {"romfile", {424, 328}},   {"mopen", {448, 360}},    {"flashprogress", {408, 400}},
        {"mflash", {448, 432}},    {"GroupBox3", {392, 96}}, {"Label1", {416, 128}},
        {"Label2", {416, 168}},    {"metai", {456, 124}},    {"model", {456, 164}},
        {"GroupBox4", {24, 0}},    {"errcnt", {160, 12}},
    };
    static const std::map<std::string, POINT> wait = {{"Label1", {40, 16}},
                                                      {"ProgressBar1", {40, 48}}};
    const auto& places = form == "Form1" ? mainPlaces : wait;
    const auto it = places.find(std::string(name));
    return it == places.end() ? POINT{-1000, -1000} : it->second;
}

TEST_F(Layout, EveryRowOfTheTablesIsItsNativeControl) {
    // Each tool of the hints: the control, or the area of a group box.
    std::map<UINT_PTR, std::wstring> tools;
    const auto count = static_cast<int>(SendMessageW(Form1->hints, TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[128] = {};
        TTTOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        ti.lpszText = text;
        ASSERT_TRUE(SendMessageW(Form1->hints, TTM_ENUMTOOLSW, static_cast<WPARAM>(i),
                                 reinterpret_cast<LPARAM>(&ti)));
        tools[ti.uId] = text;
    }
    EXPECT_EQ(tools.size(), 4u) << "Read, Open, Start and the frame of the unit identity";

    for (const FormCase& f : Forms()) {
        for (const Control& row : f.table) {
            SCOPED_TRACE(std::string(f.name) + " " + std::string(row.name));
            const HWND w = f.form->Control(row.name);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(GetParent(w), f.form->Handle());
            const KindCase& k = NativeKind(row.kind);
            EXPECT_EQ(ClassOf(w), k.windowClass);
            const LONG style = StyleOf(w);
            if (row.kind == Kind::ComboBox) {
                EXPECT_EQ(style & 3, CBS_DROPDOWN) << "a list with a text field";
            } else if (row.kind == Kind::Button || row.kind == Kind::GroupBox) {
                EXPECT_EQ(style & BS_TYPEMASK, k.wanted);
            } else {
                EXPECT_EQ(style & k.wanted, k.wanted);
            }
            if (row.kind != Kind::ComboBox && row.kind != Kind::Button &&
                row.kind != Kind::GroupBox) {
                EXPECT_EQ(style & k.unwanted, 0);
            }
            EXPECT_TRUE(style & WS_VISIBLE);

            // Place and size, scaled; labels are as big as their text.
            const POINT at = LaidOutPlace(f.name, row.name);
            const RECT r = ClientRectOf(w);
            EXPECT_NEAR(r.left, AtDpi(at.x), 1);
            EXPECT_NEAR(r.top, AtDpi(at.y), 1);
            const std::wstring text = TextOf(w);
            if (row.kind == Kind::Label) {
                const TextSize m = Measure(w, text);
                EXPECT_EQ(r.right - r.left, text.empty() ? AtDpi(3) : m.extent.cx);
                EXPECT_EQ(r.bottom - r.top, m.lineHeight);
            } else {
                EXPECT_NEAR(r.right - r.left, AtDpi(row.width), 1);
                EXPECT_NEAR(r.bottom - r.top, AtDpi(row.height), 1);
            }

            if (row.kind == Kind::ProgressBar) {
                EXPECT_EQ(SendMessageW(w, PBM_GETPOS, 0, 0), 0);
                EXPECT_EQ(SendMessageW(w, PBM_GETRANGE, FALSE, 0), srs::layout::ProgressMax);
            } else if (row.kind != Kind::Label || row.name == "Label1" || row.name == "Label2") {
                EXPECT_EQ(srs::win32::Utf8(text), row.text);
            }

            // The face, at the size the density asks for.
            const auto font = reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0));
            ASSERT_NE(font, nullptr);
            LOGFONTW lf{};
            GetObjectW(font, sizeof lf, &lf);
            const bool bold = row.face == srs::layout::Face::WindowBold ||
                              row.face == srs::layout::Face::TahomaBold;
            EXPECT_EQ(lf.lfWeight, bold ? FW_BOLD : FW_NORMAL);
            EXPECT_EQ(lf.lfHeight, -AtDpi(11));
            // The capital of an 11 pixel face stands 8 pixels high (7 to 9 as
            // the face and its hinting go); a bitmap of a smaller size would
            // stand lower.
            const int h = InkHeightOfH(font);
            EXPECT_GE(h, AtDpi(11) * 7 / 11) << "drawn at its size, not a smaller bitmap";
            EXPECT_LE(h, AtDpi(11) * 9 / 11 + 1);
            if (ExpectedDpi() == 96) {
                const bool tahoma = row.face == srs::layout::Face::Tahoma ||
                                    row.face == srs::layout::Face::TahomaBold;
                EXPECT_EQ(std::wstring(lf.lfFaceName), tahoma ? L"Tahoma" : L"MS Sans Serif");
            }

            // The hint: on the control, or over the group box's area.
            const auto tool =
                tools.find(row.kind == Kind::GroupBox ? static_cast<UINT_PTR>(GetDlgCtrlID(w))
                                                      : reinterpret_cast<UINT_PTR>(w));
            if (f.form != Form1 || row.hint.empty()) {
                EXPECT_TRUE(tool == tools.end());
            } else {
                ASSERT_TRUE(tool != tools.end());
                EXPECT_EQ(srs::win32::Utf8(tool->second), row.hint);
            }
        }
    }
}

// The face a control draws with.
std::wstring FaceOf(HWND control) {
    const HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return face;
}

// At 96 dpi the faces are the ones laid out, and the labels come out at the
// table's sizes; scaled, they are whatever face draws at the scaled size.
TEST_F(Layout, TheFacesAsDrawn) {
    if (ExpectedDpi() != 96) {
        for (const HWND w : {Form1->Label1, Form1->unitid, Form1->langas})
            EXPECT_NE(FaceOf(w), L"") << "some face";
        return;
    }
    EXPECT_EQ(FaceOf(Form1->Label1), L"MS Sans Serif");
    EXPECT_EQ(FaceOf(Form1->langas), L"MS Sans Serif");
    EXPECT_EQ(FaceOf(Form1->unitid), L"Tahoma");
    EXPECT_EQ(FaceOf(Form2->Label1), L"Tahoma");
    for (const auto& [label, size] :
         {std::pair{Form1->Label1, SIZE{22, 13}}, std::pair{Form1->Label2, SIZE{29, 13}}}) {
        const RECT r = ClientRectOf(label);
        EXPECT_EQ(r.right - r.left, size.cx) << srs::win32::Utf8(TextOf(label));
        EXPECT_EQ(r.bottom - r.top, size.cy) << srs::win32::Utf8(TextOf(label));
    }
}

// Z-order: smaller is nearer the top.
int Depth(HWND w) {
    int i = 0;
    for (HWND h = GetWindow(w, GW_HWNDFIRST); h != nullptr && h != w; h = GetWindow(h, GW_HWNDNEXT))
        ++i;
    return i;
}

// What a group box frames lies above it, an inner box above the outer: the
// box's own drawing would hide it otherwise.
TEST_F(Layout, WhatAFrameHoldsLiesAboveIt) {
    for (const FormCase& f : Forms()) {
        for (const Control& row : f.table) {
            const HWND box = f.form->Control(row.parent);
            if (box == nullptr) continue;
            EXPECT_LT(Depth(f.form->Control(row.name)), Depth(box))
                << row.name << " under " << row.parent;
        }
    }
}

TEST_F(Layout, TheGroupBoxHintCoversItsFrame) {
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = Form1->Handle();
    ti.uId = static_cast<UINT_PTR>(GetDlgCtrlID(Form1->GroupBox2));
    ASSERT_TRUE(SendMessageW(Form1->hints, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)));
    const RECT box = ClientRectOf(Form1->GroupBox2);
    EXPECT_EQ(ti.rect.left, box.left);
    EXPECT_EQ(ti.rect.top, box.top);
    EXPECT_EQ(ti.rect.right, box.right);
    EXPECT_EQ(ti.rect.bottom, box.bottom);
}

TEST_F(Layout, Frames) {
    struct Case {
        const char* name;
        srs::win32::Form* form;
        const char* caption;
        SIZE client;
        LONG style, noStyle, exStyle;
    } cases[] = {
        {"Form1",
         Form1,
         "Opel",
         {588, 475},
         WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
         WS_MAXIMIZEBOX | WS_THICKFRAME,
         0},
        {"Form2",
         Form2,
         "",
         {291, 91},
         WS_CAPTION,
         WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME,
         WS_EX_TOOLWINDOW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND w = c.form->Handle();
        EXPECT_EQ(srs::win32::Utf8(TextOf(w)), c.caption);
        RECT client{};
        GetClientRect(w, &client);
        EXPECT_EQ(client.right, AtDpi(c.client.cx));
        EXPECT_EQ(client.bottom, AtDpi(c.client.cy));
        const LONG style = StyleOf(w);
        EXPECT_EQ(style & c.style, c.style);
        EXPECT_EQ(style & c.noStyle, 0) << "fixed size, no other title-bar buttons";
        EXPECT_EQ(GetWindowLongW(w, GWL_EXSTYLE) & c.exStyle, c.exStyle);
        EXPECT_NE(SendMessageW(w, WM_GETICON, ICON_BIG, 0), 0);
        EXPECT_NE(SendMessageW(w, WM_GETICON, ICON_SMALL, 0), 0);
    }
    const RECT main = ScreenRect(Form1->Handle());
    EXPECT_EQ(main.left, AtDpi(199));
    EXPECT_EQ(main.top, AtDpi(102));
    EXPECT_EQ(GetWindow(Form2->Handle(), GW_OWNER), Form1->Handle());
    EXPECT_FALSE(Form2->Visible());
}

// Every caption stays inside its control, every field holds a line of its
// face, and every control inside its group box: nothing clipped, also scaled.
void ExpectNothingClipped() {
    for (const FormCase& f : Forms()) {
        for (const Control& row : f.table) {
            SCOPED_TRACE(std::string(f.name) + " " + std::string(row.name));
            const HWND w = f.form->Control(row.name);
            const RECT r = ClientRectOf(w);
            const TextSize m = Measure(w, TextOf(w));
            const int width = r.right - r.left, height = r.bottom - r.top;
            switch (row.kind) {
            case Kind::Button:
                EXPECT_LE(m.extent.cx + AtDpi(8), width);
                EXPECT_LE(m.lineHeight + AtDpi(4), height);
                break;
            case Kind::GroupBox:
                EXPECT_LE(m.extent.cx + AtDpi(16), width);
                break;
            case Kind::Edit:
            case Kind::ComboBox:
                EXPECT_LE(Measure(w, L"Xy").lineHeight + AtDpi(4), height);
                break;
            default:
                break;
            }
            for (std::string_view parent = row.parent; parent != f.form->Table().front().parent;) {
                const Control* box = nullptr;
                for (const auto& c : f.table)
                    if (c.name == parent) box = &c;
                if (box == nullptr) break;
                const RECT b = ClientRectOf(f.form->Control(box->name));
                EXPECT_TRUE(r.left > b.left && r.top > b.top && r.right < b.right &&
                            r.bottom < b.bottom)
                    << "inside " << box->name;
                parent = box->parent;
            }
        }
    }
}

TEST_F(Layout, NothingIsClipped) {
    ExpectNothingClipped();
}

// What a resource of srsdiag.exe holds.
std::string ResourceText(HMODULE exe, LPCWSTR type, LPCWSTR name) {
    const HRSRC r = FindResourceW(exe, name, type);
    if (r == nullptr) return {};
    const HGLOBAL g = LoadResource(exe, r);
    const auto* data = static_cast<const char*>(LockResource(g));
    return data == nullptr ? std::string() : std::string(data, SizeofResource(exe, r));
}

TEST_F(Layout, TheProgramCarriesItsIconVersionAndManifest) {
    const std::wstring exe = Wide(Env("SRSDIAG_TEST_EXE"));
    ASSERT_FALSE(exe.empty()) << "SRSDIAG_TEST_EXE names srsdiag.exe";
    const HMODULE m = LoadLibraryExW(exe.c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(m, nullptr) << GetLastError();

    // The icon group: 16, 32, 48 and 256 pixels (256 is written as 0).
    const std::string group = ResourceText(m, MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(1));
    ASSERT_GE(group.size(), 6u);
    const auto n = static_cast<unsigned char>(group[4]);
    std::vector<int> sizes;
    for (unsigned i = 0; i < n && 6 + 14 * (i + 1) <= group.size(); ++i) {
        const auto w = static_cast<unsigned char>(group[6 + 14 * i]);
        sizes.push_back(w == 0 ? 256 : w);
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));

    const std::string manifest = ResourceText(m, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
    EXPECT_NE(manifest.find("true/pm"), std::string::npos);
    FreeLibrary(m);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
    wchar_t* version = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                               reinterpret_cast<void**>(&version), &length));
    EXPECT_EQ(srs::win32::Utf8(version), SRSDIAG_VERSION);
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(Layout, TheListsAtStart) {
    std::vector<std::wstring> years;
    for (int y = 1993; y <= 2003; ++y)
        years.push_back(std::to_wstring(y));
    EXPECT_EQ(Items(Form1->metai), years);
    EXPECT_EQ(SendMessageW(Form1->metai, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(TForm1::SelectedIndex(Form1->metai), -1);
    EXPECT_EQ(TextOf(Form1->metai), L"");
}

TEST_F(Layout, TheReportAreaTakesTheCoresLines) {
    auto& io = Form1->controller().Core();
    io.ClearReport();
    io.AppendReport("");
    io.AppendReport("21 - Driver airbag");
    io.AppendReport("");
    EXPECT_EQ(TextOf(Form1->langas), L"\r\n21 - Driver airbag\r\n");
    EXPECT_EQ(SendMessageW(Form1->langas, EM_GETLINECOUNT, 0, 0), 3);
    io.ClearReport();
    EXPECT_EQ(TextOf(Form1->langas), L"");
    io.AppendReport("B0015   Driver airbag");
    EXPECT_EQ(TextOf(Form1->langas), L"B0015   Driver airbag");
    io.ClearReport();
}

TEST_F(Layout, TheLabelsFollowTheirText) {
    auto& io = Form1->controller().Core();
    for (const char* text : {"OPEL-SRS 1.0", "12 errors", "A&B", ""}) {
        SCOPED_TRACE(text);
        io.SetUnitId(text);
        io.SetFaultCount(text);
        for (const HWND l : {Form1->unitid, Form1->errcnt}) {
            EXPECT_EQ(srs::win32::Utf8(TextOf(l)), text);
            const RECT r = ClientRectOf(l);
            const TextSize m = Measure(l, Wide(text));
            EXPECT_EQ(r.right - r.left, *text == '\0' ? AtDpi(3) : m.extent.cx);
            EXPECT_EQ(r.bottom - r.top, m.lineHeight);
        }
        EXPECT_NEAR(ClientRectOf(Form1->unitid).left, AtDpi(392 + 16 + 45), 1);
        EXPECT_NEAR(ClientRectOf(Form1->errcnt).left, AtDpi(24 + 136), 1);
    }
}

TEST_F(Layout, TheUpdateBarShowsTheCoresPosition) {
    const struct {
        int maximum, position;
        double shown;
    } cases[] = {
        {100, 0, 0.0}, {10, 3, 0.3},  {40, 100, 1.0}, {253, 100, 100.0 / 253.0},
        {0, 0, 0.0},   {0, 100, 1.0}, {10, -4, 0.0},
    };
    auto& io = Form1->controller().Core();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.maximum) + " " + std::to_string(c.position));
        io.SetFlashRange(c.maximum);
        io.SetFlashPosition(c.position);
        PBRANGE range{};
        SendMessageW(Form1->flashprogress, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
        EXPECT_EQ(range.iLow, 0);
        ASSERT_GT(range.iHigh, range.iLow) << "an empty range shows nothing";
        const auto pos = static_cast<double>(SendMessageW(Form1->flashprogress, PBM_GETPOS, 0, 0));
        EXPECT_DOUBLE_EQ(pos / range.iHigh, c.shown);
    }
    io.SetFlashRange(100);
    io.SetFlashPosition(0);
}

TEST_F(Layout, TheWaitWindowFollowsTheMainWindow) {
    auto& io = Form1->controller().Core();
    const RECT start = ScreenRect(Form1->Handle());
    for (const POINT to : {POINT{start.left, start.top}, POINT{AtDpi(900), AtDpi(1500)}}) {
        SetWindowPos(Form1->Handle(), nullptr, to.x, to.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        srs::win32::ProcessPending();
        const RECT main = ScreenRect(Form1->Handle());
        ASSERT_EQ(main.left, to.x);
        io.ShowWait();
        EXPECT_TRUE(Form2->Visible());
        EXPECT_NE(GetForegroundWindow(), Form2->Handle()) << "the focus stays";
        const RECT wait = ScreenRect(Form2->Handle());
        EXPECT_EQ(wait.left, main.left + AtDpi(150)) << "not clamped to the screen";
        EXPECT_EQ(wait.top, main.top + AtDpi(200));
        io.SetWaitPosition(0);
        EXPECT_EQ(SendMessageW(Form2->ProgressBar1, PBM_GETPOS, 0, 0), 0);
        io.SetWaitPosition(250);
        EXPECT_EQ(SendMessageW(Form2->ProgressBar1, PBM_GETPOS, 0, 0), 100);
        io.HideWait();
        EXPECT_FALSE(Form2->Visible());
        io.HideWait(); // hiding a hidden window does nothing
        EXPECT_FALSE(Form2->Visible());
    }
    // The wait window cannot be closed from outside; the read hides it.
    io.ShowWait();
    SendMessageW(Form2->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(Form2->Visible());
    io.HideWait();
    SetWindowPos(Form1->Handle(), nullptr, start.left, start.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    srs::win32::ProcessPending();
}

// --- Keys -------------------------------------------------------------------------

TEST_F(Keyboard, TabFollowsTheTable) {
    const std::vector<HWND> order{Form1->langas,  Form1->mfaults, Form1->mgetid,
                                  Form1->romfile, Form1->mopen,   Form1->mflash,
                                  Form1->metai,   Form1->model,   Form1->langas};
    SetFocus(Form1->langas);
    ASSERT_EQ(FocusedControl(), Form1->langas);
    for (std::size_t i = 1; i < order.size(); ++i) {
        PressKey(VK_TAB);
        EXPECT_EQ(FocusedControl(), order[i]) << "step " << i;
    }
    EXPECT_EQ(TextOf(Form1->langas), L"") << "the report area took no tab";
}

TEST_F(Keyboard, ArrowsEnterAndEscapeInTheLists) {
    SendMessageW(Form1->metai, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendMessageW(Form1->model, CB_RESETCONTENT, 0, 0);
    SetFocus(Form1->metai);
    PressKey(VK_DOWN); // the first year
    EXPECT_EQ(TForm1::SelectedIndex(Form1->metai), 0);
    EXPECT_EQ(TextOf(Form1->metai), L"1993");
    EXPECT_EQ(Items(Form1->model).size(), 4u) << "the year's models are offered";
    PressKey(VK_DOWN);
    EXPECT_EQ(TextOf(Form1->metai), L"1994");

    // With the model list open: the arrows move in it, Enter takes the item
    // and closes it, Escape closes it; the window stays.
    SetFocus(Form1->model);
    SendMessageW(Form1->model, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(SendMessageW(Form1->model, CB_GETDROPPEDSTATE, 0, 0));
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    EXPECT_FALSE(SendMessageW(Form1->model, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(TForm1::SelectedIndex(Form1->model), 0);
    EXPECT_EQ(TextOf(Form1->model), Items(Form1->model).front());

    SendMessageW(Form1->model, CB_SHOWDROPDOWN, TRUE, 0);
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(SendMessageW(Form1->model, CB_GETDROPPEDSTATE, 0, 0));

    // Enter and Escape on a button: no click, no closing.
    SetFocus(Form1->mgetid);
    PressKey(VK_RETURN);
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(IsWindowVisible(Form1->Handle()));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(FocusedControl(), Form1->mgetid);
}

// --- Messages and the open dialog -------------------------------------------------

// The system's icons of the message boxes.
const LPCWSTR ErrorIcon = MAKEINTRESOURCEW(32513);
const LPCWSTR WarningIcon = MAKEINTRESOURCEW(32515);
const LPCWSTR InformationIcon = MAKEINTRESOURCEW(32516);

struct SeenBox {
    bool found = false;
    std::wstring title, text;
    HICON icon = nullptr;
    HWND owner = nullptr;
    std::vector<int> buttons;
};

// Answers the box once it is up, as a user would, and tells what it showed.
void AnswerBox(SeenBox& seen) {
    WhileWaiting([&seen] {
        const HWND box = ShownDialog();
        if (box == nullptr) return false;
        seen.found = true;
        seen.title = TextOf(box);
        seen.owner = GetWindow(box, GW_OWNER);
        for (const HWND s : ChildrenOfClass(box, "Static")) {
            if ((StyleOf(s) & SS_TYPEMASK) == SS_ICON)
                seen.icon = reinterpret_cast<HICON>(SendMessageW(s, STM_GETICON, 0, 0));
            else if (!TextOf(s).empty())
                seen.text = TextOf(s);
        }
        for (const HWND b : ChildrenOfClass(box, "Button"))
            seen.buttons.push_back(GetDlgCtrlID(b));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return true;
    });
}

TEST_F(Exchange, MessagesAreNativeBoxes) {
    const struct {
        const char* name;
        bool viaButton; // else straight through the window's UserIO
        std::string text, title;
        srs::Icon icon;
        std::string detail;
        LPCWSTR systemIcon;
        std::wstring shownStart, shownEnd;
    } cases[] = {
        {"Read without COM1", true, "", "Error", srs::Icon::Error, "", ErrorIcon,
         L"Can`t open COM1 port !\r\n\r\nDevice: \\\\.\\COM9\r\nReason: ",
         L"Choose the cable's port with a right click on the window: Cable port."},
        {"two lines", false, "  Block CRC error !\r  File is corrupted.", "Error", srs::Icon::Error,
         "", ErrorIcon, L"  Block CRC error !\r\n  File is corrupted.", L""},
        {"warning", false, "Select vehicle type !", "Opel", srs::Icon::Warning, "", WarningIcon,
         L"Select vehicle type !", L""},
        {"information", false, "Update completed successfully !", "Info", srs::Icon::Information,
         "", InformationIcon, L"Update completed successfully !", L""},
        {"detail", false, "Can`t read file !", "Error", srs::Icon::Error,
         "Z:\\gone.bin: No such file", ErrorIcon,
         L"Can`t read file !\r\n\r\nZ:\\gone.bin: No such file", L""},
    };
    Form1->setMessageSink({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeenBox seen;
        AnswerBox(seen);
        if (c.viaButton)
            SendMessageW(Form1->mgetid, BM_CLICK, 0, 0);
        else
            Form1->controller().Core().ShowMessage(c.text, c.title, c.icon, c.detail);

        ASSERT_TRUE(seen.found) << "no message box came up";
        EXPECT_EQ(srs::win32::Utf8(seen.title), c.title);
        EXPECT_EQ(seen.text.rfind(c.shownStart, 0), 0u) << srs::win32::Utf8(seen.text);
        EXPECT_GE(seen.text.size(), c.shownEnd.size());
        EXPECT_EQ(
            seen.text.substr(seen.text.size() - std::min(seen.text.size(), c.shownEnd.size())),
            c.shownEnd);
        EXPECT_EQ(seen.icon, LoadIconW(nullptr, c.systemIcon));
        EXPECT_EQ(seen.owner, nullptr);
        EXPECT_EQ(seen.buttons, std::vector<int>{IDOK});
        EXPECT_EQ(ShownDialog(), nullptr);
    }
}

// Chooses path in the open dialog once it is up (cancels it for an empty
// path), and tells what the dialog offered.
struct SeenDialog {
    bool found = false;
    HWND owner = nullptr;
    std::vector<std::wstring> filters;
    int filter = -1;
};

void AnswerOpenDialog(SeenDialog& seen, const std::wstring& path) {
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

std::filesystem::path MakeFirmwareFile(const std::string& name, int blocks) {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / name;
    std::string f(16 + 258 * static_cast<std::size_t>(blocks), '\0');
    f[0] = static_cast<char>(0xCD);
    f[11] = static_cast<char>(blocks);
    std::ofstream(p, std::ios::binary) << f;
    return p;
}

TEST_F(Exchange, TheOpenDialogIsNative) {
    EXPECT_EQ(srs::win32::OpenFilterString(),
              std::wstring(L"All files\0*.*\0Bin files\0*.bin\0\0", 31));
    const std::filesystem::path file = MakeFirmwareFile("srsdiag cable.bin", 1);
    SetWindowTextW(Form1->romfile, L"earlier.bin");

    SeenDialog cancelled;
    AnswerOpenDialog(cancelled, L"");
    SendMessageW(Form1->mopen, BM_CLICK, 0, 0);
    ASSERT_TRUE(cancelled.found) << "no open dialog came up";
    EXPECT_EQ(cancelled.owner, Form1->Handle());
    EXPECT_EQ(cancelled.filters, (std::vector<std::wstring>{L"All files", L"Bin files"}));
    EXPECT_EQ(cancelled.filter, 0);
    EXPECT_EQ(TextOf(Form1->romfile), L"earlier.bin");

    SeenDialog chosen;
    AnswerOpenDialog(chosen, file.wstring());
    SendMessageW(Form1->mopen, BM_CLICK, 0, 0);
    ASSERT_TRUE(chosen.found);
    EXPECT_EQ(TextOf(Form1->romfile), L"srsdiag cable.bin");
    EXPECT_EQ(Form1->controller().State().Rom.RomFileName, WindowsPath(file));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(Form1->controller().Busy());
    std::filesystem::remove(file);
    SetWindowTextW(Form1->romfile, L"");
}

// --- What the window does while an exchange holds its one thread --------------------

// Counts what reaches a window of its own.
struct Counter {
    HWND hwnd = nullptr;
    int paints = 0, posts = 0;
    static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        auto* c = reinterpret_cast<Counter*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        if (c != nullptr && msg == WM_PAINT) ++c->paints;
        if (c != nullptr && msg == WM_APP) ++c->posts;
        return DefWindowProcW(w, msg, wp, lp);
    }
    Counter() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"srsdiag.test.Counter";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(WS_EX_NOACTIVATE, wc.lpszClassName, L"", WS_POPUP, 0, 0, 50, 50,
                               nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        srs::win32::ProcessPending();
    }
    ~Counter() { DestroyWindow(hwnd); }
};

double MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

TEST_F(Exchange, ALongPauseKeepsPaintingAShortOneDoesNotLook) {
    Counter counter;
    const int before = counter.paints;
    int during = 0, postsDuringShort = -1;
    double elapsed = 0, shortElapsed = 0;
    ASSERT_TRUE(RunExclusive([&] {
        // Queued: only a look at the queue delivers them.
        PostMessageW(counter.hwnd, WM_APP, 0, 0);
        auto t = std::chrono::steady_clock::now();
        Form1->controller().Core().Pause(3);
        shortElapsed = MsSince(t);
        postsDuringShort = counter.posts;

        InvalidateRect(counter.hwnd, nullptr, TRUE);
        t = std::chrono::steady_clock::now();
        Form1->controller().Core().Pause(300);
        elapsed = MsSince(t);
        during = counter.paints;
    }));
    EXPECT_EQ(postsDuringShort, 0) << "a pause between bytes must not wait on the windows";
    EXPECT_GE(shortElapsed, 3.0);
    EXPECT_GT(during, before) << "nothing was painted during the long pause";
    EXPECT_EQ(counter.posts, 1);
    EXPECT_GE(elapsed, 300.0);
    EXPECT_LT(elapsed, 10000.0);
}

// While an exchange runs, no click, key, close or second call starts or
// changes anything, neither during it nor once it is over.
TEST_F(Exchange, NothingElseStartsWhileOneRuns) {
    auto& io = Form1->controller().Core();
    io.ClearReport();
    io.AppendReport("earlier report"); // a fault read that started would clear it
    SetWindowTextW(Form1->romfile, L"fw.bin");
    Pick(Form1->metai, L"1998");
    const auto year = SendMessageW(Form1->metai, CB_GETCURSEL, 0, 0);
    const auto models = SendMessageW(Form1->model, CB_GETCOUNT, 0, 0);

    bool nested = true, stillThere = false;
    ASSERT_TRUE(RunExclusive([&] {
        WhileWaiting([&] {
            SendMessageW(Form1->mgetid, BM_CLICK, 0, 0); // reaches the handler, which refuses
            PostClick(Form1->mfaults);
            PostClick(Form1->mflash);
            PostMessageW(Form1->romfile, WM_CHAR, 'x', 1);
            SendMessageW(Form1->Handle(), WM_CLOSE, 0, 0);
            PostMessageW(Form1->Handle(), WM_CLOSE, 0, 0);
            PostMessageW(Form1->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
            PostMessageW(Form1->Handle(), WM_NCLBUTTONDOWN, HTCLOSE, 0);
            nested = RunExclusive([] {});
            return true;
        });
        io.Pause(300);
        stillThere = IsWindow(Form1->Handle()) != FALSE;
        // Input of the last moments is still queued when the work ends.
        PostClick(Form1->mgetid);
        PostClick(Form1->mfaults);
        SetFocus(Form1->metai);
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_DOWN, 1);
        PostMessageW(Form1->romfile, WM_CHAR, 'y', 1);
    }));
    srs::win32::ProcessPending();

    EXPECT_TRUE(stillThere);
    ASSERT_TRUE(IsWindow(Form1->Handle()));
    EXPECT_TRUE(IsWindowVisible(Form1->Handle()));
    EXPECT_FALSE(nested);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(TextOf(Form1->langas), L"earlier report");
    EXPECT_EQ(TextOf(Form1->romfile), L"fw.bin");
    EXPECT_EQ(SendMessageW(Form1->metai, CB_GETCURSEL, 0, 0), year);
    EXPECT_EQ(SendMessageW(Form1->model, CB_GETCOUNT, 0, 0), models);

    // The same click with no exchange running does start one.
    PostClick(Form1->mgetid);
    srs::win32::ProcessPending();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Can`t open COM1 port !");
    io.ClearReport();
    SetWindowTextW(Form1->romfile, L"");
}

// A message box of an exchange runs its own loop; input to the windows is
// dropped there too, while the box itself answers.
TEST_F(Exchange, InputDuringAMessageBoxOfAnExchangeIsDropped) {
    Form1->setMessageSink({});
    SetWindowTextW(Form1->romfile, L"fw.bin");
    bool answered = false;
    ASSERT_TRUE(RunExclusive([&] {
        WhileWaiting([&] {
            const HWND box = ShownDialog();
            if (box == nullptr) return false;
            PostMessageW(Form1->romfile, WM_CHAR, 'x', 1);
            PostClick(Form1->mgetid);
            WhileWaiting([&answered, box] {
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                answered = true;
                return true;
            });
            return true;
        });
        Form1->controller().Core().ShowMessage("Communication lost !", "Error", srs::Icon::Error,
                                               {});
    }));
    srs::win32::ProcessPending();
    EXPECT_TRUE(answered);
    EXPECT_EQ(TextOf(Form1->romfile), L"fw.bin");
    EXPECT_EQ(ShownDialog(), nullptr) << "the Read button started nothing";
    SetWindowTextW(Form1->romfile, L"");
}

TEST_F(Exchange, NoClosingWhileBusyClosingAfter) {
    // Closing is tried on a window of its own; the program's must stay.
    bool refused = false;
    ASSERT_TRUE(RunExclusive([&] {
        SendMessageW(Form1->Handle(), WM_CLOSE, 0, 0);
        refused = IsWindow(Form1->Handle()) != FALSE;
    }));
    EXPECT_TRUE(refused);
}

// --- Bad input ------------------------------------------------------------------------

TEST_F(BadInput, TypedTextIsNoChoice) {
    Pick(Form1->metai, L"1998");
    Pick(Form1->model, L"Astra-F");
    ASSERT_GE(TForm1::SelectedIndex(Form1->model), 0);
    auto& io = Form1->controller().Core();
    io.AppendReport("earlier report");
    io.SetFaultCount("earlier");

    // A letter typed after the chosen model: that is no model any more.
    SetFocus(Form1->model);
    SendMessageW(GetFocus(), EM_SETSEL, 7, 7);
    PostMessageW(GetFocus(), WM_CHAR, 'x', 1);
    srs::win32::ProcessPending();
    ASSERT_EQ(TextOf(Form1->model), L"Astra-Fx");
    EXPECT_EQ(TForm1::SelectedIndex(Form1->model), -1);
    SendMessageW(Form1->mfaults, BM_CLICK, 0, 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(TextOf(Form1->langas), L"");
    EXPECT_EQ(TextOf(Form1->errcnt), L""); // cleared with the report

    // A year typed into the year box chooses nothing: the model list stays.
    const std::vector<std::wstring> models = Items(Form1->model);
    SetFocus(Form1->metai);
    SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
    for (const wchar_t c : std::wstring(L"2002"))
        PostMessageW(GetFocus(), WM_CHAR, c, 1);
    srs::win32::ProcessPending();
    EXPECT_EQ(TextOf(Form1->metai), L"2002");
    EXPECT_EQ(Items(Form1->model), models);
    EXPECT_TRUE(messages.empty());
    io.SetFaultCount("");
}

TEST_F(BadInput, AFirmwareFileThatVanished) {
    const std::filesystem::path file = MakeFirmwareFile("vanishing.bin", 1);
    SeenDialog seen;
    AnswerOpenDialog(seen, file.wstring());
    SendMessageW(Form1->mopen, BM_CLICK, 0, 0);
    ASSERT_EQ(TextOf(Form1->romfile), L"vanishing.bin");
    std::filesystem::remove(file);

    SendMessageW(Form1->mflash, BM_CLICK, 0, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.rfind("Can`t read file !\r", 0), 0u) << messages[0].text;
    EXPECT_EQ(messages[0].title, "Error");
    EXPECT_NE(messages[0].detail.find("vanishing.bin"), std::string::npos) << messages[0].detail;
    for (const HWND b : {Form1->mgetid, Form1->mopen, Form1->mflash})
        EXPECT_TRUE(IsWindowEnabled(b));
    EXPECT_FALSE(Form1->controller().Busy());

    // And with no file chosen at all.
    messages.clear();
    SetWindowTextW(Form1->romfile, L"");
    SendMessageW(Form1->mflash, BM_CLICK, 0, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Open file first !");
}

TEST_F(BadInput, AMissingPort) {
    Form1->controller().Core().SetUnitId("earlier");
    SendMessageW(Form1->mgetid, BM_CLICK, 0, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Can`t open COM1 port !");
    EXPECT_EQ(messages[0].title, "Error");
    EXPECT_EQ(messages[0].icon, srs::Icon::Error);
    EXPECT_NE(messages[0].detail.find("COM9"), std::string::npos) << messages[0].detail;
    EXPECT_EQ(TextOf(Form1->unitid), L"earlier");
    Form1->controller().Core().SetUnitId("");
}

// --- The window's menus ---------------------------------------------------------

struct MenuItem {
    std::wstring text; // empty for a separator
    UINT id;
    HMENU sub;
    bool checked, grayed;
};

std::vector<MenuItem> ItemsOf(HMENU menu) {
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

std::vector<std::wstring> TextsOf(const std::vector<MenuItem>& items) {
    std::vector<std::wstring> texts;
    for (const auto& item : items)
        texts.push_back(item.text);
    return texts;
}

const MenuItem* Find(const std::vector<MenuItem>& items, const std::wstring& text) {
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
void RestartWindows(srs::ControllerOptions options) {
    delete Form2;
    delete Form1;
    MSG quit; // the closed window asked to quit
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    MakeWindows(std::move(options));
    Form1->setMessageSink([](const srs::Message& m) { messages.push_back(m); });
}

// A right click at a point of the screen, as the mouse makes it.
void RightClickAt(POINT p) {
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
    in[1].mi.dwFlags |= MOUSEEVENTF_RIGHTDOWN;
    in[2].mi.dwFlags |= MOUSEEVENTF_RIGHTUP;
    SendInput(3, in, sizeof(INPUT));
}

// A point inside a group box on none of the controls it holds.
POINT BackgroundOf(HWND box) {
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

// The cable's port from the system menu and from the context menu: the
// caption names it, the next Read talks to it, and the next start of the
// window remembers it.
TEST_F(Exchange, TheCablePortFromTheMenus) {
    const auto listing = [] {
        rs232::SerialPortInfo p;
        p.value = p.name = "COM7";
        p.device = "\\\\.\\COM7";
        p.friendly = "USB Serial Port (COM7)";
        return std::vector<rs232::SerialPortInfo>{p};
    };
    {
        OwnSettings settings;
        // A window started now, with the one port of the listing.
        srs::ControllerOptions options = Options();
        options.environment.com1.reset();
        options.environment.settingsFile = settings.File();
        options.listPorts = listing;
        RestartWindows(options);

        // The system menu's submenu is filled as it opens.
        const auto openPorts = [] {
            SendMessageW(Form1->Handle(), WM_INITMENUPOPUP,
                         reinterpret_cast<WPARAM>(Form1->SystemPortMenu()), MAKELPARAM(0, TRUE));
            return ItemsOf(Form1->SystemPortMenu());
        };
        const auto pick = [&](const std::wstring& label) {
            const auto items = openPorts();
            const MenuItem* item = Find(items, label);
            ASSERT_NE(item, nullptr) << srs::win32::Utf8(label);
            ASSERT_FALSE(item->grayed);
            SendMessageW(Form1->Handle(), WM_SYSCOMMAND, item->id, 0);
        };
        const auto readId = [] {
            messages.clear();
            Form1->controller().Core().SetUnitId("");
            SendMessageW(Form1->mgetid, BM_CLICK, 0, 0);
            return TextOf(Form1->unitid);
        };

        const auto system = ItemsOf(GetSystemMenu(Form1->Handle(), FALSE));
        const MenuItem* ports = Find(system, L"Cable port");
        ASSERT_NE(ports, nullptr);
        EXPECT_EQ(ports->sub, Form1->SystemPortMenu());
        EXPECT_NE(Find(system, L"About srsdiag"), nullptr);
        auto items = openPorts();
        EXPECT_EQ(TextsOf(items),
                  (std::vector<std::wstring>{L"Automatic", L"USB Serial Port (COM7)",
                                             L"Demo cable (no hardware)"}));
        EXPECT_TRUE(items[0].checked && !items[1].checked && !items[2].checked);

        pick(L"Demo cable (no hardware)");
        EXPECT_EQ(TextOf(Form1->Handle()), L"Opel - demo cable");
        EXPECT_EQ(readId(), L"DEMO 1.0");
        EXPECT_TRUE(messages.empty()) << messages.front().text;
        {
            std::ifstream ini(settings.File()); // closed before the next save replaces it
            const std::string saved{std::istreambuf_iterator<char>(ini),
                                    std::istreambuf_iterator<char>()};
            EXPECT_NE(saved.find("port=demo"), std::string::npos) << saved;
        }

        messages.clear();
        pick(L"USB Serial Port (COM7)");
        EXPECT_TRUE(messages.empty()) << messages.front().text;
        EXPECT_EQ(TextOf(Form1->Handle()), L"Opel - COM7");
        EXPECT_TRUE(Find(openPorts(), L"USB Serial Port (COM7)")->checked);
        EXPECT_EQ(readId(), L"");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Can`t open COM1 port !");
        EXPECT_NE(messages[0].detail.find("COM7"), std::string::npos) << messages[0].detail;

        RestartWindows(options);
        EXPECT_EQ(TextOf(Form1->Handle()), L"Opel - COM7");
        EXPECT_EQ(Form1->controller().Port().choice.value, "COM7");

        // A right click on a group box's background opens the context menu;
        // the keyboard picks its last entry there.
        std::vector<std::wstring> shown;
        WhileWaiting([&shown] {
            const HWND popup = FindWindowW(L"#32768", nullptr);
            if (popup == nullptr || !IsWindowVisible(popup)) return false;
            const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
            shown = TextsOf(ItemsOf(menu));
            PostMessageW(popup, WM_KEYDOWN, VK_UP, 0);
            PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
            return true;
        });
        messages.clear();
        SetForegroundWindow(Form1->Handle());
        RightClickAt(BackgroundOf(Form1->GroupBox2));
        for (int i = 0; i < 100 && messages.empty(); ++i) {
            srs::win32::ProcessPending();
            Sleep(20);
        }
        StopWaiting();
        EXPECT_EQ(shown,
                  (std::vector<std::wstring>{L"Cable port", L"Language", L"", L"About srsdiag"}));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, "About srsdiag");
        EXPECT_EQ(messages[0].text.rfind("srsdiag ", 0), 0u) << messages[0].text;
        EXPECT_NE(messages[0].text.find("\rCable port: COM7 ("), std::string::npos)
            << messages[0].text;

        pick(L"Automatic");
        EXPECT_EQ(TextOf(Form1->Handle()), L"Opel"); // Wine's COM1, which automatic finds
    }
    RestartWindows(Options());
}

// Whether a control's face has its own glyph for every letter: one it
// lacks would be drawn as a box or borrowed from a face of other sizes.
bool FaceHasLetters(HWND control, const std::wstring& letters) {
    const HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    std::vector<WORD> glyphs(letters.size());
    const DWORD got = GetGlyphIndicesW(dc, letters.c_str(), static_cast<int>(letters.size()),
                                       glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return got == letters.size() &&
           std::find(glyphs.begin(), glyphs.end(), WORD{0xFFFF}) == glyphs.end();
}

// Every language, chosen from the menu as a user does: each text in its
// control in the window's own faces, each label clear of the controls
// beside it, every control's face with the language's letters (the report
// area's too), and the count in the widest forms a report shows.
TEST_F(Layout, EveryLanguageFits) {
    {
        OwnSettings settings;
        srs::ControllerOptions options = Options();
        options.environment.settingsFile = settings.File();
        RestartWindows(options);
        const struct {
            const char* code;
            const wchar_t* read; // the button's text as the catalogue has it
            const wchar_t* letters;
        } languages[] = {
            {"en", L"Read fault codes", L""},
            {"de", L"Fehler lesen", L"\u00e4\u00f6\u00fc\u00df\u00c4\u00d6\u00dc"},
            {"pl", L"Czytaj usterki",
             L"\u0105\u0107\u0119\u0142\u0144\u00f3\u015b\u017a\u017c\u0104\u0106\u0118"
             L"\u0141\u0143\u00d3\u015a\u0179\u017b"},
        };
        for (const auto& l : languages) {
            SCOPED_TRACE(l.code);
            Form1->controller().ChooseLanguage(l.code);
            srs::win32::ProcessPending();
            EXPECT_EQ(TextOf(Form1->mfaults), l.read);
            ExpectNothingClipped();
            for (const FormCase& f : Forms())
                for (const Control& row : f.table) {
                    const HWND w = f.form->Control(row.name);
                    EXPECT_TRUE(FaceHasLetters(w, l.letters)) << f.name << " " << row.name;
                    if (row.kind != Kind::Label) continue;
                    const RECT r = ClientRectOf(w);
                    for (const Control& other : f.table) {
                        if (other.parent != row.parent || other.name == row.name) continue;
                        const RECT o = ClientRectOf(f.form->Control(other.name));
                        RECT meet{};
                        EXPECT_FALSE(IntersectRect(&meet, &r, &o))
                            << f.name << " " << row.name << " meets " << other.name;
                    }
                }
            const RECT box = ClientRectOf(Form1->Control("GroupBox4"));
            for (const std::string& count : srs::test::FaultCountCaptions()) {
                Form1->SetFaultCount(count);
                EXPECT_LT(ClientRectOf(Form1->errcnt).right, box.right) << count;
            }
            Form1->SetFaultCount("");
        }
    }
    RestartWindows(Options());
}

// --- The report to keep and the log for support ------------------------------------

// A folder of its own, with a name beyond any code page's ASCII.
class ReportToKeep : public Window {
protected:
    void SetUp() override {
        Window::SetUp();
        folder_ = std::filesystem::temp_directory_path() /
                  (L"srsdiag Berichte \u00e4\u00f6\u00fc \u20ac " +
                   std::to_wstring(GetCurrentProcessId()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        for (const auto& f : std::filesystem::directory_iterator(folder_, ignored))
            SetFileAttributesW(f.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::filesystem::remove_all(folder_, ignored);
        Form1->controller().State().Port = srs::CablePort{"\\\\.\\COM9", {}};
    }
    std::filesystem::path folder_;

    // A fault read of a 1998 Astra-F: from the built-in demo cable (5
    // faults), or from the missing COM9, which fails.
    static void Read(bool demo) {
        Form1->controller().State().Port =
            demo ? srs::DemoCable() : srs::CablePort{"\\\\.\\COM9", {}};
        Pick(Form1->metai, L"1998");
        Pick(Form1->model, L"Astra-F");
        SendMessageW(Form1->mfaults, BM_CLICK, 0, 0);
        srs::win32::ProcessPending();
        ASSERT_EQ(TextOf(Form1->errcnt), demo ? L"5 errors" : L"");
        ASSERT_EQ(messages.size(), demo ? 0u : 1u);
        messages.clear();
    }
    std::vector<std::wstring> Files() const {
        std::vector<std::wstring> names;
        for (const auto& f : std::filesystem::directory_iterator(folder_))
            names.push_back(f.path().filename().wstring());
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct ShownMenu {
    bool found = false;
    std::vector<std::wstring> items; // "-" for a separator
    std::vector<bool> enabled;
};

// Reads the popup menu once it is up, then closes it.
void ReadMenu(ShownMenu& seen) {
    WhileWaiting([&seen] {
        const HWND w = FindWindowW(L"#32768", nullptr);
        if (w == nullptr || !IsWindowVisible(w)) return false;
        const auto menu = reinterpret_cast<HMENU>(SendMessageW(w, MN_GETHMENU, 0, 0));
        for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
            wchar_t text[128] = {};
            const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
            GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
            seen.items.push_back(state & MF_SEPARATOR ? L"-" : text);
            seen.enabled.push_back((state & (MF_GRAYED | MF_DISABLED)) == 0);
        }
        seen.found = true;
        EndMenu();
        return true;
    });
}

// The main window's own WM_CONTEXTMENU, counted.
int mainContextMenus = 0;
LRESULT CALLBACK CountContextMenus(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == WM_CONTEXTMENU) ++mainContextMenus;
    return DefSubclassProc(w, msg, wp, lp);
}

// Ctrl and a key, through the program's loop.
void PressCtrl(WPARAM key) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE before = keys[VK_CONTROL];
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    PressKey(key);
    keys[VK_CONTROL] = before;
    SetKeyboardState(keys);
}

// Before any read, after a failed one: nothing to save or print, by the menu
// or by the keys. After a decoded read both are offered; the log always is.
TEST_F(ReportToKeep, OfferedOnlyAfterADecodedRead) {
    SetWindowSubclass(Form1->Handle(), &CountContextMenus, 77, 0);
    mainContextMenus = 0;
    const std::vector<std::wstring> items{
        L"&Copy", L"Select &All",         L"-", L"&Save report...\tCtrl+S", L"&Print...\tCtrl+P",
        L"-",     L"Save support &log..."};
    for (const bool demo : {false, true, false}) {
        SCOPED_TRACE(demo ? "after the demo cable's read" : "after a failed read");
        Read(demo);
        EXPECT_EQ(Form1->controller().CanSaveReport(), demo);
        for (const bool byKeyboard : {false, true}) {
            SCOPED_TRACE(byKeyboard ? "Shift+F10" : "right click");
            ShownMenu seen;
            ReadMenu(seen);
            if (byKeyboard) {
                SetFocus(Form1->langas);
                SendMessageW(Form1->langas, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Form1->langas),
                             -1);
            } else {
                PostMessageW(Form1->langas, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
                PostMessageW(Form1->langas, WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
                srs::win32::ProcessPending();
            }
            StopWaiting();
            ASSERT_TRUE(seen.found) << "no menu came up";
            EXPECT_EQ(seen.items, items);
            EXPECT_EQ(seen.enabled,
                      (std::vector<bool>{false, demo, false, demo, demo, false, true}));
        }
        // Ctrl+S and Ctrl+P open their dialogs only when there is a report.
        for (const WPARAM key : {WPARAM{'S'}, WPARAM{'P'}}) {
            bool dialog = false;
            WhileWaiting([&dialog] {
                const HWND d = ShownDialog();
                if (d == nullptr) return false;
                dialog = true;
                PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                return true;
            });
            SetFocus(Form1->mfaults);
            PressCtrl(key);
            StopWaiting();
            // Wine without a printer may answer Print with a box, not a dialog.
            if (key == 'S') {
                EXPECT_EQ(dialog, demo);
            }
            if (!demo) {
                EXPECT_FALSE(dialog);
            }
            messages.clear();
        }
    }
    EXPECT_EQ(mainContextMenus, 0) << "the report area's menu is its own";
    RemoveWindowSubclass(Form1->Handle(), &CountContextMenus, 77);
}

// The count "Not decoded" has a hint over it that tells where the bytes
// that were read are kept; a decoded read's count has none.
TEST_F(ReportToKeep, TheUndecodedCountsHintTellsWhereTheBytesAreKept) {
    const struct {
        const wchar_t* model;
        const wchar_t* count;
        std::string hint; // "" for none
    } cases[] = {
        {L"Movano", L"Not decoded",
         "This module type is not decoded; Save report... keeps the fault bytes that were read."},
        {L"Astra-F", L"5 errors", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(srs::win32::Utf8(c.model));
        Form1->controller().State().Port = srs::DemoCable();
        Pick(Form1->metai, L"1998");
        Pick(Form1->model, c.model);
        SendMessageW(Form1->mfaults, BM_CLICK, 0, 0);
        srs::win32::ProcessPending();
        ASSERT_EQ(TextOf(Form1->errcnt), c.count);
        wchar_t text[160] = {};
        TTTOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        ti.hwnd = Form1->Handle();
        ti.uId = static_cast<UINT_PTR>(GetDlgCtrlID(Form1->errcnt));
        ti.lpszText = text;
        const bool shown =
            SendMessageW(Form1->hints, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
        EXPECT_EQ(shown, !c.hint.empty());
        if (!shown) continue;
        EXPECT_EQ(srs::win32::Utf8(text), c.hint);
        const RECT count = ClientRectOf(Form1->errcnt);
        EXPECT_EQ(ti.rect.left, count.left);
        EXPECT_EQ(ti.rect.right, count.right);
    }
}

// Ctrl+S offers the native dialog with the suggested name; the content
// follows the suffix, and a name typed without one takes the chosen filter's.
TEST_F(ReportToKeep, SavedAsTextOrJsonThroughTheDialog) {
    Read(true);
    const struct {
        const wchar_t* typed;
        int filter; // chosen in the dialog, from 0
        const wchar_t* saved;
        std::string starts;
        std::vector<std::string> holds;
    } cases[] = {
        {L"kept.txt",
         0,
         L"kept.txt",
         "srsdiag " SRSDIAG_VERSION ", SRS fault report\n",
         {"Vehicle:       1998 Astra-F (SRS module type 1)\n",
          "Port:          built-in demo cable\n", "\n21 - Driver airbag - short circuit to earth\n",
          "\nCount:         5 errors\n"}},
        {L"kept.json",
         1,
         L"kept.json",
         "{\n",
         {"\"program\": \"srsdiag\"", "\"year\": 1998", "\"count\": 5,",
          "\"caption\": \"5 errors\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(srs::win32::Utf8(c.typed));
        bool found = false, asked = false;
        std::vector<std::wstring> filters;
        std::wstring offered;
        WhileWaiting([&, c] {
            const HWND dlg = ShownDialog();
            if (dlg == nullptr) return false;
            found = true;
            const HWND types = GetDlgItem(dlg, cmb1);
            filters = Items(types);
            wchar_t name[MAX_PATH] = {};
            if (GetDlgItemTextW(dlg, cmb13, name, MAX_PATH) == 0)
                GetDlgItemTextW(dlg, edt1, name, MAX_PATH);
            offered = name;
            SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(c.filter), 0);
            SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(types));
            const std::wstring path = (folder_ / c.typed).wstring();
            if (SetDlgItemTextW(dlg, cmb13, path.c_str()) == FALSE)
                SetDlgItemTextW(dlg, edt1, path.c_str());
            PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
            // A question after that (a file to replace) is a failure: answered
            // No, and the dialog cancelled, so that the test goes on.
            WhileWaiting([&asked, dlg, ticks = 0]() mutable {
                const HWND d = ShownDialog();
                if (d != nullptr && (d != dlg || ++ticks > 250)) {
                    asked = true;
                    PostMessageW(d, WM_COMMAND, IDNO, 0);
                    PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                }
                return false;
            });
            return true;
        });
        SetFocus(Form1->langas);
        PressCtrl('S');
        StopWaiting();
        ASSERT_TRUE(found) << "no save dialog came up";
        EXPECT_FALSE(asked) << "the dialog asked something more";
        EXPECT_EQ(filters,
                  (std::vector<std::wstring>{L"Text files (*.txt)", L"JSON files (*.json)"}));
        EXPECT_EQ(offered.rfind(L"srsdiag-1998-Astra-F-", 0), 0u) << srs::win32::Utf8(offered);
        EXPECT_EQ(offered.substr(offered.size() - 4), L".txt");
        EXPECT_TRUE(messages.empty()) << messages.front().text;
        const std::string saved = ReadAll(folder_ / c.saved);
        EXPECT_EQ(saved.rfind(c.starts, 0), 0u) << saved;
        for (const auto& part : c.holds)
            EXPECT_NE(saved.find(part), std::string::npos) << part << " in\n" << saved;
    }
    EXPECT_EQ(Files(), (std::vector<std::wstring>{L"kept.json", L"kept.txt"}));
}

// A save replaces a file whole, or fails with the reason and leaves the old
// one as it was, without a temporary file beside it.
TEST_F(ReportToKeep, ReplacedWholeOrNotAtAll) {
    Read(true);
    const std::string before = "the report of yesterday\n";
    const struct {
        const char* name;
        const wchar_t* file;
        bool exists, readOnly, saved;
        std::string reasonHas;
    } cases[] = {
        {"replacing", L"old.txt", true, false, true, ""},
        {"no such folder", L"missing\\report.txt", false, false, false, ""},
        {"read-only target", L"locked.txt", true, true, false, ""},
        {"PDF", L"report.pdf", true, false, false, "\"Microsoft Print to PDF\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const std::filesystem::path path = folder_ / c.file;
        if (c.exists) {
            std::ofstream(path, std::ios::binary) << before;
            if (c.readOnly) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
        }
        const auto t = std::chrono::steady_clock::now();
        const bool ok = Form1->controller().SaveReport(path);
        const double ms = MsSince(t);
        EXPECT_EQ(ok, c.saved);
        if (c.saved) {
            const std::string text = ReadAll(path);
            EXPECT_EQ(text, srs::report::Text(*Form1->controller().CurrentReport()));
            std::printf("measured: report %zu bytes, saved in %.1f ms\n", text.size(), ms);
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            const std::string start = "The report was not saved.\r" + WindowsPath(path) + ": ";
            EXPECT_EQ(messages[0].text.rfind(start, 0), 0u) << messages[0].text;
            EXPECT_GT(messages[0].text.size(), start.size() + 3) << "a reason";
            EXPECT_NE(messages[0].text.find(c.reasonHas), std::string::npos) << messages[0].text;
            EXPECT_EQ(messages[0].title, "Error");
            EXPECT_EQ(messages[0].icon, srs::Icon::Error);
            if (c.exists) {
                EXPECT_EQ(ReadAll(path), before);
            }
        }
    }
    EXPECT_EQ(Files(), (std::vector<std::wstring>{L"locked.txt", L"old.txt", L"report.pdf"}))
        << "no temporary file left";
}

// The log holds the header and the last exchange's frames; saving it reads
// memory only, and SRSDIAG_TRACE got the same lines as they came.
TEST_F(ReportToKeep, TheSupportLogAndItsTrace) {
    Read(true);
    const srs::LogHeader header = Form1->controller().SupportLogHeader();
    EXPECT_EQ(header.toolkit, "Win32");
    EXPECT_EQ(header.port, "built-in demo cable, no serial port");
    const std::string log = Form1->controller().Log().Text(header);
    const std::size_t run = log.rfind("\n=== ");
    ASSERT_NE(run, std::string::npos) << log;
    const std::string last = log.substr(run + 1);
    EXPECT_EQ(log.rfind(srs::logline::Header(header), 0), 0u) << log;
    EXPECT_NE(last.find("  Read fault codes: 1998 Astra-F  [port built-in demo cable]\n"),
              std::string::npos)
        << last;
    EXPECT_NE(last.find("  > 2F 5A 47"), std::string::npos) << last;
    EXPECT_NE(last.find("  < 2F 5A 47"), std::string::npos) << last;

    // The port is unreachable now: saving does not need it.
    Form1->controller().State().Port = srs::CablePort{"\\\\.\\COM9", {}};
    const std::filesystem::path saved = folder_ / L"support.txt";
    ASSERT_TRUE(Form1->controller().SaveSupportLog(saved));
    EXPECT_TRUE(messages.empty());
    const std::string file = ReadAll(saved);
    const std::size_t savedRun = file.rfind("\n=== ");
    ASSERT_NE(savedRun, std::string::npos);
    EXPECT_EQ(file.substr(savedRun + 1), last);

    const std::string trace = ReadAll(TracePath());
    // Headed as the log, the port as it was at the trace's first line.
    const std::string head = srs::logline::Header(header);
    const std::string upToPort = head.substr(0, head.find("\nPort:     ") + 11);
    EXPECT_EQ(trace.rfind(upToPort, 0), 0u) << trace.substr(0, 400);
    ASSERT_GE(trace.size(), last.size());
    EXPECT_EQ(trace.substr(trace.size() - last.size()), last);
}

// The printed pages: each line of text one TextOutW, in order, inside the
// margins; a long text goes on to more pages, a long line is broken.
struct DrawnText {
    std::wstring text;
    POINTL at;
};

std::vector<std::vector<DrawnText>> Print(const std::string& text, int& lineHeight) {
    srs::win32::PageGeometry page;
    page.dpiX = page.dpiY = 300;
    page.text = RECT{236, 236, 2480 - 236, 3508 - 236}; // A4, 20 mm margins
    const HDC screen = GetDC(nullptr);
    std::vector<std::vector<DrawnText>> pages;
    const RECT frame{0, 0, 21000, 29700};
    const HDC measure = CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
    const srs::win32::PrintedPages laid(measure, page, text);
    DeleteEnhMetaFile(CloseEnhMetaFile(measure));
    lineHeight = laid.LineHeight();
    for (int i = 0; i < laid.Count(); ++i) {
        const HDC dc = CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
        laid.Draw(dc, i);
        const HENHMETAFILE emf = CloseEnhMetaFile(dc);
        pages.emplace_back();
        EnumEnhMetaFile(
            nullptr, emf,
            [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM out) -> int {
                if (r->iType != EMR_EXTTEXTOUTW) return 1;
                const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(r);
                const auto* chars = reinterpret_cast<const wchar_t*>(
                    reinterpret_cast<const BYTE*>(r) + t->emrtext.offString);
                reinterpret_cast<std::vector<DrawnText>*>(out)->push_back(
                    {std::wstring(chars, t->emrtext.nChars), t->emrtext.ptlReference});
                return 1;
            },
            &pages.back(), nullptr);
        DeleteEnhMetaFile(emf);
    }
    ReleaseDC(nullptr, screen);
    return pages;
}

TEST_F(ReportToKeep, PrintedPagesHoldTheLines) {
    Read(true);
    std::string numbered;
    for (int i = 1; i <= 150; ++i)
        numbered += "line " + std::to_string(i) + "\n";
    const std::string longLine(300, 'x');
    const struct {
        const char* name;
        std::string text;
        std::size_t pages, lines; // lines drawn, at least
    } cases[] = {
        {"the report", srs::report::Text(*Form1->controller().CurrentReport()), 1, 10},
        {"150 lines", numbered, 2, 150},
        {"one long line", longLine + "\n", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int lineHeight = 0;
        const auto pages = Print(c.text, lineHeight);
        if (c.pages == 1)
            ASSERT_EQ(pages.size(), 1u);
        else
            ASSERT_GE(pages.size(), c.pages);
        std::size_t lines = 0;
        for (const auto& page : pages)
            lines += page.size();
        EXPECT_GE(lines, c.lines);
        EXPECT_GE(lineHeight, 10 * 300 / 72) << "10 pt at 300 dpi";
        std::wstring drawn;
        for (const auto& page : pages) {
            for (std::size_t i = 0; i < page.size(); ++i) {
                drawn += page[i].text + L"\n";
                EXPECT_EQ(page[i].at.x, 236);
                EXPECT_GE(page[i].at.y, 236);
                EXPECT_LE(page[i].at.y + lineHeight, 3508 - 236);
                if (i > 0) {
                    EXPECT_GT(page[i].at.y, page[i - 1].at.y);
                }
            }
        }
        std::wstring expected;
        for (std::size_t at = 0; at < c.text.size();) {
            const std::size_t end = c.text.find('\n', at);
            const std::string line = c.text.substr(at, end - at);
            if (!line.empty()) expected += Wide(line) + L"\n";
            at = end + 1;
        }
        // A line too long for the page goes on on the next.
        std::erase(drawn, L'\n');
        std::erase(expected, L'\n');
        EXPECT_EQ(drawn, expected);
    }
}

// A click of the left button as the mouse hands it over, at a point of the
// screen.
void LeftClickAt(POINT p) {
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
    in[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    in[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    SendInput(3, in, sizeof(INPUT));
}

// Whether this thread is inside a menu's modal loop.
bool InMenuLoop() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetCurrentThreadId(), &info) != FALSE &&
           (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) != 0;
}

// Every entry of a menu that opens a dialog or a box, chosen with the mouse
// and with the keyboard, again and again: what it opens runs once the menu's
// loop is over, never inside it, and the dialog is cancelled or the box
// confirmed each time.
TEST_F(ReportToKeep, WhatAMenuEntryOpensRunsAfterTheMenu) {
    Read(true);
    const struct {
        const char* name;
        const char* menu;  // "report", "window" or "system"
        UINT position;     // of the entry in its menu
        WPARAM key;        // its access key, or 0: Up from the top, to the last entry
        const char* opens; // "dialog", "box" or "dialog or box" (Print without a printer)
    } cases[] = {
        {"Save report...", "report", 3, 'S', "dialog"},
        {"Print...", "report", 4, 'P', "dialog or box"},
        {"Save support log...", "report", 6, 'L', "dialog"},
        {"About srsdiag, the window's menu", "window", 3, 0, "box"},
        {"About srsdiag, the system menu", "system", 0, 0, "box"},
    };
    bool boxInMenu = false;
    Form1->setMessageSink([&boxInMenu](const srs::Message& m) {
        boxInMenu = boxInMenu || InMenuLoop();
        messages.push_back(m);
    });
    for (const auto& c : cases) {
        for (const bool mouse : {true, false}) {
            for (int round = 1; round <= 3; ++round) {
                SCOPED_TRACE(std::string(c.name) + (mouse ? ", mouse" : ", keyboard") + ", round " +
                             std::to_string(round));
                const std::string menu = c.menu;
                messages.clear();
                boxInMenu = false;
                bool chosen = false, dialog = false, dialogInMenu = false, seenInMenu = false;
                WhileWaiting([&] {
                    if (!chosen) {
                        const HWND popup = FindWindowW(L"#32768", nullptr);
                        if (popup == nullptr || !IsWindowVisible(popup)) return false;
                        const auto m =
                            reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
                        if (m == nullptr || GetMenuItemCount(m) == 0) return false;
                        // The system menu's own entries come first; ours close it.
                        const UINT at = menu == "system"
                                            ? static_cast<UINT>(GetMenuItemCount(m) - 1)
                                            : c.position;
                        chosen = true;
                        seenInMenu = InMenuLoop(); // the check below can tell
                        RECT r{};
                        if (mouse && GetMenuItemRect(nullptr, m, at, &r)) {
                            LeftClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
                        } else if (c.key != 0) {
                            PostMessageW(popup, WM_CHAR, c.key + ('a' - 'A'), 0);
                        } else {
                            PostMessageW(popup, WM_KEYDOWN, VK_UP, 0);
                            PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
                        }
                        return false;
                    }
                    const HWND d = ShownDialog();
                    if (d == nullptr) return false;
                    dialog = true;
                    dialogInMenu = InMenuLoop();
                    PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                    return true;
                });
                SetForegroundWindow(Form1->Handle());
                if (menu == "report") {
                    if (mouse) {
                        RECT r = ScreenRect(Form1->langas);
                        RightClickAt({r.left + 20, r.top + 20});
                    } else {
                        SetFocus(Form1->langas);
                        PostMessageW(Form1->langas, WM_CONTEXTMENU,
                                     reinterpret_cast<WPARAM>(Form1->langas), -1);
                    }
                } else if (menu == "window") {
                    if (mouse) {
                        RightClickAt(BackgroundOf(Form1->GroupBox2));
                    } else {
                        SetFocus(Form1->mgetid);
                        PostMessageW(Form1->Handle(), WM_CONTEXTMENU,
                                     reinterpret_cast<WPARAM>(Form1->mgetid), -1);
                    }
                } else {
                    // Alt+Space; the mouse then picks in it.
                    PostMessageW(Form1->Handle(), WM_SYSCOMMAND, SC_KEYMENU, ' ');
                }
                const std::string opens = c.opens;
                for (int i = 0; i < 250; ++i) {
                    if ((opens != "box" && dialog) || (opens != "dialog" && !messages.empty()))
                        break;
                    srs::win32::ProcessPending();
                    Sleep(20);
                }
                StopWaiting();
                srs::win32::ProcessPending();
                EXPECT_TRUE(chosen) << "no menu came up";
                EXPECT_TRUE(seenInMenu) << "the menu's own loop does not show as one";
                if (opens == "dialog") {
                    EXPECT_TRUE(dialog) << "no dialog came up";
                } else if (opens == "box") {
                    EXPECT_EQ(messages.size(), 1u) << "no box came up";
                } else {
                    EXPECT_TRUE(dialog || messages.size() == 1u) << "nothing came up";
                }
                EXPECT_FALSE(dialogInMenu) << "the dialog ran inside the menu's loop";
                EXPECT_FALSE(boxInMenu) << "the box ran inside the menu's loop";
                EXPECT_EQ(FindWindowW(L"#32768", nullptr) != nullptr &&
                              IsWindowVisible(FindWindowW(L"#32768", nullptr)),
                          false);
                EXPECT_FALSE(Form1->controller().Busy());
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
}

// --- The roads, against the cable that wine_test.cpp puts on COM1 -------------------

class OnCom1 : public Window {
protected:
    void SetUp() override {
        Window::SetUp();
        Form1->controller().State().Port = srs::Com1Port();
    }
    // COM1 was given back: it opens again.
    static void ExpectPortFree() {
        const HANDLE h = CreateFileW(L"\\\\.\\COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << "COM1 still held";
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

// wine_test.cpp: srsdiag-sim --id "OPEL-SRS 1.0"
TEST_F(OnCom1, Identity) {
    for (int round = 0; round < 2; ++round) {
        Form1->controller().Core().SetUnitId("");
        SendMessageW(Form1->mgetid, BM_CLICK, 0, 0);
        EXPECT_TRUE(messages.empty()) << messages.front().text;
        EXPECT_EQ(TextOf(Form1->unitid), L"OPEL-SRS 1.0");
        const RECT r = ClientRectOf(Form1->unitid);
        EXPECT_EQ(r.right - r.left, Measure(Form1->unitid, L"OPEL-SRS 1.0").extent.cx);
        EXPECT_FALSE(Form1->controller().Busy());
        ExpectPortFree();
    }
}

struct FaultRoad {
    std::wstring year, model;
    std::vector<std::wstring> lines; // the report's first lines
    std::wstring count;
};

void ReadFaults(const FaultRoad& road) {
    Form1->controller().Core().SetFaultCount("earlier");
    SetWindowTextW(Form1->langas, L"an old report");
    Pick(Form1->metai, road.year);
    Pick(Form1->model, road.model);

    // Where the wait window shows, seen from the pump of the exchange.
    bool waitShown = false;
    RECT waitAt{};
    WhileWaiting([&] {
        if (Form2->Visible()) {
            waitShown = true;
            waitAt = ScreenRect(Form2->Handle());
            return true;
        }
        return false;
    });
    SendMessageW(Form1->mfaults, BM_CLICK, 0, 0);
    StopWaiting();

    EXPECT_TRUE(messages.empty()) << messages.front().text;
    EXPECT_TRUE(waitShown);
    const RECT main = ScreenRect(Form1->Handle());
    EXPECT_EQ(waitAt.left, main.left + AtDpi(150));
    EXPECT_EQ(waitAt.top, main.top + AtDpi(200));
    EXPECT_FALSE(Form2->Visible());
    const std::wstring report = TextOf(Form1->langas);
    std::wstring expected;
    for (std::size_t i = 0; i < road.lines.size(); ++i)
        expected += (i > 0 ? L"\r\n" : L"") + road.lines[i];
    EXPECT_EQ(report.substr(0, expected.size()), expected) << srs::win32::Utf8(report);
    EXPECT_EQ(TextOf(Form1->errcnt), road.count);
    EXPECT_FALSE(Form1->controller().Busy());
}

// wine_test.cpp: vehicle 1, data 1 0C 00 00 15 2C, data 2 59 38, data 3 00
TEST_F(OnCom1, FaultsOfAType1Vehicle) {
    ReadFaults({L"1998",
                L"Astra-F",
                {L"", L"21 - Driver airbag - short circuit to earth", L"",
                 L"44 - Warning lamp - open circuit/short circuit to earth"},
                L"5 errors"});
    ExpectPortFree();
}

// wine_test.cpp: vehicle 5, data 1 0A 86 70 00 90 00 00 A0 50 00
TEST_F(OnCom1, FaultsOfAType5Vehicle) {
    ReadFaults({L"2002",
                L"Corsa-C",
                {L"B0670   SRS warning lamp - circuit malfunction Fuse"},
                L"3 errors"});
    ExpectPortFree();
}

// wine_test.cpp: a plain cable; it keeps the firmware it took, for the driver
// to compare with the file.
TEST_F(OnCom1, AnUpdateOfTwoBlocks) {
    const std::string file = Env("SRSDIAG_TEST_FIRMWARE");
    ASSERT_FALSE(file.empty()) << "SRSDIAG_TEST_FIRMWARE names the file";
    SeenDialog seen;
    AnswerOpenDialog(seen, Wide(file));
    SendMessageW(Form1->mopen, BM_CLICK, 0, 0);
    ASSERT_TRUE(seen.found);
    ASSERT_EQ(srs::win32::Utf8(TextOf(Form1->romfile)), srs::text::FileNamePart(file));

    // The taskbar button as the window tells it, through a stand-in.
    struct Taskbar final : srs::win32::TaskbarProgress {
        std::vector<std::string>* told;
        explicit Taskbar(std::vector<std::string>& t) : told(&t) {}
        void Show(HWND window, srs::OutsideProgress state, int percent) override {
            EXPECT_EQ(window, Form1->Handle());
            std::string e = state == srs::OutsideProgress::Normal
                                ? "normal " + std::to_string(percent)
                            : state == srs::OutsideProgress::Error ? "error"
                                                                   : "none";
            if (told->empty() || told->back() != e) told->push_back(e);
        }
    };
    std::vector<std::string> taskbar;
    Form1->setTaskbar(std::make_unique<Taskbar>(taskbar));
    const std::wstring caption = TextOf(Form1->Handle());

    // The bar moves, the buttons are off and the caption tells how far it is
    // while it runs.
    int positions = 0;
    bool buttonsOff = false;
    std::wstring updatingCaption;
    WhileWaiting([&] {
        const auto pos = SendMessageW(Form1->flashprogress, PBM_GETPOS, 0, 0);
        positions = std::max(positions, static_cast<int>(pos));
        if (!IsWindowEnabled(Form1->mflash) && !IsWindowEnabled(Form1->mopen) &&
            !IsWindowEnabled(Form1->mgetid))
            buttonsOff = true;
        if (const std::wstring now = TextOf(Form1->Handle()); now != caption) updatingCaption = now;
        return !Form1->controller().Busy();
    });
    SendMessageW(Form1->mflash, BM_CLICK, 0, 0);
    StopWaiting();
    Form1->setTaskbar(srs::win32::SystemTaskbar());
    EXPECT_EQ(updatingCaption.rfind(caption + L" - updating, ", 0), 0u)
        << srs::win32::Utf8(updatingCaption);
    EXPECT_NE(updatingCaption.find(L", do not close"), std::wstring::npos);
    EXPECT_EQ(TextOf(Form1->Handle()), caption);
    EXPECT_EQ(taskbar, (std::vector<std::string>{"normal 0", "normal 50", "normal 100", "none"}));

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Update completed successfully !");
    EXPECT_EQ(messages[0].title, "Info");
    EXPECT_EQ(messages[0].icon, srs::Icon::Information);
    EXPECT_TRUE(buttonsOff);
    EXPECT_GT(positions, 0);
    PBRANGE range{};
    SendMessageW(Form1->flashprogress, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(SendMessageW(Form1->flashprogress, PBM_GETPOS, 0, 0), range.iHigh);
    for (const HWND b : {Form1->mgetid, Form1->mopen, Form1->mflash})
        EXPECT_TRUE(IsWindowEnabled(b));
    ExpectPortFree();
}

} // namespace
