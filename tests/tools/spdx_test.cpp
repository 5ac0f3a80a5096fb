// SPDX-License-Identifier: GPL-3.0-or-later
// tools/spdx on a scratch repository: which files get the licence line, where
// it goes, and that a second run changes nothing.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const std::string Cpp = "// SPDX-License-Identifier: GPL-3.0-or-later\n";
const std::string Sh = "# SPDX-License-Identifier: GPL-3.0-or-later\n";
const std::string Same = "\x01"; // the file stays as it was

struct Case {
    std::string path, before, after;
};

const std::vector<Case> Cases = {
    {"src/cable/frame.cpp", "int a;\n", Cpp + "int a;\n"},
    {"sim/pty.h", "#pragma once\n", Cpp + "#pragma once\n"},
    {"tests/link/x_test.cpp", "// What it tests.\n#include <x>\n",
     Cpp + "// What it tests.\n#include <x>\n"},
    {"bench/roads.cpp", "int main() {}", Cpp + "int main() {}"},
    {"src/empty.h", "", Cpp},
    {"src/has.cpp", Cpp + "int b;\n", Same},
    {"src/other.cpp", "// Notes first.\n// SPDX-License-Identifier: MIT\n", Same},
    {"docs/example.cpp", "int c;\n", Same},
    {"build/dev/CMakeFiles/rules.cmake", "set(B 2)\n", Same},
    {"CMakeLists.txt", "project(x)\n", Sh + "project(x)\n"},
    {"src/ui/CMakeLists.txt", "add_library(x)\n", Sh + "add_library(x)\n"},
    {"cmake/mingw.cmake", "set(A 1)\n", Sh + "set(A 1)\n"},
    {"check", "#!/usr/bin/env bash\nset -e\n", "#!/usr/bin/env bash\n" + Sh + "set -e\n"},
    {"tools/plain", "#!/bin/sh\necho hi\n", "#!/bin/sh\n" + Sh + "echo hi\n"},
    {"tools/marked", "#!/bin/bash\n" + Sh, Same},
    {"tools/gen.py", "#!/usr/bin/env python3\nprint(1)\n", Same},
    {"tests/fuzz/corpus/read/bashful", "#!bashful\n", Same},
    {"README.md", "# srsdiag\n", Same},
};

std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

struct Outcome {
    int status = -1;
    std::set<std::string> named; // the files it printed, one a line
};

class Spdx : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "spdx-test.XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "tools");
        fs::copy_file(SRSDIAG_SPDX_SCRIPT, root_ / "tools/spdx");
        Write(root_ / ".gitignore", "/build*/\n");
        for (const auto& c : Cases)
            Write(root_ / c.path, c.before);
        for (const char* x : {"check", "tools/plain"})
            fs::permissions(root_ / x, fs::perms::owner_exec, fs::perm_options::add);
        ASSERT_EQ(Shell("git init -q . && git add -A"), 0);
    }
    void TearDown() override { fs::remove_all(root_); }

    int Shell(const std::string& command) {
        return std::system(("cd '" + root_.string() + "' && " + command).c_str());
    }

    Outcome RunSpdx(const std::string& args = "") {
        Outcome r;
        const std::string command = "cd '" + root_.string() + "' && tools/spdx " + args;
        FILE* out = popen(command.c_str(), "r");
        if (out == nullptr) return r;
        char line[512];
        while (std::fgets(line, sizeof line, out) != nullptr) {
            std::string s(line);
            if (!s.empty() && s.back() == '\n') s.pop_back();
            r.named.insert(s);
        }
        const int st = pclose(out);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return r;
    }

    static std::set<std::string> ToMark() {
        std::set<std::string> s;
        for (const auto& c : Cases)
            if (c.after != Same) s.insert(c.path);
        return s;
    }

    fs::path root_;
};

TEST_F(Spdx, CheckNamesTheUnmarkedFilesAndChangesNothing) {
    const Outcome r = RunSpdx("--check");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.named, ToMark());
    for (const auto& c : Cases)
        EXPECT_EQ(Slurp(root_ / c.path), c.before) << c.path;
}

TEST_F(Spdx, MarksEachFileWithItsCommentAndKeepsScriptsRunnable) {
    const Outcome r = RunSpdx();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.named, ToMark());
    for (const auto& c : Cases)
        EXPECT_EQ(Slurp(root_ / c.path), c.after == Same ? c.before : c.after) << c.path;
    for (const char* x : {"check", "tools/plain"})
        EXPECT_NE(fs::status(root_ / x).permissions() & fs::perms::owner_exec, fs::perms::none)
            << x;
}

TEST_F(Spdx, ASecondRunChangesNothing) {
    ASSERT_EQ(RunSpdx().status, 0);
    std::vector<std::string> first;
    for (const auto& c : Cases)
        first.push_back(Slurp(root_ / c.path));

    const Outcome again = RunSpdx();
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.named.empty());
    for (std::size_t i = 0; i < Cases.size(); ++i)
        EXPECT_EQ(Slurp(root_ / Cases[i].path), first[i]) << Cases[i].path;
    const Outcome check = RunSpdx("--check");
    EXPECT_EQ(check.status, 0);
    EXPECT_TRUE(check.named.empty());
}

TEST_F(Spdx, RefusesAnUnknownOption) {
    EXPECT_EQ(RunSpdx("--fix 2>/dev/null").status, 2);
    EXPECT_EQ(Slurp(root_ / "src/cable/frame.cpp"), "int a;\n");
}

} // namespace
