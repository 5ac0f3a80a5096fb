// SPDX-License-Identifier: GPL-3.0-or-later
// The report area's own menu: the edit's Copy and Select All, the report to
// keep (saved as text or JSON, or printed) and the log for support; and
// Ctrl+S and Ctrl+P in the main window.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/win32.h"

class TForm1;

namespace srs::win32 {

// The menu's commands.
enum ReportCommand : UINT {
    CmdCopy = 1,
    CmdSelectAll,
    CmdSaveReport,
    CmdPrint,
    CmdSaveLog,
};

// Gives the report area its menu: a right click, Shift+F10 or the menu key
// while it has the focus. The main window never sees these.
void AttachReportMenu(TForm1& form);

// The menu as the window stands now, greyed entries included; the caller
// destroys it.
HMENU MakeReportMenu(const TForm1& form);

// Carries out one of the menu's commands.
void RunReportCommand(TForm1& form, UINT command);

// Ctrl+S and Ctrl+P in the main window; true when the key was one of them.
// Either does nothing while its entry is greyed.
bool ReportKeys(TForm1& form, const MSG& m);

// The native save dialog: filters as pairs of name and pattern ("*.txt"),
// the first chosen; a name typed without a suffix takes the chosen filter's.
// Asks before it replaces a file. Gives the full path, or nothing.
using SaveFilter = std::pair<std::wstring, std::wstring>;
std::wstring ChooseSaveFile(HWND owner, const std::wstring& title, const std::wstring& name,
                            const std::vector<SaveFilter>& filters);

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

} // namespace srs::win32
