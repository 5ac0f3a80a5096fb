// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/print.h"

#include <commdlg.h>

#include <algorithm>

#include "base/save_file.h"
#include "win32/text.h"

namespace srs::win32 {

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

std::string PrintWithDialog(HWND owner, const std::wstring& document, const std::string& text) {
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE;
    const BOOL chosen = PrintDlgW(&pd);
    if (pd.hDevMode != nullptr) GlobalFree(pd.hDevMode);
    if (pd.hDevNames != nullptr) GlobalFree(pd.hDevNames);
    if (chosen == FALSE || pd.hDC == nullptr) return {}; // cancelled, or the system said why
    const std::string failed = PrintText(pd.hDC, document, text);
    DeleteDC(pd.hDC);
    return failed;
}

} // namespace srs::win32
