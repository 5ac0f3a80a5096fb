// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/report_menu.h"

#include "base/i18n.h"

namespace srs {

std::vector<ReportMenuEntry> ReportMenu(const ReportArea& area, bool reportKept, bool busy) {
    std::vector<ReportMenuEntry> menu;
    const auto add = [&](ReportCommand command, const char* label, const char* keyed, bool enabled,
                         bool groupStart) {
        menu.push_back({command, tr(label), tr(keyed), enabled && !busy, groupStart});
    };
    // TRANSLATORS: Entry of the report area's context menu (the page).
    add(ReportCommand::Copy, N_("Copy"),
        // TRANSLATORS: Entry of the report area's context menu (Windows). & marks the access key;
        // keep each key once in this menu.
        N_("&Copy"), area.selection, false);
    if (area.selectAll)
        // TRANSLATORS: Entry of the report area's context menu, where it shows no access keys.
        add(ReportCommand::SelectAll, N_("Select All"),
            // TRANSLATORS: Entry of the report area's context menu (Windows). & marks the access
            // key.
            N_("Select &All"), area.text, false);
    // TRANSLATORS: Entry of the report area's context menu.
    add(ReportCommand::SaveReport, N_("Save report..."),
        // TRANSLATORS: Entry of the report area's context menu (Windows). & marks the access key;
        // after the tab, the shortcut as Windows names it in this language.
        N_("&Save report...\tCtrl+S"), reportKept, true);
    // TRANSLATORS: Entry of the report area's context menu.
    add(ReportCommand::Print, N_("Print..."),
        // TRANSLATORS: Entry of the report area's context menu (Windows). & marks the access key;
        // after the tab, the shortcut as Windows names it in this language.
        N_("&Print...\tCtrl+P"), reportKept, false);
    // TRANSLATORS: Entry of the report area's context menu: a log of the exchanges for support
    // staff.
    add(ReportCommand::SaveLog, N_("Save support log..."),
        // TRANSLATORS: Entry of the report area's context menu (Windows). & marks the access key.
        N_("Save support &log..."), true, true);
    return menu;
}

std::vector<FileType> SaveFileTypes(SavedFile what, bool pdf) {
    // TRANSLATORS: A type of the save dialog. Keep "(*.txt)" as it is: the dialog reads the
    // pattern from it.
    const FileType text{tr("Text files (*.txt)"), "*.txt"};
    if (what == SavedFile::SupportLog) return {text};
    // TRANSLATORS: A type of the save dialog. Keep "(*.json)" as it is.
    const FileType json{tr("JSON files (*.json)"), "*.json"};
    // TRANSLATORS: A type of the save dialog. Keep "(*.pdf)" as it is: the dialog reads the
    // pattern from it.
    if (pdf) return {{tr("PDF files (*.pdf)"), "*.pdf"}, json, text};
    return {text, json};
}

std::string SuffixOf(const FileType& type) {
    return type.pattern.starts_with("*.") ? type.pattern.substr(1) : std::string();
}

} // namespace srs
