// SPDX-License-Identifier: GPL-3.0-or-later
// The atomic writer behind reports, support logs and the settings file: what
// it replaces, what it refuses, and that it leaves no temporary file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "base/save_file.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace srs {
namespace {

namespace fs = std::filesystem;

using test::ReadText;
using test::WriteText;

// Every name in a folder and the folders below it, sorted; links are not
// followed.
std::vector<std::string> Names(const fs::path& dir, const fs::path& top = {}) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        const fs::path name = top / e.path().filename();
        names.push_back(name.generic_string());
        if (fs::is_directory(fs::symlink_status(e.path()))) {
            const auto below = Names(e.path(), name);
            names.insert(names.end(), below.begin(), below.end());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

#ifdef _WIN32
// Windows knows a file as read-only or not, for everybody.
constexpr auto ReadWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::group_write | fs::perms::others_read |
                           fs::perms::others_write;
#else
constexpr auto ReadWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
#endif
constexpr auto ReadOnly = fs::perms::owner_read | fs::perms::group_read;

// A refusal in the system's own words, which differ between Windows and Wine.
const std::string SystemsWords = "(the system's words)";

TEST(WriteAtomically, ReplacesOnlyARegularFile) {
    const std::string New = "new contents\n";
    const struct {
        const char* name;
        // Prepares the folder; returns the path to write to.
        std::function<fs::path(const fs::path& dir)> make;
        std::string refusal; // "" when it is written
        // What must hold afterwards, and the names the folder then holds.
        std::function<void(const fs::path& dir)> check;
        std::vector<std::string> names;
    } cases[] = {
        {"nothing there yet",
         [](const fs::path& d) { return d / "report.txt"; },
         "",
         [&](const fs::path& d) { EXPECT_EQ(ReadText(d / "report.txt"), New); },
         {"report.txt"}},
        {"a file, which keeps its permissions",
         [](const fs::path& d) {
             WriteText(d / "report.txt", "old");
             fs::permissions(d / "report.txt", ReadWrite);
             return d / "report.txt";
         },
         "",
         [&](const fs::path& d) {
             EXPECT_EQ(ReadText(d / "report.txt"), New);
             EXPECT_EQ(fs::status(d / "report.txt").permissions(), ReadWrite);
         },
         {"report.txt"}},
        {"a folder",
         [](const fs::path& d) {
             fs::create_directory(d / "report.txt");
             return d / "report.txt";
         },
         "It is a folder, not a file.",
         [](const fs::path& d) { EXPECT_TRUE(fs::is_directory(d / "report.txt")); },
         {"report.txt"}},
        // A read-only file is the user's wish that it stay.
        {"a read-only file",
         [](const fs::path& d) {
             WriteText(d / "report.txt", "old");
             fs::permissions(d / "report.txt", ReadOnly);
             return d / "report.txt";
         },
#ifdef _WIN32
         SystemsWords,
#else
         "The file is read-only.",
#endif
         [](const fs::path& d) {
             EXPECT_EQ(ReadText(d / "report.txt"), "old");
             fs::permissions(d / "report.txt", ReadWrite); // for the clean-up
         },
         {"report.txt"}},
#ifndef _WIN32
        // Run as root, a rename would put a file where the device was.
        {"a link to a device",
         [](const fs::path& d) {
             fs::create_symlink("/dev/null", d / "report.txt");
             return d / "report.txt";
         },
         "It is a device, not a file.",
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "report.txt"));
             EXPECT_TRUE(fs::is_character_file("/dev/null"));
         },
         {"report.txt"}},
        {"a FIFO",
         [](const fs::path& d) {
             EXPECT_EQ(mkfifo((d / "report.txt").c_str(), 0600), 0);
             return d / "report.txt";
         },
         "It is a pipe (FIFO), not a file.",
         [](const fs::path& d) { EXPECT_TRUE(fs::is_fifo(d / "report.txt")); },
         {"report.txt"}},
        // A link is written through: its target keeps its place and permissions.
        {"a link to a file in another folder",
         [](const fs::path& d) {
             fs::create_directory(d / "kept");
             WriteText(d / "kept" / "real.txt", "old");
             fs::permissions(d / "kept" / "real.txt", ReadWrite);
             fs::create_symlink(d / "kept" / "real.txt", d / "report.txt");
             return d / "report.txt";
         },
         "",
         [&](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "report.txt"));
             EXPECT_EQ(ReadText(d / "kept" / "real.txt"), New);
             EXPECT_EQ(fs::status(d / "kept" / "real.txt").permissions(), ReadWrite);
         },
         {"kept", "kept/real.txt", "report.txt"}},
        {"relative links, one to the other",
         [](const fs::path& d) {
             fs::create_directory(d / "kept");
             WriteText(d / "kept" / "real.txt", "old");
             fs::create_symlink("real.txt", d / "kept" / "inner");
             fs::create_symlink("kept/inner", d / "report.txt");
             return d / "report.txt";
         },
         "",
         [&](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "report.txt"));
             EXPECT_TRUE(fs::is_symlink(d / "kept" / "inner"));
             EXPECT_EQ(ReadText(d / "kept" / "real.txt"), New);
         },
         {"kept", "kept/inner", "kept/real.txt", "report.txt"}},
        {"a link to a file not there yet",
         [](const fs::path& d) {
             fs::create_symlink("made.txt", d / "report.txt");
             return d / "report.txt";
         },
         "",
         [&](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "report.txt"));
             EXPECT_EQ(ReadText(d / "made.txt"), New);
         },
         {"made.txt", "report.txt"}},
        {"links in a loop",
         [](const fs::path& d) {
             fs::create_symlink("b", d / "a");
             fs::create_symlink("a", d / "b");
             return d / "a";
         },
         "Too many levels of symbolic links.",
         [](const fs::path&) {},
         {"a", "b"}},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path path = c.make(dir.path());
        const std::string refusal = WriteAtomically(path, New);
        if (c.refusal == SystemsWords) {
            EXPECT_NE(refusal, "");
        } else {
            EXPECT_EQ(refusal, c.refusal);
        }
        c.check(dir.path());
        EXPECT_EQ(Names(dir.path()), c.names); // no temporary file left
    }
}

} // namespace
} // namespace srs
