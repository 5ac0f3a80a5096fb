// SPDX-License-Identifier: GPL-3.0-or-later
// Printing the report on Windows: the page with its margins, the text laid
// out in pages, and the print job.
#pragma once

#include <string>
#include <vector>

#include "base/win32.h"

namespace srs::win32 {

// Where a printed page's text goes, in the device's pixels.
struct PageGeometry {
    int dpiX = 96, dpiY = 96;
    RECT text{}; // inside the margins
};

// A printer's page with margins of 20 mm from the paper's edges, or the
// printable area's edge where that lies further in.
PageGeometry PrinterPage(HDC printer);

// A text laid out in pages: 10 pt fixed-pitch, a line too long for the
// page broken at its width.
class PrintedPages {
public:
    // measure: a device context of the target, for the font's metrics.
    PrintedPages(HDC measure, const PageGeometry& page, const std::string& utf8Text);
    ~PrintedPages();
    PrintedPages(const PrintedPages&) = delete;
    PrintedPages& operator=(const PrintedPages&) = delete;

    int Count() const { return static_cast<int>(pages_.size()); }
    int LineHeight() const { return lineHeight_; }
    // Draws page index (0 on) into dc: one TextOutW per line that holds text.
    void Draw(HDC dc, int index) const;

private:
    PageGeometry page_;
    HFONT font_ = nullptr;
    int lineHeight_ = 1;
    std::vector<std::vector<std::wstring>> pages_;
};

// Prints text on the printer, one document of that name. "" when done,
// otherwise the system's reason.
std::string PrintText(HDC printer, const std::wstring& document, const std::string& text);

// The system's print dialog, then the text printed on the printer chosen.
// "" when printed or cancelled, otherwise the system's reason.
std::string PrintWithDialog(HWND owner, const std::wstring& document, const std::string& text);

} // namespace srs::win32
