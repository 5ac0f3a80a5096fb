// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "base/text.h"
#include "win32/file_dialogs.h"
#include "win32/print.h"
#include "win32/report_menu.h"
#include "win32/text.h"
#include "win32/wait_window.h"

TForm1* Form1 = nullptr;

namespace {

using srs::win32::Utf8;
using srs::win32::Wide;

constexpr int FirstControlId = 100; // clear of IDOK and IDCANCEL, which Enter and Escape send

// Fixed size, a system menu and a minimise button. No WS_CLIPCHILDREN: the
// group boxes draw only their frames, and the window paints what is inside.
constexpr DWORD MainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// While an exchange runs, input that a modal loop (a message box, the open
// dialog) would hand to the program's windows is dropped here. The window
// it is for says whether it holds its input now.
LRESULT CALLBACK DropHeldInput(int code, WPARAM w, LPARAM l) {
    if (code >= 0) {
        const auto* m = reinterpret_cast<const MSG*>(l);
        const srs::win32::Form* form = srs::win32::Form::Of(m->hwnd);
        if (form != nullptr && form->HoldsInput() && srs::win32::IsUserInput(m->message))
            return TRUE;
    }
    return CallNextHookEx(nullptr, code, w, l);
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

// Labels are as wide as their text at the window's density.
void SetLabel(HWND label, const std::string& text, UINT dpi) {
    SetWindowTextW(label, Wide(text).c_str());
    srs::win32::FitToText(label, dpi);
}

} // namespace

TForm1::TForm1(srs::ControllerOptions options)
    : Form(srs::layout::MainFrame, srs::layout::MainControls, {MainStyle, 0, FirstControlId}),
      controller_(*this, std::move(options)) {
    Create(nullptr);
    langas = Control(srs::layout::names::Report);
    mfaults = Control(srs::layout::names::ReadFaults);
    GroupBox1 = Control(srs::layout::names::CableBox);
    GroupBox2 = Control(srs::layout::names::UnitIdBox);
    unitid = Control(srs::layout::names::UnitId);
    mgetid = Control(srs::layout::names::ReadId);
    romfile = Control(srs::layout::names::RomFile);
    mopen = Control(srs::layout::names::OpenFile);
    flashprogress = Control(srs::layout::names::FlashProgress);
    mflash = Control(srs::layout::names::Flash);
    GroupBox3 = Control(srs::layout::names::VehicleBox);
    Label1 = Control(srs::layout::names::YearLabel);
    Label2 = Control(srs::layout::names::ModelLabel);
    metai = Control(srs::layout::names::Year);
    model = Control(srs::layout::names::Model);
    GroupBox4 = Control(srs::layout::names::CountBox);
    errcnt = Control(srs::layout::names::Count);

    SetWindowSubclass(langas, &ReportAreaKeys, 1, 0);
    srs::win32::AttachReportMenu(*this);
    for (const auto& year : srs::Controller::YearItems())
        SendMessageW(metai, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(year).c_str()));
    AddHints();
    AddToSystemMenu();
    Placed();
    controller_.FormCreate();
}

TForm1::~TForm1() {
    delete wait_; // while this window is whole: it tells this one it goes
    // While this object is whole: the window's last messages reach it.
    if (Handle() != nullptr) DestroyWindow(Handle());
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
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
    // The tools keep pointers into the texts: they are all made first.
    for (const auto& row : Table())
        if (!row.hint.empty()) hintTexts_.push_back(Wide(srs::tr(row.hint)));
    std::size_t next = 0;
    for (const auto& row : Table()) {
        if (row.hint.empty()) continue;
        TTTOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        ti.hwnd = Handle();
        ti.lpszText = hintTexts_[next++].data();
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

void TForm1::ShowHints() {
    std::size_t next = 0;
    for (const auto& row : Table()) {
        if (row.hint.empty() || next >= hintTexts_.size()) continue;
        hintTexts_[next] = Wide(srs::tr(row.hint));
        TTTOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        ti.hwnd = Handle();
        const HWND control = Control(row.name);
        if (row.kind == srs::layout::Kind::GroupBox) {
            ti.uId = static_cast<UINT_PTR>(GetDlgCtrlID(control));
        } else {
            ti.uFlags = TTF_IDISHWND;
            ti.uId = reinterpret_cast<UINT_PTR>(control);
        }
        ti.lpszText = hintTexts_[next++].data();
        SendMessageW(hints, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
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

bool TForm1::Owns(HWND w) const {
    if (w == nullptr) return false;
    if (w == Handle() || IsChild(Handle(), w)) return true;
    return wait_ != nullptr && (w == wait_->Handle() || IsChild(wait_->Handle(), w));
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
        if (reinterpret_cast<HMENU>(w) == sysLanguages_) {
            FillLanguageMenu(sysLanguages_);
            return 0;
        }
        if (HIWORD(l) != 0) ShowSystemMenuEntries(reinterpret_cast<HMENU>(w));
        break;
    case WM_SYSCOMMAND:
        // The system's own commands are 0xF000 and up; the low four bits are its.
        if ((w & 0xFFF0) < 0xF000) {
            WindowMenuCommand(static_cast<UINT>(w & 0xFFF0));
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
        // Closing mid-exchange would leave the cable half way, maybe mid-update;
        // the caption says so while an update runs.
        if (!controller_.CanClose()) return 0;
        DestroyWindow(Handle());
        return 0;
    case WM_QUERYENDSESSION:
        // The session ends anyway (logout, shutdown): the exchange that runs
        // stops at its next frame's boundary, as at a signal, before the
        // session's end comes.
        controller_.SessionEnds();
        return TRUE;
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
    controller_.ReadUnitId();
}

void TForm1::mfaultsClick() {
    controller_.ReadFaults(SelectedIndex(model));
}

void TForm1::mopenClick() {
    controller_.ChooseFirmwareFile([this]() -> std::optional<srs::ChosenFile> {
        const std::wstring path = srs::win32::ChooseFirmwareFile(Handle());
        if (path.empty()) return std::nullopt;
        // The loader reads through the C library; the box shows the name as it is.
        return srs::ChosenFile{srs::win32::NarrowPath(path), srs::text::FileNamePart(Utf8(path))};
    });
}

void TForm1::mflashClick() {
    controller_.StartUpdate(Utf8(srs::win32::TextOf(romfile)));
}

// Runs on a choice from the year list only; text typed into the box is none.
void TForm1::metaiChange() {
    controller_.YearChosen(static_cast<int>(SendMessageW(metai, CB_GETCURSEL, 0, 0)));
}

std::optional<std::filesystem::path> TForm1::AskSavePath(const std::wstring& title,
                                                         const std::string& offered,
                                                         const std::vector<srs::FileType>& types) {
    std::vector<srs::win32::FileFilter> filters;
    for (const auto& type : types)
        filters.emplace_back(Wide(type.label), Wide(type.pattern));
    const std::wstring path =
        srs::win32::ChooseSaveFile(Handle(), title, Wide(offered), filters, saveFolder_);
    if (path.empty()) return std::nullopt;
    saveFolder_ = std::filesystem::path(path).parent_path().wstring(); // offered again next time
    return std::filesystem::path(path);
}

void TForm1::SaveReportClick() {
    controller_.SaveReportAs([this](const std::string& offered) {
        // TRANSLATORS: Title of the save dialog.
        return AskSavePath(Wide(srs::tr("Save report")), offered,
                           controller_.SaveFileTypes(srs::SavedFile::Report));
    });
}

void TForm1::SaveLogClick() {
    controller_.SaveSupportLogAs([this](const std::string& offered) {
        // TRANSLATORS: Title of the save dialog.
        return AskSavePath(Wide(srs::tr("Save support log")), offered,
                           controller_.SaveFileTypes(srs::SavedFile::SupportLog));
    });
}

void TForm1::PrintClick() {
    controller_.PrintReport([this](const srs::report::Report& report) {
        return srs::win32::PrintWithDialog(Handle(), Wide(srs::report::SuggestedName(report, "")),
                                           srs::report::Text(report));
    });
}

// --- what the controller shows

void TForm1::ShowMessage(const srs::Message& m) {
    if (sink_)
        sink_(m);
    else
        srs::win32::ShowMessageBox(m);
}

void TForm1::SetCaption(const std::string& caption) {
    SetWindowTextW(Handle(), Wide(caption).c_str());
}

void TForm1::ShowLanguage() {
    ShowTexts();
    if (wait_ != nullptr) wait_->ShowTexts();
    ShowHints();
    // The system menu as Windows made it, then the program's entries anew.
    GetSystemMenu(Handle(), TRUE);
    AddToSystemMenu();
}

void TForm1::ClearReport() {
    report_.clear();
    reportLines_ = 0;
    SetWindowTextW(langas, L"");
}

// One line per call, an empty one included.
void TForm1::AppendReportLine(const std::string& line) {
    if (reportLines_ > 0) report_ += L"\r\n";
    report_ += Wide(line);
    ++reportLines_;
    SetWindowTextW(langas, report_.c_str());
}

void TForm1::SetFaultCount(const std::string& caption) {
    SetLabel(errcnt, caption, Dpi());
}

// A label lets the mouse through to the window, as a group box does: the
// hint is an area of the window over the count, as wide as its text.
void TForm1::SetFaultCountHint(const std::string& hint) {
    if (hints == nullptr) return;
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = Handle();
    ti.uId = static_cast<UINT_PTR>(GetDlgCtrlID(errcnt));
    SendMessageW(hints, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    countHint_ = Wide(hint);
    if (countHint_.empty()) return;
    ti.uFlags = TTF_SUBCLASS;
    ti.lpszText = countHint_.data();
    GetWindowRect(errcnt, &ti.rect);
    MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&ti.rect), 2);
    SendMessageW(hints, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void TForm1::SetUnitId(const std::string& text) {
    SetLabel(unitid, text, Dpi());
}

// Only the list is replaced; the text standing in the model box stays.
void TForm1::SetModelItems(const std::vector<std::string>& models) {
    const std::wstring text = srs::win32::TextOf(model);
    SendMessageW(model, CB_RESETCONTENT, 0, 0);
    for (const auto& name : models)
        SendMessageW(model, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(name).c_str()));
    SendMessageW(model, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetWindowTextW(model, text.c_str());
}

void TForm1::SetFirmwareFileText(const std::string& text) {
    SetWindowTextW(romfile, Wide(text).c_str());
}

void TForm1::SetCableButtonsEnabled(bool enabled) {
    for (HWND b : {mgetid, mflash, mopen})
        EnableWindow(b, enabled ? TRUE : FALSE);
}

void TForm1::SetFlashProgress(int position, int maximum) {
    SendMessageW(flashprogress, PBM_SETRANGE32, 0, maximum);
    SendMessageW(flashprogress, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    UpdateWindow(flashprogress);
}

void TForm1::SetReportActionsEnabled(bool enabled) {
    reportActions_ = enabled;
}

void TForm1::RepaintMain() {
    RedrawWindow(Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TForm1::ShowWait() {
    if (wait_ != nullptr) wait_->Show();
}

void TForm1::SetWaitProgress(int position) {
    if (wait_ == nullptr) return;
    SendMessageW(wait_->ProgressBar1, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    RedrawWindow(wait_->Handle(), nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TForm1::HideWait() {
    if (wait_ != nullptr) wait_->Hide();
}

void TForm1::HoldInput(bool hold) {
    if (hold) {
        if (hook_ != nullptr) return;
        focusBeforeHold_ = GetFocus();
        hook_ = SetWindowsHookExW(WH_MSGFILTER, &DropHeldInput, nullptr, GetCurrentThreadId());
        return;
    }
    // Input that came during the work is still queued; let it arrive while
    // it is dropped, so that no click starts anything afterwards.
    PumpHoldingInput();
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
    // A button disabled during the work lost the focus; give it back.
    const HWND now = GetFocus();
    if ((now == nullptr || !Owns(now)) && GetActiveWindow() == Handle()) {
        if (focusBeforeHold_ != nullptr && Owns(focusBeforeHold_) &&
            IsWindowEnabled(focusBeforeHold_))
            SetFocus(focusBeforeHold_);
        else
            RestoreFocus();
    }
    if (quitRequested_) {
        quitRequested_ = false;
        PostQuitMessage(quitCode_);
    }
}

void TForm1::Pump() {
    PumpHoldingInput();
}

void TForm1::SetOutsideProgress(srs::OutsideProgress state, int percent) {
    if (taskbar_) taskbar_->Show(Handle(), state, percent);
}

void TForm1::PumpHoldingInput() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            quitRequested_ = true;
            quitCode_ = static_cast<int>(m.wParam);
            continue;
        }
        if (srs::win32::IsUserInput(m.message)) continue;
        DispatchMessageW(&m);
    }
}

namespace srs::win32 {

ControllerOptions WindowOptions(Environment environment) {
    ControllerOptions options;
    options.environment = std::move(environment);
    // "Win32" beside the Qt window's "Qt 6.4.2": which window wrote a support log.
    options.toolkit = "Win32";
    // Windows has no PDF writer of its own but its printer of that name.
    // TRANSLATORS: Why a report was not saved (Windows). "Microsoft Print to PDF" is the
    // printer's name: keep it.
    options.pdfInstead = N_("this window saves text (.txt) or JSON (.json); for a PDF, print the "
                            "report to \"Microsoft Print to PDF\"");
    return options;
}

void Dispatch(MSG& m) {
    if (Form* form = Form::Of(m.hwnd); form != nullptr && form->PreTranslate(m)) return;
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
