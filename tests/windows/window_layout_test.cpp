// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows window as laid out: the native controls of the tables, their
// faces, places and texts in every language.
#include "window_test.h"

namespace {

using namespace window_test;

// --- The windows as laid out ----------------------------------------------------

TEST_F(Layout, TheWindowIsAwareOfTheScreensDensity) {
    // Without per-monitor awareness Windows reports 96 dpi to the process on a scaled screen and
    // stretches its picture, so the densities compared next would say nothing about the real one.
    EXPECT_TRUE(srs::win32::PerMonitorAware()) << "the manifest declares it";
    EXPECT_EQ(Form1->Dpi(), ExpectedDpi());
    EXPECT_EQ(srs::win32::DpiOf(Form1->Handle()), ExpectedDpi());
    EXPECT_EQ(Form2->Dpi(), ExpectedDpi());
}

// What the native window behind a kind of control has to look like: its class and its style bits.
// For ComboBox, Button and GroupBox the low style bits form a number, so the table test compares
// that number and leaves unwanted aside for them.
struct KindCase {
    Kind kind;
    const char* windowClass;
    LONG wanted, unwanted; // style bits
};

// Searches the list in order and hands out a reference into a static vector, so the reference
// stays good after the call.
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
    // A kind without a row of its own gets the Memo row. A new kind needs its row here first, or
    // its controls are measured against a multi-line edit.
    return cases.front();
}

// One window with its name for failure messages, its form and the rows it was built from. The span
// does not own the rows, and the form pointer is borrowed too.
struct FormCase {
    const char* name;
    srs::win32::Form* form;
    std::span<const Control> table;
};

// Form1 and Form2 are read at the moment of the call, so call this anew after the windows are
// restarted instead of keeping an earlier list.
std::vector<FormCase> Forms() {
    return {{"Form1", Form1, srs::layout::MainControls},
            {"Form2", Form2, srs::layout::WaitControls}};
}

// Where each control stands in its window's client area at 96 dpi, its
// group boxes' places added: worked out by hand from the layout, so that a
// fault in the window's own sums shows.
POINT LaidOutPlace(std::string_view form, std::string_view name) {
    // The sums run through the nested boxes: unitid lies 45 right of GroupBox2, which lies 16
    // right of GroupBox1 at 392, hence 453. If a box moves in the layout, the places of all it
    // holds have to be changed here too.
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
    // A form name other than "Form1" is looked up among the wait window's places; both windows
    // have a Label1, so the name of the control alone would not do.
    const auto& places = form == "Form1" ? mainPlaces : wait;
    const auto it = places.find(std::string(name));
    // A control missing from the map gets a place far outside the window, so the comparison of
    // places fails for it instead of passing by chance at 0,0.
    return it == places.end() ? POINT{-1000, -1000} : it->second;
}

// Collects the tooltip's tools first, then walks the rows of both windows and compares each
// control's class, style, place, size, text, font and hint with its row. A control added to a
// table also needs its place in LaidOutPlace.
TEST_F(Layout, EveryRowOfTheTablesIsItsNativeControl) {
    // Each tool of the hints: the control, or the area of a group box.
    std::map<UINT_PTR, std::wstring> tools;
    const auto count = static_cast<int>(SendMessageW(Form1->hints, TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[128] = {};
        TTTOOLINFOW ti{};
        // The size tells the tooltip which version of the structure it is given. The V2 size
        // leaves out the last field, which older common controls do not know and would refuse.
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        // The tooltip copies the hint into this buffer, so the pointer has to be set before the
        // message goes out.
        ti.lpszText = text;
        ASSERT_TRUE(SendMessageW(Form1->hints, TTM_ENUMTOOLSW, static_cast<WPARAM>(i),
                                 reinterpret_cast<LPARAM>(&ti)));
        // The key is the window handle for a hint on a control and the control's id for one over a
        // group box's area; the lookup further down builds its key the same way. Tools with equal
        // ids would fall together and lower the count.
        tools[ti.uId] = text;
    }
    EXPECT_EQ(tools.size(), 4u) << "Read, Open, Start and the frame of the unit identity";

    for (const FormCase& f : Forms()) {
        for (const Control& row : f.table) {
            SCOPED_TRACE(std::string(f.name) + " " + std::string(row.name));
            const HWND w = f.form->Control(row.name);
            ASSERT_NE(w, nullptr);
            // Controls inside a group box are children of the form as well, not of the box. That
            // is why their places are counted from the form's client area and why the z-order
            // between box and contents matters.
            EXPECT_EQ(GetParent(w), f.form->Handle());
            const KindCase& k = NativeKind(row.kind);
            EXPECT_EQ(ClassOf(w), k.windowClass);
            const LONG style = StyleOf(w);
            if (row.kind == Kind::ComboBox) {
                // The two low bits are one number: 1 is CBS_SIMPLE, 2 is CBS_DROPDOWN, 3 is
                // CBS_DROPDOWNLIST. Testing the bit of 2 alone would also accept 3, a list without
                // a text field.
                EXPECT_EQ(style & 3, CBS_DROPDOWN) << "a list with a text field";
            } else if (row.kind == Kind::Button || row.kind == Kind::GroupBox) {
                // The button type is a number under the mask, and BS_PUSHBUTTON is 0. A plain bit
                // test against 0 would hold for any button, a group box included.
                EXPECT_EQ(style & BS_TYPEMASK, k.wanted);
            } else {
                // For the progress bar wanted is 0, so this line holds whatever its style; its
                // class and the unwanted bits are what count there.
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
            // One pixel of slack takes up the rounding of scaled sums: at 144 dpi the 453 of
            // unitid becomes 679.5, and box and control may round apart.
            EXPECT_NEAR(r.left, AtDpi(at.x), 1);
            EXPECT_NEAR(r.top, AtDpi(at.y), 1);
            const std::wstring text = TextOf(w);
            if (row.kind == Kind::Label) {
                const TextSize m = Measure(w, text);
                // An empty label keeps a width of 3 pixels at 96 dpi and the height of a full
                // line, so it does not shrink to nothing.
                EXPECT_EQ(r.right - r.left, text.empty() ? AtDpi(3) : m.extent.cx);
                EXPECT_EQ(r.bottom - r.top, m.lineHeight);
            } else {
                EXPECT_NEAR(r.right - r.left, AtDpi(row.width), 1);
                EXPECT_NEAR(r.bottom - r.top, AtDpi(row.height), 1);
            }

            if (row.kind == Kind::ProgressBar) {
                EXPECT_EQ(SendMessageW(w, PBM_GETPOS, 0, 0), 0);
                // With FALSE the message returns the upper limit as its result, so no PBRANGE is
                // needed here.
                EXPECT_EQ(SendMessageW(w, PBM_GETRANGE, FALSE, 0), srs::layout::ProgressMax);
            } else if (row.kind != Kind::Label || row.name == "Label1" || row.name == "Label2") {
                // Among the labels only Label1 and Label2 are held to the table's text. Labels
                // such as unitid and errcnt are filled by the core and show what it last set.
                EXPECT_EQ(srs::win32::Utf8(text), row.text);
            }

            // The face, at the size the density asks for.
            const auto font = reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0));
            // A control that was given no font answers null and draws with the system font; stop
            // here, as the font is opened next.
            ASSERT_NE(font, nullptr);
            LOGFONTW lf{};
            GetObjectW(font, sizeof lf, &lf);
            const bool bold = row.face == srs::layout::Face::WindowBold ||
                              row.face == srs::layout::Face::TahomaBold;
            EXPECT_EQ(lf.lfWeight, bold ? FW_BOLD : FW_NORMAL);
            // A negative height asks for the height of the characters, a positive one for the
            // whole cell with its inner leading. At 192 dpi the value is -22.
            EXPECT_EQ(lf.lfHeight, -AtDpi(11));
            // The capital of an 11 pixel face stands 8 pixels high (7 to 9 as
            // the face and its hinting go); a bitmap of a smaller size would
            // stand lower.
            const int h = InkHeightOfH(font);
            // In whole numbers the range is 7 to 10 pixels at 96 dpi, and 14 to 19 at 192 dpi,
            // where the face is 22 pixels. A 96 dpi bitmap used at 192 would fall below the 14.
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
            // Works in both directions: a row without a hint, and any row of the wait window, must
            // have no tool.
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
    // The font's own record gives the name that was asked for; GetTextFaceW gives the face Windows
    // picked for it. A fresh device context holds a default font, so the control's font has to be
    // selected first.
    const HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    // The former font goes back before the context is released, so that the control's font is not
    // left selected in it.
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return face;
}

// At 96 dpi the faces are the ones laid out, and the labels come out at the
// table's sizes; scaled, they are whatever face draws at the scaled size.
TEST_F(Layout, TheFacesAsDrawn) {
    // Away from 96 dpi the substitute depends on the fonts of the machine, so the test asks only
    // that there is a face, and leaves before the fixed names and sizes.
    if (ExpectedDpi() != 96) {
        for (const HWND w : {Form1->Label1, Form1->unitid, Form1->langas})
            EXPECT_NE(FaceOf(w), L"") << "some face";
        return;
    }
    EXPECT_EQ(FaceOf(Form1->Label1), L"MS Sans Serif");
    EXPECT_EQ(FaceOf(Form1->langas), L"MS Sans Serif");
    EXPECT_EQ(FaceOf(Form1->unitid), L"Tahoma");
    EXPECT_EQ(FaceOf(Form2->Label1), L"Tahoma");
    // These pixel sizes belong to the text and the bitmap face together; a new caption for one of
    // the two labels needs new numbers here.
    for (const auto& [label, size] :
         {std::pair{Form1->Label1, SIZE{22, 13}}, std::pair{Form1->Label2, SIZE{29, 13}}}) {
        const RECT r = ClientRectOf(label);
        EXPECT_EQ(r.right - r.left, size.cx) << srs::win32::Utf8(TextOf(label));
        EXPECT_EQ(r.bottom - r.top, size.cy) << srs::win32::Utf8(TextOf(label));
    }
}

// Z-order: smaller is nearer the top.
int Depth(HWND w) {
    // Counts the siblings in front of w, so the topmost gives 0. Two results can be compared only
    // for windows with the same parent.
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
            // A row that lies directly in the window has no box to compare with. Nested boxes need
            // no extra step: a control above GroupBox2, itself above GroupBox1, is above both.
            if (box == nullptr) continue;
            EXPECT_LT(Depth(f.form->Control(row.name)), Depth(box))
                << row.name << " under " << row.parent;
        }
    }
}

TEST_F(Layout, TheGroupBoxHintCoversItsFrame) {
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    // The tooltip finds a tool by window and id together. The area belongs to the form, with the
    // box's id as the tool's id, so both are filled in before asking.
    ti.hwnd = Form1->Handle();
    ti.uId = static_cast<UINT_PTR>(GetDlgCtrlID(Form1->GroupBox2));
    ASSERT_TRUE(SendMessageW(Form1->hints, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)));
    const RECT box = ClientRectOf(Form1->GroupBox2);
    EXPECT_EQ(ti.rect.left, box.left);
    EXPECT_EQ(ti.rect.top, box.top);
    EXPECT_EQ(ti.rect.right, box.right);
    EXPECT_EQ(ti.rect.bottom, box.bottom);
}

void ExpectOnTheWorkArea();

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
        // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the masked value is compared with
        // all wanted bits; a test for non-zero would pass with one of them.
        EXPECT_EQ(style & c.style, c.style);
        EXPECT_EQ(style & c.noStyle, 0) << "fixed size, no other title-bar buttons";
        EXPECT_EQ(GetWindowLongW(w, GWL_EXSTYLE) & c.exStyle, c.exStyle);
        // WM_GETICON answers with the icon set on the window itself, so an icon given only to the
        // window class would not be seen here.
        EXPECT_NE(SendMessageW(w, WM_GETICON, ICON_BIG, 0), 0);
        EXPECT_NE(SendMessageW(w, WM_GETICON, ICON_SMALL, 0), 0);
    }
    ExpectOnTheWorkArea();
    // An owned window stays in front of its owner and is hidden when the owner is minimised, which
    // keeps the wait window with the main one.
    EXPECT_EQ(GetWindow(Form2->Handle(), GW_OWNER), Form1->Handle());
    EXPECT_FALSE(Form2->Visible());
}

// The fixed window's place: on the work area of its monitor (the screen less
// the taskbar), Start and all; at the screen's density, at the place laid
// out where the window fits there, otherwise moved in no more than it takes.
void ExpectOnTheWorkArea() {
    MONITORINFO monitor{};
    // GetMonitorInfoW reads the size to learn which structure it got and fails if it is not set.
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(
        GetMonitorInfoW(MonitorFromWindow(Form1->Handle(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT work = monitor.rcWork, main = ScreenRect(Form1->Handle());
    const RECT start = ScreenRect(Form1->mflash);
    SCOPED_TRACE(::testing::Message()
                 << "work area " << work.left << "," << work.top << " to " << work.right << ","
                 << work.bottom << "; window " << main.left << "," << main.top << " to "
                 << main.right << "," << main.bottom << " at " << Form1->Dpi() << " dpi");
    EXPECT_TRUE(main.left >= work.left && main.top >= work.top && main.right <= work.right &&
                main.bottom <= work.bottom);
    EXPECT_TRUE(start.top >= work.top && start.bottom <= work.bottom) << "Start is cut off";
    if (Form1->Dpi() != ExpectedDpi()) return; // laid out for a smaller screen
    // The expected place is worked out for each direction alone. At 192 dpi with a window 1000
    // high and a work area ending at 1040, 204 + 1000 is too much, so the bottom edge must lie at
    // 1040 and the top at 40.
    const LONG width = main.right - main.left, height = main.bottom - main.top;
    if (AtDpi(199) + width <= work.right)
        EXPECT_EQ(main.left, AtDpi(199));
    else
        EXPECT_EQ(main.right, work.right);
    if (AtDpi(102) + height <= work.bottom)
        EXPECT_EQ(main.top, AtDpi(102));
    else
        EXPECT_EQ(main.bottom, work.bottom);
}

// Where a window goes on a work area, also one of a monitor left of the
// primary (negative coordinates) and one under a taskbar at the top.
TEST(WorkArea, APlaceThatFits) {
    const RECT screen{0, 0, 1600, 860}, left{-1280, 0, 0, 1024}, belowBar{0, 40, 1600, 900};
    const struct {
        const char* name;
        RECT work;
        POINT wanted;
        SIZE size;
        POINT placed;
    } cases[] = {
        {"fits where wanted", screen, {199, 102}, {594, 500}, {199, 102}},
        {"past the bottom", screen, {398, 204}, {1188, 1000}, {398, 0}},
        {"past the bottom, a little", screen, {398, 204}, {1188, 700}, {398, 160}},
        {"past the right", screen, {1200, 102}, {594, 500}, {1006, 102}},
        {"above and left of the area", belowBar, {-50, 0}, {594, 500}, {0, 40}},
        {"wider than the area", screen, {199, 102}, {1700, 500}, {0, 102}},
        {"on the monitor to the left", left, {-300, 900}, {594, 500}, {-594, 524}},
    };
    for (const auto& c : cases) {
        // The place is pulled in from the right and bottom, but the left and top edges win. With
        // height 700 the y becomes 860 - 700 = 160; with height 1000 it would be -140, and 0 is
        // expected. On the left monitor x is 0 - 594 = -594.
        const POINT p = srs::win32::PlacedOn(c.work, c.wanted, c.size);
        EXPECT_EQ(p.x, c.placed.x) << c.name;
        EXPECT_EQ(p.y, c.placed.y) << c.name;
    }
}

// On a screen too small for the window at its density (a 900-pixel-high one
// at 200 %, SRSDIAG_TEST_SMALL_SCREEN), the window comes at a lower density
// at which it fits the work area; otherwise at the screen's.
TEST_F(Layout, FitsTheWorkAreaOfItsMonitor) {
    // A 900-pixel screen still holds the client height of 475 at 144 dpi, about 713 pixels, but
    // not at 192 dpi, where it is 950. Hence the limit of 144 in the condition.
    if (!Env("SRSDIAG_TEST_SMALL_SCREEN").empty() && ExpectedDpi() > 144)
        EXPECT_LT(Form1->Dpi(), ExpectedDpi());
    else
        EXPECT_EQ(Form1->Dpi(), ExpectedDpi());
    // The wait window is placed by an offset from the main one, so the two have to share one
    // density, also when it was lowered.
    EXPECT_EQ(Form2->Dpi(), Form1->Dpi());
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(Form1->Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork, main = ScreenRect(Form1->Handle());
    std::printf("measured: work area %ld x %ld, window %ld x %ld at %ld,%ld, %u dpi\n",
                work.right - work.left, work.bottom - work.top, main.right - main.left,
                main.bottom - main.top, main.left, main.top, Form1->Dpi());
    ExpectOnTheWorkArea();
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
                // Leaves 4 pixels on either side of the caption at 96 dpi; the margin grows with
                // the density like the button does.
                EXPECT_LE(m.extent.cx + AtDpi(8), width);
                EXPECT_LE(m.lineHeight + AtDpi(4), height);
                break;
            case Kind::GroupBox:
                EXPECT_LE(m.extent.cx + AtDpi(16), width);
                break;
            case Kind::Edit:
            case Kind::ComboBox:
                // Measured with a sample text because the field may be empty, and its height has
                // to suit whatever is typed or chosen later.
                EXPECT_LE(Measure(w, L"Xy").lineHeight + AtDpi(4), height);
                break;
            // Labels take their size from their text, the report area scrolls and a progress bar
            // has no caption, so there is no text to check for them.
            default:
                break;
            }
            // Climbs from box to box, so unitid is checked against GroupBox2 and then GroupBox1.
            // The climb ends at the parent of the table's first row, so that row has to lie
            // directly in the window, not in a box.
            for (std::string_view parent = row.parent; parent != f.form->Table().front().parent;) {
                const Control* box = nullptr;
                for (const auto& c : f.table)
                    if (c.name == parent) box = &c;
                if (box == nullptr) break;
                const RECT b = ClientRectOf(f.form->Control(box->name));
                // The comparison is strict: a control that touches the edge of its box would cover
                // the frame line and fails.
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
    // Copies the bytes with their size, since a resource need not end in a zero and its memory
    // goes with the module. The text therefore stays usable after FreeLibrary; a missing resource
    // comes back empty.
    return data == nullptr ? std::string() : std::string(data, SizeofResource(exe, r));
}

TEST_F(Layout, TheProgramCarriesItsIconVersionAndManifest) {
    const std::wstring exe = Wide(Env("SRSDIAG_TEST_EXE"));
    ASSERT_FALSE(exe.empty()) << "SRSDIAG_TEST_EXE names srsdiag.exe";
    // Loaded as data only: no code of the program runs and its imports are not resolved.
    const HMODULE m = LoadLibraryExW(exe.c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(m, nullptr) << GetLastError();

    // The icon group: 16, 32, 48 and 256 pixels (256 is written as 0).
    const std::string group = ResourceText(m, MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(1));
    ASSERT_GE(group.size(), 6u);
    const auto n = static_cast<unsigned char>(group[4]);
    std::vector<int> sizes;
    // The group is a header of 6 bytes and then 14 bytes for each icon, the width in the first of
    // them. The second condition keeps the reading inside the data: four icons need 6 + 14 * 4 =
    // 62 bytes.
    for (unsigned i = 0; i < n && 6 + 14 * (i + 1) <= group.size(); ++i) {
        const auto w = static_cast<unsigned char>(group[6 + 14 * i]);
        sizes.push_back(w == 0 ? 256 : w);
    }
    // The order of the icons in the group does not matter, but the set does: a size too many fails
    // just as a missing one.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));

    const std::string manifest = ResourceText(m, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
    // Windows versions that do not know the PerMonitorV2 entry read this older one, so the
    // manifest has to carry both.
    EXPECT_NE(manifest.find("true/pm"), std::string::npos);
    FreeLibrary(m);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    // The version queries return pointers into this buffer, so it has to outlive version and
    // fixed.
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
    wchar_t* version = nullptr;
    UINT length = 0;
    // The string is looked up in one named translation block; moved to another block in the
    // resource, it would not be found here.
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
    // With nothing chosen the index is -1, the value of CB_ERR, so callers can tell it from the
    // first year at 0.
    EXPECT_EQ(TForm1::SelectedIndex(Form1->metai), -1);
    EXPECT_EQ(TextOf(Form1->metai), L"");
}

TEST_F(Layout, TheReportAreaTakesTheCoresLines) {
    auto& io = Form1->controller().Core();
    io.ClearReport();
    // An empty first line leaves the area's text empty, just as a cleared report does. The line
    // after it must still get its line break, so the text alone cannot decide whether a break is
    // due.
    io.AppendReport("");
    io.AppendReport("21 - Driver airbag");
    io.AppendReport("");
    // A break stands between lines, not after the last: the three lines "", the fault and "" give
    // two breaks.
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
    // "A&B" shows that the ampersand is drawn and measured as a letter, not taken as a shortcut
    // mark. The empty text comes last and leaves both labels empty.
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
        // The label grows to the right only: its left edge stays at the sum of the places, 453
        // here and 160 for errcnt, however long the text.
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
        // A maximum of 0 from the core must still give the bar a real range; this also keeps the
        // division below from dividing by zero.
        ASSERT_GT(range.iHigh, range.iLow) << "an empty range shows nothing";
        const auto pos = static_cast<double>(SendMessageW(Form1->flashprogress, PBM_GETPOS, 0, 0));
        // The fraction has to be exact, so the bar must count in the core's own steps. On a fixed
        // range of 100 the case 100 of 253 would show 0.39 or 0.40 instead of 0.3953. Positions
        // below 0 or past the maximum stop at the ends.
        EXPECT_DOUBLE_EQ(pos / range.iHigh, c.shown);
    }
    io.SetFlashRange(100);
    io.SetFlashPosition(0);
}

TEST_F(Layout, TheWaitWindowFollowsTheMainWindow) {
    auto& io = Form1->controller().Core();
    const RECT start = ScreenRect(Form1->Handle());
    // The second place can lie beyond the edge of the screen, to show that the wait window keeps
    // its offset there: at 96 dpi a main window at 900,1500 puts it at 1050,1700.
    for (const POINT to : {POINT{start.left, start.top}, POINT{AtDpi(900), AtDpi(1500)}}) {
        SetWindowPos(Form1->Handle(), nullptr, to.x, to.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        srs::win32::ProcessPending();
        const RECT main = ScreenRect(Form1->Handle());
        // If Windows did not take the move, the offsets checked below would prove nothing for this
        // place.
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
        // A position past the end stops at 100, the end of the bar.
        EXPECT_EQ(SendMessageW(Form2->ProgressBar1, PBM_GETPOS, 0, 0), 100);
        io.HideWait();
        EXPECT_FALSE(Form2->Visible());
        io.HideWait(); // hiding a hidden window does nothing
        EXPECT_FALSE(Form2->Visible());
    }
    // The wait window cannot be closed from outside; the read hides it.
    io.ShowWait();
    // Left to its default handling, WM_CLOSE would destroy the window. SendMessageW returns only
    // after the message is handled, so the state can be read at once.
    SendMessageW(Form2->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(Form2->Visible());
    io.HideWait();
    // Puts the main window back where it was found, as other tests compare its place with the
    // layout.
    SetWindowPos(Form1->Handle(), nullptr, start.left, start.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    srs::win32::ProcessPending();
}

// Whether a control's face has its own glyph for every letter: one it
// lacks would be drawn as a box or borrowed from a face of other sizes.
bool FaceHasLetters(HWND control, const std::wstring& letters) {
    const HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    std::vector<WORD> glyphs(letters.size());
    // Asks the selected font alone, without the substitutes that drawing may fall back on; the
    // flag makes it write 0xFFFF for a letter it lacks.
    const DWORD got = GetGlyphIndicesW(dc, letters.c_str(), static_cast<int>(letters.size()),
                                       glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    // A failed call returns a value unlike the number of letters and so counts as a face without
    // them.
    return got == letters.size() &&
           std::find(glyphs.begin(), glyphs.end(), WORD{0xFFFF}) == glyphs.end();
}

// Every language, chosen from the menu as a user does: each text in its
// control in the window's own faces, each label clear of the controls
// beside it, every control's face with the language's letters (the report
// area's too), and the count in the widest forms a report shows.
TEST_F(Layout, EveryLanguageFits) {
    {
        // The language is chosen against a settings file of the test's own. The inner block holds
        // it for as long as the windows started on it are in use, until the restart after the
        // block.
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
            // Shows that the language really changed before anything is measured; with the old
            // texts still in place the checks that follow would pass for nothing.
            EXPECT_EQ(TextOf(Form1->mfaults), l.read);
            ExpectNothingClipped();
            for (const FormCase& f : Forms())
                for (const Control& row : f.table) {
                    const HWND w = f.form->Control(row.name);
                    EXPECT_TRUE(FaceHasLetters(w, l.letters)) << f.name << " " << row.name;
                    // Labels change their width with the text and can run into a neighbour, while
                    // the other controls keep the size from the table.
                    if (row.kind != Kind::Label) continue;
                    const RECT r = ClientRectOf(w);
                    for (const Control& other : f.table) {
                        // Only controls in the same box or directly in the window together are
                        // compared. The box around a label has another parent, so it does not
                        // count as an overlap.
                        if (other.parent != row.parent || other.name == row.name) continue;
                        const RECT o = ClientRectOf(f.form->Control(other.name));
                        RECT meet{};
                        // Rectangles that merely share an edge do not intersect, so a label may
                        // end exactly where its neighbour begins.
                        EXPECT_FALSE(IntersectRect(&meet, &r, &o))
                            << f.name << " " << row.name << " meets " << other.name;
                    }
                }
            const RECT box = ClientRectOf(Form1->Control("GroupBox4"));
            for (const std::string& count : srs::test::FaultCountCaptions()) {
                Form1->SetFaultCount(count);
                // The count's left edge is fixed, so a longer text can only run out at the right
                // side of the frame.
                EXPECT_LT(ClientRectOf(Form1->errcnt).right, box.right) << count;
            }
            // Emptied again, so that the next language's overlap check does not start with the
            // last caption in the label.
            Form1->SetFaultCount("");
        }
    }
    // Starts the windows anew with the usual options, so that tests run later do not find the last
    // language chosen here.
    RestartWindows(Options());
}

} // namespace
