// SPDX-License-Identifier: GPL-3.0-or-later
// The report area's own menu: the edit's Copy and Select All, the report to
// keep (saved as text or JSON, or printed) and the log for support; and
// Ctrl+S and Ctrl+P in the main window.
#pragma once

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

// The menu as the window stands now, from the controller's entries, greyed
// ones included; the caller destroys it.
HMENU MakeReportMenu(TForm1& form);

// Carries out one of the menu's commands.
void RunReportCommand(TForm1& form, UINT command);

// Ctrl+S and Ctrl+P in the main window; true when the key was one of them.
// Either does nothing while its entry is greyed.
bool ReportKeys(TForm1& form, const MSG& m);

} // namespace srs::win32
