// SPDX-License-Identifier: GPL-3.0-or-later
// The menus' entries and the save dialog's types as every window draws
// them: idle and while an action runs, with and without a report to keep,
// in each language.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/i18n.h"
#include "controller/fixture.h"

namespace srs {
namespace {

using test::ControllerTest;

// "label=on|off" per entry, ";" between them.
std::string Shown(const std::vector<ReportMenuEntry>& menu) {
    std::string s;
    for (const auto& e : menu)
        s += (s.empty() ? "" : ";") + std::string(e.groupStart ? "| " : "") + e.label + "=" +
             (e.enabled ? "on" : "off");
    return s;
}

std::string Shown(const std::vector<MenuEntry>& menu) {
    std::string s;
    for (const auto& e : menu)
        s += (s.empty() ? "" : ";") + e.value + "=" + (e.enabled ? "on" : "off");
    return s;
}

std::string Shown(const std::vector<FileType>& types) {
    std::string s;
    for (const auto& t : types)
        s += (s.empty() ? "" : ";") + t.label + " " + t.pattern + " " + SuffixOf(t);
    return s;
}

// The demo car's report, read as a user reads it.
void ReadDemo(Controller& c, const test::RecordingView& view) {
    c.ChoosePort("demo");
    c.YearChosen(5);
    const auto it = std::find(view.models.begin(), view.models.end(), "Astra-F");
    ASSERT_NE(it, view.models.end());
    ASSERT_TRUE(c.ReadFaults(static_cast<int>(it - view.models.begin())));
    ASSERT_TRUE(c.CanSaveReport());
}

// What each menu gives: while an action runs (here the save dialog of the
// support log stands open) every entry is disabled, whatever it would be.
TEST_F(ControllerTest, MenuEntries) {
    const struct {
        const char* name;
        bool report, busy;
        ReportArea area;
        const char* reportMenu;
        const char* about;
    } cases[] = {
        {"nothing read, nothing shown",
         false,
         false,
         {false, false, true},
         "Copy=off;Select All=off;| Save report...=off;Print...=off;| Save support log...=on",
         "about=on"},
        {"a report, all selected",
         true,
         false,
         {true, true, true},
         "Copy=on;Select All=on;| Save report...=on;Print...=on;| Save support log...=on",
         "about=on"},
        {"a report, a window without Select All",
         true,
         false,
         {false, true, false},
         "Copy=off;| Save report...=on;Print...=on;| Save support log...=on",
         "about=on"},
        {"busy, nothing read",
         false,
         true,
         {true, true, true},
         "Copy=off;Select All=off;| Save report...=off;Print...=off;| Save support log...=off",
         "about=off"},
        {"busy, a report",
         true,
         true,
         {true, true, true},
         "Copy=off;Select All=off;| Save report...=off;Print...=off;| Save support log...=off",
         "about=off"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        view = test::RecordingView();
        Controller& c = Start(CablePort{"/nonexistent", {}});
        if (k.report) ReadDemo(c, view);
        std::string reportMenu, about, check, ports, languages;
        const auto look = [&] {
            reportMenu = Shown(c.ReportMenu(k.area));
            about = Shown(std::vector<MenuEntry>{c.AboutEntry()});
            check = Shown(std::vector<MenuEntry>{c.CheckEntry()});
            ports = Shown(c.PortMenu());
            languages = Shown(c.LanguageMenu());
        };
        if (k.busy)
            ASSERT_TRUE(c.SaveSupportLogAs([&](const std::string&) {
                look();
                c.About(); // a system menu's entry chosen anyway
                EXPECT_FALSE(c.CheckConnection());
                return std::nullopt;
            }));
        else
            look();
        EXPECT_EQ(reportMenu, k.reportMenu);
        EXPECT_EQ(about, k.about);
        const char* state = k.busy ? "off" : "on";
        EXPECT_EQ(check, "check=" + std::string(state));
        EXPECT_EQ(ports, "auto=" + std::string(state) + ";demo=" + state);
        EXPECT_EQ(languages, std::string("system=") + state + ";en=" + state + ";de=" + state +
                                 ";pl=" + state);
        EXPECT_TRUE(view.messages.empty());
    }
}

// The Windows form of each entry: its access key and its shortcut.
TEST_F(ControllerTest, MenuEntriesWithAccessKeys) {
    Controller& c = Start(CablePort{"/nonexistent", {}});
    std::vector<std::string> keyed;
    for (const auto& e : c.ReportMenu({}))
        keyed.push_back(e.keyed);
    EXPECT_EQ(keyed, (std::vector<std::string>{"&Copy", "Select &All", "&Save report...\tCtrl+S",
                                               "&Print...\tCtrl+P", "Save support &log..."}));
}

// The save dialog's types, each label translated once with its pattern:
// the one offered first is the format of the name offered.
TEST_F(ControllerTest, SaveFileTypes) {
    const report::PdfWriter pdf = [](const report::Report&) { return std::string("%PDF"); };
    const struct {
        const char* language;
        bool pdf;
        SavedFile what;
        const char* types;
        const char* offered; // the suffix of the name the dialog is given
    } cases[] = {
        {"en", true, SavedFile::Report,
         "PDF files (*.pdf) *.pdf .pdf;JSON files (*.json) *.json .json;"
         "Text files (*.txt) *.txt .txt",
         ".pdf"},
        {"en", false, SavedFile::Report,
         "Text files (*.txt) *.txt .txt;JSON files (*.json) *.json .json", ".txt"},
        {"en", true, SavedFile::SupportLog, "Text files (*.txt) *.txt .txt", ".txt"},
        {"de", true, SavedFile::Report,
         "PDF-Dateien (*.pdf) *.pdf .pdf;JSON-Dateien (*.json) *.json .json;"
         "Textdateien (*.txt) *.txt .txt",
         ".pdf"},
        {"de", false, SavedFile::SupportLog, "Textdateien (*.txt) *.txt .txt", ".txt"},
        {"pl", false, SavedFile::Report,
         "Pliki tekstowe (*.txt) *.txt .txt;Pliki JSON (*.json) *.json .json", ".txt"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.language) + (k.pdf ? ", PDF" : "") +
                     (k.what == SavedFile::Report ? ", report" : ", log"));
        options.pdf = k.pdf ? pdf : report::PdfWriter();
        view = test::RecordingView();
        Controller& c = Start(CablePort{"/nonexistent", {}});
        c.ChooseLanguage(k.language);
        EXPECT_EQ(Shown(c.SaveFileTypes(k.what)), k.types);
        if (k.what == SavedFile::Report) ReadDemo(c, view);
        std::string offered;
        const auto ask = [&](const std::string& name) -> std::optional<std::filesystem::path> {
            offered = name;
            return std::nullopt;
        };
        if (k.what == SavedFile::Report)
            c.SaveReportAs(ask);
        else
            c.SaveSupportLogAs(ask);
        EXPECT_TRUE(offered.ends_with(k.offered)) << offered;
        EXPECT_EQ(SuffixOf(c.SaveFileTypes(k.what).front()), k.offered);
        c.ChooseLanguage("en");
    }
}

} // namespace
} // namespace srs
