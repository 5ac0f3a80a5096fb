// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/main_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <string>

#include "cable/identity.h"
#include "cable/port.h"
#include "faults/catalogue.h"
#include "faults/read.h"
#include "update/flash.h"
#include "win32/report_menu.h"
#include "win32/text.h"
#include "win32/wait_window.h"

TForm1* Form1 = nullptr;

namespace {

using srs::win32::Wide;

constexpr int FirstControlId = 100; // clear of IDOK and IDCANCEL, which Enter and Escape send

// Fixed size, a system menu and a minimise button. No WS_CLIPCHILDREN: the
// group boxes draw only their frames, and the window paints what is inside.
constexpr DWORD MainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// While an exchange runs, input that a modal loop (a message box, the open
// dialog) would hand to the two windows is dropped here.
HHOOK inputHook = nullptr;

LRESULT CALLBACK DropOwnInput(int code, WPARAM w, LPARAM l) {
    if (code >= 0 && Form1 != nullptr) {
        const auto* m = reinterpret_cast<const MSG*>(l);
        if (srs::win32::IsUserInput(m->message) && Form1->Owns(m->hwnd)) return TRUE;
    }
    return CallNextHookEx(inputHook, code, w, l);
}

// The report area takes Tab and Enter for itself, as a multi-line edit does;
// here Tab moves on, as it does everywhere else in the window, and the
// whole report is not selected on the way in.
LRESULT CALLBACK ReportAreaKeys(HWND hwnd, UINT msg, WPARAM w, LPARAM l, UINT_PTR /*id*/,
                                DWORD_PTR /*data*/) {
    const LRESULT r = DefSubclassProc(hwnd, msg, w, l);
    if (msg == WM_GETDLGCODE) return r & ~(DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_HASSETSEL);
    return r;
}

} // namespace

TForm1::TForm1()
    : Form(srs::layout::MainFrame, srs::layout::MainControls, {MainStyle, 0, FirstControlId}),
      io_(*this) {
    Create(nullptr);
    langas = Control("langas");
    mfaults = Control("mfaults");
    GroupBox1 = Control("GroupBox1");
    GroupBox2 = Control("GroupBox2");
    unitid = Control("unitid");
    mgetid = Control("mgetid");
    romfile = Control("romfile");
    mopen = Control("mopen");
    flashprogress = Control("flashprogress");
    mflash = Control("mflash");
    GroupBox3 = Control("GroupBox3");
    Label1 = Control("Label1");
    Label2 = Control("Label2");
    metai = Control("metai");
    model = Control("model");
    GroupBox4 = Control("GroupBox4");
    errcnt = Control("errcnt");

    SetWindowSubclass(langas, &ReportAreaKeys, 1, 0);
    srs::win32::AttachReportMenu(*this);
    for (const auto& year : srs::YearItems())
        SendMessageW(metai, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(year).c_str()));
    AddHints();
    AddToSystemMenu();
    Placed();
    SetPortInUse(srs::FindPortInUse());
    FormCreate();
}

TForm1::~TForm1() {
    // While this object is whole: the window's last messages reach it.
    if (Handle() != nullptr) DestroyWindow(Handle());
    if (inputHook != nullptr && busy_) {
        UnhookWindowsHookEx(inputHook);
        inputHook = nullptr;
    }
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::Show() {
    ShowWindow(Handle(), SW_SHOWNORMAL);
    UpdateWindow(Handle());
    RestoreFocus();
}

void TForm1::AddHints() {
    hints = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                            WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    if (hints == nullptr) return;
    for (const auto& row : Table()) {
        if (row.hint.empty()) continue;
        hintTexts_.push_back(Wide(row.hint));
        TTTOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        ti.hwnd = Handle();
        ti.lpszText = hintTexts_.back().data();
        const HWND control = Control(row.name);
        if (row.kind == srs::layout::Kind::GroupBox) {
            // A group box lets the mouse through to the window: its hint is
            // an area of the window, the frame and all inside it. Placed()
            // keeps the area on the box.
            ti.uFlags = TTF_SUBCLASS;
            ti.uId = static_cast<UINT_PTR>(GetDlgCtrlID(control));
        } else {
            ti.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
            ti.uId = reinterpret_cast<UINT_PTR>(control);
        }
        SendMessageW(hints, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

void TForm1::Placed() {
    if (hints == nullptr) return;
    for (const auto& row : Table()) {
        if (row.hint.empty() || row.kind != srs::layout::Kind::GroupBox) continue;
        const HWND box = Control(row.name);
        TTTOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        ti.hwnd = Handle();
        ti.uId = static_cast<UINT_PTR>(GetDlgCtrlID(box));
        GetWindowRect(box, &ti.rect);
        MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&ti.rect), 2);
        SendMessageW(hints, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

void TForm1::FormCreate() {
    srs::PrimePort(core.Port);
}

bool TForm1::Owns(HWND w) const {
    if (w == nullptr) return false;
    if (w == Handle() || IsChild(Handle(), w)) return true;
    return Form2 != nullptr && (w == Form2->Handle() || IsChild(Form2->Handle(), w));
}

bool TForm1::PreTranslate(MSG& m) {
    if (m.hwnd == nullptr || (m.hwnd != Handle() && !IsChild(Handle(), m.hwnd))) return false;
    if (srs::win32::ReportKeys(*this, m)) return true;
    return IsDialogMessageW(Handle(), &m) != FALSE;
}

std::wstring TForm1::ItemText(HWND box, int index) {
    const auto n = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n < 0) return {};
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    const auto got = SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                  reinterpret_cast<LPARAM>(s.data()));
    s.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return s;
}

int TForm1::SelectedIndex(HWND box) {
    const auto i = static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0));
    if (i < 0 || srs::win32::TextOf(box) != ItemText(box, i)) return -1;
    return i;
}

bool TForm1::RunExclusive(const std::function<void()>& work) {
    if (busy_) return false;
    struct Busy {
        TForm1& f;
        HWND focus;
        explicit Busy(TForm1& form) : f(form), focus(GetFocus()) {
            f.busy_ = true;
            inputHook =
                SetWindowsHookExW(WH_MSGFILTER, &DropOwnInput, nullptr, GetCurrentThreadId());
        }
        ~Busy() {
            // Input that came during the work is still queued; let it arrive
            // while it is dropped, so that no click starts anything afterwards.
            srs::win32::PumpHoldingInput();
            if (inputHook != nullptr) UnhookWindowsHookEx(inputHook);
            inputHook = nullptr;
            f.busy_ = false;
            // A button disabled during the work lost the focus; give it back.
            const HWND now = GetFocus();
            if ((now == nullptr || !f.Owns(now)) && GetActiveWindow() == f.Handle()) {
                if (focus != nullptr && f.Owns(focus) && IsWindowEnabled(focus))
                    SetFocus(focus);
                else
                    f.RestoreFocus();
            }
            int code = 0;
            if (srs::win32::TakeQuitRequest(code)) PostQuitMessage(code);
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
    } busy(*this);
    work();
    return true;
}

void TForm1::RestoreFocus() {
    HWND target = lastFocus_;
    if (target == nullptr || !IsWindow(target) || !IsWindowEnabled(target) ||
        !IsChild(Handle(), target))
        target = GetNextDlgTabItem(Handle(), nullptr, FALSE);
    if (target != nullptr) SetFocus(target);
}

LRESULT TForm1::OnMessage(UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_COMMAND: {
        const HWND from = reinterpret_cast<HWND>(l);
        const UINT code = HIWORD(w);
        if (from == nullptr) return 0; // IDOK, IDCANCEL from Enter and Escape: nothing to do
        if (code == BN_CLICKED) {
            if (from == mfaults) mfaultsClick();
            if (from == mgetid) mgetidClick();
            if (from == mopen) mopenClick();
            if (from == mflash) mflashClick();
        } else if (code == CBN_SELCHANGE && from == metai) {
            metaiChange();
        }
        return 0;
    }
    case WM_CONTEXTMENU:
        ShowWindowMenu(reinterpret_cast<HWND>(w), l);
        return 0;
    case WM_INITMENUPOPUP:
        if (reinterpret_cast<HMENU>(w) == sysPorts_) {
            FillPortMenu(sysPorts_);
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        // The system's own commands are 0xF000 and up; the low four bits are its.
        if ((w & 0xFFF0) < 0xF000) {
            if (!busy_) WindowMenuCommand(static_cast<UINT>(w & 0xFFF0));
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC:
        // The report area is read-only, which Windows draws grey; it is a
        // white page, as the editable boxes are.
        if (reinterpret_cast<HWND>(l) == langas) {
            const HDC dc = reinterpret_cast<HDC>(w);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        break;
    case WM_ACTIVATE:
        // The focus is kept per window, as a dialog keeps it.
        if (LOWORD(w) == WA_INACTIVE) {
            const HWND f = GetFocus();
            if (f != nullptr && IsChild(Handle(), f)) lastFocus_ = f;
        } else if (HIWORD(w) == 0) {
            RestoreFocus();
        }
        return 0;
    case WM_CLOSE:
        // Closing mid-exchange would leave the cable half way, maybe mid-update.
        if (busy_) return 0;
        DestroyWindow(Handle());
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        const LRESULT r = Form::OnMessage(msg, w, l);
        if (!painted_) {
            painted_ = true;
            if (onFirstPaint) onFirstPaint();
        }
        return r;
    }
    default:
        break;
    }
    return Form::OnMessage(msg, w, l);
}

void TForm1::mgetidClick() {
    RunExclusive([this] {
        io_.log().BeginExchange(srs::exchange::ReadUnitId);
        srs::ReadUnitId(core.Port, core.ComHandle, io_);
    });
}

void TForm1::mfaultsClick() {
    RunExclusive([this] {
        const int i = SelectedIndex(model);
        const std::string name = i >= 0 ? srs::win32::Utf8(ItemText(model, i)) : std::string();
        lastRead_.reset();
        io_.log().BeginExchange(srs::exchange::ReadFaults(i >= 0, modelYear_, name));
        const auto when = srs::WallClock::now();
        srs::ReadFaultCodes(core.Port, core.ComHandle, core.FaultData, io_, i >= 0, name);
        // The read sets the count only once it has decoded its data.
        if (GetWindowTextLengthW(errcnt) > 0)
            lastRead_ = srs::report::ReadContext{modelYear_, name, when, {}};
    });
}

void TForm1::mopenClick() {
    RunExclusive([this] {
        std::wstring path;
        if (!srs::win32::ChooseFirmwareFile(Handle(), path)) return;
        core.Rom.RomFileName = srs::win32::NarrowPath(path);
        SetWindowTextW(romfile, srs::win32::NamePart(path).c_str());
    });
}

void TForm1::mflashClick() {
    RunExclusive([this] {
        const std::string file = srs::win32::Utf8(srs::win32::TextOf(romfile));
        io_.log().BeginExchange(srs::exchange::Update(file));
        srs::StartUpdate(core.Port, core.ComHandle, core.Rom, io_, file);
    });
}

// Runs on a choice from the year list only; text typed into the box is none.
void TForm1::metaiChange() {
    const auto i = static_cast<int>(SendMessageW(metai, CB_GETCURSEL, 0, 0));
    if (i < 0) return;
    const int year = std::stoi(ItemText(metai, i));
    modelYear_ = year;
    // Only the list is replaced; the text standing in the model box stays.
    const std::wstring text = srs::win32::TextOf(model);
    SendMessageW(model, CB_RESETCONTENT, 0, 0);
    for (const auto& name : srs::ModelsOfYear(year))
        SendMessageW(model, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(name).c_str()));
    SendMessageW(model, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetWindowTextW(model, text.c_str());
}

namespace srs::win32 {

std::wstring OpenFilterString() {
    std::wstring f;
    for (const auto& entry : layout::OpenFilters) {
        f += Wide(entry.name);
        f += L'\0';
        f += Wide(entry.pattern);
        f += L'\0';
    }
    f += L'\0';
    return f;
}

std::wstring OpenDefaultExtension() {
    std::string_view ext = layout::OpenDefaultExtension;
    if (ext.substr(0, 2) == "*.") ext.remove_prefix(2);
    if (ext.find_first_of("*?") != std::string_view::npos) return {};
    return Wide(ext);
}

bool ChooseFirmwareFile(HWND owner, std::wstring& path) {
    const std::wstring filter = OpenFilterString();
    const std::wstring ext = OpenDefaultExtension();
    std::wstring file(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
    // A typed name need not exist: the Start button says so when it does not.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
    if (GetOpenFileNameW(&ofn) == FALSE) return false;
    path.assign(file.c_str());
    return !path.empty();
}

std::wstring NamePart(const std::wstring& path) {
    const auto p = path.find_last_of(L"\\/");
    return p == std::wstring::npos ? path : path.substr(p + 1);
}

void Dispatch(MSG& m) {
    if (Form1 != nullptr && Form1->PreTranslate(m)) return;
    TranslateMessage(&m);
    DispatchMessageW(&m);
}

void ProcessPending() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        Dispatch(m);
    }
}

int RunMessageLoop() {
    MSG m{};
    while (GetMessageW(&m, nullptr, 0, 0) > 0)
        Dispatch(m);
    return static_cast<int>(m.wParam);
}

} // namespace srs::win32
