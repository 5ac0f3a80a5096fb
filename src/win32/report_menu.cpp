// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/report_menu.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <filesystem>

#include "base/save_file.h"
#include "report/report.h"
#include "supportlog/supportlog.h"
#include "win32/main_window.h"
#include "win32/text.h"

namespace srs::win32 {

namespace {

constexpr UINT_PTR MenuSubclassId = 2; // ReportAreaKeys in main.cpp is 1

// The folder of the last save, offered again.
std::wstring saveFolder;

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
    if (form.busy()) return 0;
    const POINT at = MenuPlace(area, l);
    const HMENU menu = MakeReportMenu(form);
    // The area owns the menu: the main window's own menu handling never sees it.
    const auto command = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, area, nullptr));
    DestroyMenu(menu);
    if (command != 0) RunReportCommand(form, command);
    return 0;
}

std::wstring SaveFilterString(const std::vector<SaveFilter>& filters) {
    std::wstring f;
    for (const auto& [name, pattern] : filters) {
        f += name;
        f += L'\0';
        f += pattern;
        f += L'\0';
    }
    f += L'\0';
    return f;
}

// Where the filter's pattern is "*.ext": "ext".
std::wstring SuffixOf(const std::wstring& pattern) {
    if (pattern.rfind(L"*.", 0) != 0 || pattern.find_first_of(L"*?;", 2) != std::wstring::npos)
        return {};
    return pattern.substr(2);
}

} // namespace

void AttachReportMenu(TForm1& form) {
    SetWindowSubclass(form.langas, &ReportAreaMenu, MenuSubclassId,
                      reinterpret_cast<DWORD_PTR>(&form));
}

HMENU MakeReportMenu(const TForm1& form) {
    const HMENU menu = CreatePopupMenu();
    DWORD from = 0, to = 0;
    SendMessageW(form.langas, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                 reinterpret_cast<LPARAM>(&to));
    const bool report = form.CanSaveReport();
    auto grey = [](bool on) -> UINT { return on ? MF_ENABLED : MF_GRAYED; };
    AppendMenuW(menu, MF_STRING | grey(from != to), CmdCopy, L"&Copy");
    AppendMenuW(menu, MF_STRING | grey(GetWindowTextLengthW(form.langas) > 0), CmdSelectAll,
                L"Select &All");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | grey(report), CmdSaveReport, L"&Save report...\tCtrl+S");
    AppendMenuW(menu, MF_STRING | grey(report), CmdPrint, L"&Print...\tCtrl+P");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, CmdSaveLog, L"Save support &log...");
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
    if (m.wParam == 'S')
        form.SaveReportClick();
    else
        form.PrintClick();
    return true;
}

std::wstring ChooseSaveFile(HWND owner, const std::wstring& title, const std::wstring& name,
                            const std::vector<SaveFilter>& filters) {
    const std::wstring filter = SaveFilterString(filters);
    // A name typed without a suffix takes the chosen filter's.
    const std::wstring ext = filters.empty() ? std::wstring() : SuffixOf(filters.front().second);
    std::wstring file(32768, L'\0');
    std::copy(name.begin(),
              name.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(name.size(), 32767)),
              file.begin());
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrInitialDir = saveFolder.empty() ? nullptr : saveFolder.c_str();
    ofn.lpstrDefExt = ext.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                OFN_NOCHANGEDIR | OFN_ENABLESIZING;
    if (GetSaveFileNameW(&ofn) == FALSE) return {};
    std::wstring path(file.c_str());
    if (!path.empty()) saveFolder = std::filesystem::path(path).parent_path().wstring();
    return path;
}

PageGeometry PrinterPage(HDC printer) {
    PageGeometry g;
    g.dpiX = GetDeviceCaps(printer, LOGPIXELSX);
    g.dpiY = GetDeviceCaps(printer, LOGPIXELSY);
    const int width = GetDeviceCaps(printer, HORZRES), height = GetDeviceCaps(printer, VERTRES);
    const int offX = GetDeviceCaps(printer, PHYSICALOFFSETX);
    const int offY = GetDeviceCaps(printer, PHYSICALOFFSETY);
    const int paperW = GetDeviceCaps(printer, PHYSICALWIDTH);
    const int paperH = GetDeviceCaps(printer, PHYSICALHEIGHT);
    const int mx = MulDiv(20, g.dpiX * 10, 254), my = MulDiv(20, g.dpiY * 10, 254);
    // The margins from the paper's edges, in the printable area's coordinates.
    g.text.left = std::max(0, mx - offX);
    g.text.top = std::max(0, my - offY);
    g.text.right = std::min(width, paperW > 0 ? paperW - mx - offX : width - mx);
    g.text.bottom = std::min(height, paperH > 0 ? paperH - my - offY : height - my);
    if (g.text.right <= g.text.left) g.text.right = width;
    if (g.text.bottom <= g.text.top) g.text.bottom = height;
    return g;
}

PrintedPages::PrintedPages(HDC measure, const PageGeometry& page, const std::string& utf8Text)
    : page_(page) {
    font_ = CreateFontW(-MulDiv(10, page.dpiY, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        FIXED_PITCH | FF_MODERN, L"Courier New");
    const HGDIOBJ old = SelectObject(measure, font_);
    TEXTMETRICW tm{};
    GetTextMetricsW(measure, &tm);
    SIZE one{};
    GetTextExtentPoint32W(measure, L"0000000000", 10, &one);
    SelectObject(measure, old);
    lineHeight_ = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
    const int width = page.text.right - page.text.left;
    const auto perLine =
        static_cast<std::size_t>(std::max<long>(10, width * 10L / std::max<long>(1, one.cx)));
    const auto perPage = static_cast<std::size_t>(
        std::max(1, static_cast<int>((page.text.bottom - page.text.top) / lineHeight_)));

    std::vector<std::wstring> lines;
    std::size_t at = 0;
    while (at <= utf8Text.size()) {
        std::size_t end = utf8Text.find('\n', at);
        if (end == std::string::npos) end = utf8Text.size();
        if (end == utf8Text.size() && at == end) break; // after the last '\n'
        std::wstring line = Wide(std::string_view(utf8Text).substr(at, end - at));
        do {
            lines.push_back(line.substr(0, perLine));
            line.erase(0, std::min(perLine, line.size()));
        } while (!line.empty());
        at = end + 1;
    }
    for (std::size_t i = 0; i < lines.size(); i += perPage)
        pages_.emplace_back(lines.begin() + static_cast<std::ptrdiff_t>(i),
                            lines.begin() +
                                static_cast<std::ptrdiff_t>(std::min(lines.size(), i + perPage)));
    if (pages_.empty()) pages_.emplace_back();
}

PrintedPages::~PrintedPages() {
    if (font_ != nullptr) DeleteObject(font_);
}

void PrintedPages::Draw(HDC dc, int index) const {
    if (index < 0 || index >= Count()) return;
    const HGDIOBJ old = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    int y = page_.text.top;
    for (const auto& line : pages_[static_cast<std::size_t>(index)]) {
        if (!line.empty())
            TextOutW(dc, page_.text.left, y, line.c_str(), static_cast<int>(line.size()));
        y += lineHeight_;
    }
    SelectObject(dc, old);
}

std::string PrintText(HDC printer, const std::wstring& document, const std::string& text) {
    const PrintedPages pages(printer, PrinterPage(printer), text);
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = document.c_str();
    if (StartDocW(printer, &doc) <= 0) return WindowsErrorText(GetLastError());
    for (int i = 0; i < pages.Count(); ++i) {
        if (StartPage(printer) <= 0) {
            const DWORD why = GetLastError();
            AbortDoc(printer);
            return WindowsErrorText(why);
        }
        pages.Draw(printer, i);
        if (EndPage(printer) <= 0) {
            const DWORD why = GetLastError();
            AbortDoc(printer);
            return WindowsErrorText(why);
        }
    }
    if (EndDoc(printer) <= 0) return WindowsErrorText(GetLastError());
    return {};
}

} // namespace srs::win32

// --- The main window's part ---------------------------------------------------------

using srs::win32::Utf8;
using srs::win32::Wide;

std::optional<srs::report::Report> TForm1::CurrentReport() const {
    if (!lastRead_) return std::nullopt;
    srs::report::ReadContext read = *lastRead_;
    const std::wstring id = srs::win32::TextOf(unitid);
    if (!id.empty()) read.unitId = Utf8(id);
    return srs::report::Build(core, read);
}

// "Win32" beside the Qt window's "Qt 6.4.2": which window wrote the log.
srs::LogHeader TForm1::SupportLogHeader() const {
    return srs::MakeLogHeader("Win32", core.Port);
}

bool TForm1::CanSaveReport() const {
    return !busy_ && lastRead_.has_value();
}

bool TForm1::WriteFile(const std::wstring& path, const std::string& content, const char* what) {
    const std::string why = srs::WriteAtomically(std::filesystem::path(path), content);
    if (why.empty()) return true;
    io_.ShowMessage(srs::NotSavedText(what, Utf8(path), why), "Error", srs::Icon::Error);
    return false;
}

bool TForm1::SaveReportTo(const std::wstring& path) {
    const auto report = CurrentReport();
    if (!report) return false;
    const srs::report::FileFormat format = srs::report::FormatOf(std::filesystem::path(path));
    if (format == srs::report::FileFormat::Pdf) {
        // Windows has no PDF writer of its own but its printer of that name.
        io_.ShowMessage(srs::NotSavedText("report", Utf8(path),
                                          "this window saves text (.txt) or JSON (.json); for a "
                                          "PDF, print the report to \"Microsoft Print to PDF\""),
                        "Error", srs::Icon::Error);
        return false;
    }
    return WriteFile(path,
                     format == srs::report::FileFormat::Json ? srs::report::Json(*report)
                                                             : srs::report::Text(*report),
                     "report");
}

bool TForm1::SaveLogTo(const std::wstring& path) {
    return WriteFile(path, io_.log().Text(SupportLogHeader()), "support log");
}

void TForm1::SaveReportClick() {
    if (!CanSaveReport()) return;
    RunExclusive([this] {
        const auto report = CurrentReport();
        const std::wstring path = srs::win32::ChooseSaveFile(
            Handle(), L"Save report", Wide(srs::report::SuggestedName(*report, ".txt")),
            {{L"Text files (*.txt)", L"*.txt"}, {L"JSON files (*.json)", L"*.json"}});
        if (!path.empty()) SaveReportTo(path);
    });
}

void TForm1::SaveLogClick() {
    RunExclusive([this] {
        const std::wstring path =
            srs::win32::ChooseSaveFile(Handle(), L"Save support log", Wide(srs::SupportLogName()),
                                       {{L"Text files (*.txt)", L"*.txt"}});
        if (!path.empty()) SaveLogTo(path);
    });
}

void TForm1::PrintClick() {
    if (!CanSaveReport()) return;
    RunExclusive([this] {
        const auto report = CurrentReport();
        PRINTDLGW pd{};
        pd.lStructSize = sizeof pd;
        pd.hwndOwner = Handle();
        pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE;
        const BOOL chosen = PrintDlgW(&pd);
        if (pd.hDevMode != nullptr) GlobalFree(pd.hDevMode);
        if (pd.hDevNames != nullptr) GlobalFree(pd.hDevNames);
        if (chosen == FALSE || pd.hDC == nullptr) return; // cancelled, or the system said why
        const std::string failed = srs::win32::PrintText(
            pd.hDC, Wide(srs::report::SuggestedName(*report, "")), srs::report::Text(*report));
        DeleteDC(pd.hDC);
        if (!failed.empty())
            io_.ShowMessage("The report was not printed.\r" + failed, "Error", srs::Icon::Error);
    });
}
