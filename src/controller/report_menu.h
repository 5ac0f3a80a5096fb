// SPDX-License-Identifier: GPL-3.0-or-later
// The report area's context menu and the save dialog's file types, the same
// in every window: each window draws these entries in its own toolkit and
// hands the command chosen back.
#pragma once

#include <string>
#include <vector>

namespace srs {

// What an entry of the report area's menu does.
enum class ReportCommand { Copy, SelectAll, SaveReport, Print, SaveLog };

struct ReportMenuEntry {
    ReportCommand command;
    std::string label; // what a menu without access keys shows: "Save report..."
    // The same with its access key marked by '&' and, after a tab, its
    // shortcut as that language names it: "&Save report...\tCtrl+S".
    std::string keyed;
    bool enabled = true;
    bool groupStart = false; // a separator stands before it
};

// What the report area holds now, as the window sees it.
struct ReportArea {
    bool selection = false; // some text is selected
    bool text = false;      // it shows any text
    bool selectAll = true;  // the window offers Select All
};

// Copy, Select All (where the window offers it), "Save report...",
// "Print..." and "Save support log...". The report's entries need a report
// to keep; while an action runs every entry is disabled.
std::vector<ReportMenuEntry> ReportMenu(const ReportArea& area, bool reportKept, bool busy);

// A type of the save dialog: its label names the pattern ("Text files
// (*.txt)"), and a name typed without a suffix takes the pattern's.
struct FileType {
    std::string label;
    std::string pattern; // "*.txt"
};

enum class SavedFile { Report, SupportLog };

// The save dialog's types, the one offered first: a report as PDF where
// the build writes PDF, then JSON and text; else text, then JSON. The
// support log as text.
std::vector<FileType> SaveFileTypes(SavedFile what, bool pdf);

// The suffix a pattern gives a name: ".txt" of "*.txt".
std::string SuffixOf(const FileType& type);

} // namespace srs
