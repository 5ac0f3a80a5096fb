// SPDX-License-Identifier: GPL-3.0-or-later
// What the windows show and keep besides an exchange, on every system: the
// caption during an update, the bars, the port menu's choice and About, and
// the trace file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "controller/caption.h"
#include "controller/fixture.h"
#include "support/text_file.h"

namespace srs {
namespace {

namespace fs = std::filesystem;
using test::ControllerTest;
using test::FileText;
using test::RecordingView;

TEST_F(ControllerTest, UpdatingCaption) {
    const struct {
        int percent;
        std::optional<int> left;
        const char* caption;
    } cases[] = {
        {0, std::nullopt, "Opel - updating, 0 %, do not close"},
        {35, 250, "Opel - updating, 35 %, 5 min left, do not close"},
        {98, 7, "Opel - updating, 98 %, 7 s left, do not close"},
    };
    for (const auto& k : cases) {
        const std::optional<std::chrono::seconds> left =
            k.left ? std::optional<std::chrono::seconds>(*k.left) : std::nullopt;
        EXPECT_EQ(UpdatingCaption("Opel", k.percent, left), k.caption);
    }
}

// The bars as the procedures set them: the update's bar shows a position
// outside its range at the nearer end, an empty range full once anything
// past 0 was set; the wait window's bar stays within 0 to 100.
TEST_F(ControllerTest, BarsClamped) {
    Controller& c = Start(CablePort{"/nonexistent", {}});
    auto& core = c.Core();
    const struct {
        int maximum, position;
        const char* shown;
    } flash[] = {
        {20, 7, "bar:7/20"},  {40, 100, "bar:40/40"}, {253, 100, "bar:100/253"},
        {20, -3, "bar:0/20"}, {0, 0, "bar:0/1"},      {0, 100, "bar:1/1"},
    };
    for (const auto& f : flash) {
        view.Clear();
        core.SetFlashRange(f.maximum);
        core.SetFlashPosition(f.position);
        EXPECT_EQ(view.events.back(), f.shown) << f.maximum << " " << f.position;
    }
    view.Clear();
    for (const int p : {-1, 0, 57, 100, 101, 250})
        core.SetWaitPosition(p);
    EXPECT_EQ(view.Events({"wait:"}), "wait:0 wait:0 wait:57 wait:100 wait:100 wait:100");
}

// A choice from the "Cable port" menu is saved and used; one that cannot be
// saved is told and changes nothing.
TEST_F(ControllerTest, PortChoice) {
    Controller& c = Start(CablePort{"/nonexistent", {}});
    EXPECT_EQ(c.Caption(), "Opel");
    c.ChoosePort("demo");
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.caption, "Opel - demo cable");
    EXPECT_TRUE(c.State().Port.IsInProcess());
    EXPECT_NE(FileText(options.environment.settingsFile).find("port=demo"), std::string::npos);
    // A window started afterwards comes back on it.
    RecordingView second;
    Controller again(second, options);
    again.FormCreate();
    EXPECT_EQ(second.caption, "Opel - demo cable");

    // The settings file's folder is a file now: the save fails.
    fs::remove_all(options.environment.settingsFile.parent_path());
    std::ofstream(options.environment.settingsFile.parent_path()) << "x";
    view.Clear();
    c.ChoosePort("/dev/ttyUSB0");
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text.rfind("The port could not be saved.\r", 0), 0u);
    EXPECT_EQ(view.messages[0].title, "Error");
    EXPECT_EQ(view.caption, "Opel - demo cable");
    EXPECT_TRUE(c.State().Port.IsInProcess());

    c.About();
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(view.messages[1].title, "About srsdiag");
    EXPECT_EQ(view.messages[1].icon, Icon::Information);
    EXPECT_NE(view.messages[1].text.find("Cable port: demo (saved)"), std::string::npos)
        << view.messages[1].text;
}

// The menu saves as srsdiag-cli port set does: the user's own lines stay,
// and a file marked read-only stays as it is, which the user is told.
TEST_F(ControllerTest, ThePortMenuKeepsTheUsersFile) {
    const fs::path file = options.environment.settingsFile;
    fs::create_directories(file.parent_path());
    test::WriteText(file, "# my notes\n[cable]\nport=COM3\n[mine]\nx y z\n");
    Controller& c = Start(CablePort{"/nonexistent", {}});
    c.ChoosePort("demo");
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(test::ReadText(file), "# my notes\n[cable]\nport=demo\n[mine]\nx y z\n");

    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    c.ChoosePort("/dev/ttyUSB0");
    EXPECT_EQ(c.Port().choice.value, "demo");
    EXPECT_EQ(test::ReadText(file), "# my notes\n[cable]\nport=demo\n[mine]\nx y z\n");
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].text.find(file.string()), std::string::npos)
        << view.messages[0].text;
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add); // for the clean-up
}

// The settings file becomes unreadable while the window runs: a language
// chosen then is shown, the user is told why the file could not be kept,
// and the port that was loaded stays in use.
TEST_F(ControllerTest, AFileThatBecameUnreadableKeepsThePortInUse) {
    const fs::path file = options.environment.settingsFile;
    const struct {
        const char* name;
        std::function<void()> spoil;
        std::string why; // in the message, after the file's path
    } cases[] = {
        {"too big",
         [&] { test::WriteText(file, "[cable]\nport=/dev/ttyUSB0\n" + std::string(70000, ';')); },
         ": it is larger than 64 KiB; it was left as it is"},
        {"a folder in its place",
         [&] {
             fs::remove(file);
             fs::create_directories(file);
         },
         ": It is a folder, not a file."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        test::WriteText(file, "[cable]\nport=/dev/ttyUSB0\n");
        RecordingView window;
        Controller c(window, options);
        c.FormCreate();
        ASSERT_NE(window.caption.find("ttyUSB0"), std::string::npos) << window.caption;
        k.spoil();
        c.ChooseLanguage("de");
        ASSERT_EQ(window.messages.size(), 1u);
        const std::string& said = window.messages[0].text;
        EXPECT_EQ(said.rfind("Die Sprache konnte nicht gespeichert werden.\r", 0), 0u) << said;
        EXPECT_NE(said.find(file.string() + k.why), std::string::npos) << said;
        EXPECT_NE(window.caption.find("ttyUSB0"), std::string::npos) << window.caption;
        EXPECT_EQ(c.State().Port.device, "/dev/ttyUSB0");
        EXPECT_EQ(c.Port().choice.source, PortSource::Saved);
        c.ChooseLanguage("en");
    }
}

// A trace file, where the program's start names one, gets the support
// log's header at the start and its lines, each on disk as it comes; none is
// made otherwise.
TEST_F(ControllerTest, TraceAsItGoes) {
    const fs::path path = fs::path(home.path()) / "trace.txt";
    options.environment.traceFile = path;
    options.environment.com1 = "/nonexistent"; // the port at the start, which the header names
    Controller& c = Start(CablePort{"/nonexistent", {}});
    c.Log().BeginExchange("Read unit ID code");
    c.Core().Trace("> 2F 5A 47 D1 E4 7E 10 10 0A 10 2D");
    EXPECT_EQ(FileText(path), c.SupportLogText());
    c.Core().Trace("< 2F 5A  [status 0]");
    c.Core().ShowMessage("No communication !", "Error", Icon::Error, {});
    EXPECT_EQ(FileText(path), c.SupportLogText());
    const std::string text = FileText(path);
    EXPECT_NE(text.find("  < 2F 5A  [status 0]\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 23), "  ! No communication !\n");

    options.environment.traceFile.clear();
    Controller& quiet = Start(CablePort{"/nonexistent", {}});
    quiet.Core().Trace("> 00");
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
}

// The log's header names the system the front end tells, where it tells one
// (a browser page names the browser's), and the program's own otherwise.
TEST_F(ControllerTest, LogHeaderSystem) {
    const struct {
        std::string given, shown;
    } rows[] = {
        {"", OperatingSystem()},
        {"Windows NT 10.0", "Windows NT 10.0"},
    };
    for (const auto& row : rows) {
        options.system = row.given;
        options.toolkit = "Chrome 131";
        Controller& c = Start(CablePort{"/nonexistent", {}});
        EXPECT_EQ(c.SupportLogHeader().system, row.shown) << row.given;
        EXPECT_NE(c.SupportLogText().find("\nSystem:   " + row.shown + "\nToolkit:  Chrome 131\n"),
                  std::string::npos)
            << c.SupportLogText();
    }
}

// A trace that cannot be written is told when the window opens, and the
// support log keeps the same words.
TEST_F(ControllerTest, TraceThatCannotBeWrittenIsTold) {
    const std::string missing = home.path() + "/missing/trace.txt";
    const struct {
        std::string path, said;
    } cases[] = {
        {missing, "The trace was not written to " + missing +
                      " (SRSDIAG_TRACE): No such file or directory."},
#ifndef _WIN32
        {"/dev/full",
         "The trace was not written to /dev/full (SRSDIAG_TRACE): It is a device, not a file."},
#endif
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        options.environment.traceFile = k.path;
        RecordingView window;
        Controller c(window, options);
        c.FormCreate();
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(window.messages[0].text, k.said);
        EXPECT_EQ(window.messages[0].icon, Icon::Warning);
        EXPECT_NE(c.SupportLogText().find("  " + k.said + "\n"), std::string::npos);
        EXPECT_FALSE(fs::exists(missing));
    }
}

// "Check the connection...": one box, its verdict as the text and what it
// saw as the detail, logged as an exchange of its own.
TEST(ControllerCheck, ShowsItsResultInOneBox) {
    struct Row {
        const char* name;
        bool demo;
        const char* text;
        Icon icon;
        const char* inDetail;
    };
    const Row rows[] = {
        {"demo", true, "The cable answered: DEMO 1.0", Icon::Information, "Identity: DEMO 1.0"},
        {"missing", false, "The port {dir}/ttyUSB7 could not be opened.", Icon::Error,
         "{dir}/ttyUSB7 is not there: plug the adapter in, or choose the cable's port"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir home;
        ControllerOptions options;
        options.environment.settingsFile = std::filesystem::path(home.path()) / "srsdiag.ini";
        options.listPorts = [] { return std::vector<rs232::SerialPortInfo>{}; };
        options.systemRoots = {home.path() + "/proc", home.path() + "/sys"};
        RecordingView view;
        Controller c(view, options);
        c.State().Port = row.demo ? DemoCable() : CablePort{home.path() + "/ttyUSB7", {}};
        const auto withDir = [&](std::string text) {
            if (const auto at = text.find("{dir}"); at != std::string::npos)
                text.replace(at, 5, home.path());
            return text;
        };
        view.Clear();
        EXPECT_TRUE(c.CheckConnection());
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].title, "Check the connection");
        EXPECT_EQ(view.messages[0].text, withDir(row.text));
        EXPECT_EQ(view.messages[0].icon, row.icon);
        EXPECT_NE(view.messages[0].detail.find(withDir(row.inDetail)), std::string::npos)
            << view.messages[0].detail;
        EXPECT_NE(c.SupportLogText().find("Check the connection  [port "), std::string::npos);
        EXPECT_FALSE(c.Busy());
    }
}

} // namespace
} // namespace srs
