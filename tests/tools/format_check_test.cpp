// SPDX-License-Identifier: GPL-3.0-or-later
// tools/format-check on a scratch repository: which files it names, that
// clang-format -i puts them right, and which clang-format it accepts.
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

struct File {
    std::string path, text;
    bool tracked, named; // in git; named as one that clang-format would change
};

const std::vector<File> Files = {
    {"src/base/laid_out.cpp", "int a = 1;\n", true, false},
    {"src/base/spaced.cpp", "int  a=1;\n", true, true},
    {"src/cable/wide.h", "#pragma once\nstruct S{int x;};\n", true, true},
    {"tests/link/long_test.cpp",
     "void F() { int values[] = {1111111111, 2222222222, 3333333333, 4444444444, 5555555555, "
     "6666666666}; }\n",
     true, true},
    {"src/web/page.js", "let  a=1;\n", true, false},
    {"docs/example.txt", "int  a=1;\n", true, false},
    {"src/scratch.cpp", "int  a=1;\n", false, false},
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
    std::set<std::string> named; // the files it listed, one an indented line
    std::string said;            // all that it printed, its errors too
};

class FormatCheck : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "format-check-test.XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "tools");
        fs::copy_file(SRSDIAG_FORMAT_CHECK_SCRIPT, root_ / "tools/format-check");
        fs::copy_file(SRSDIAG_CLANG_FORMAT_STYLE, root_ / ".clang-format");
        for (const auto& f : Files)
            Write(root_ / f.path, f.text);
        std::string add = "git init -q . && git add tools .clang-format";
        for (const auto& f : Files)
            if (f.tracked) add += " '" + f.path + "'";
        ASSERT_EQ(Shell(add), 0);
    }
    void TearDown() override { fs::remove_all(root_); }

    int Shell(const std::string& command) {
        return std::system(("cd '" + root_.string() + "' && " + command).c_str());
    }

    // pathPrefix: a folder put before the others on the PATH.
    Outcome Run(const std::string& pathPrefix = "") {
        Outcome r;
        std::string command = "cd '" + root_.string() + "' && ";
        if (!pathPrefix.empty()) command += "PATH='" + pathPrefix + "':\"$PATH\" ";
        command += "tools/format-check 2>&1";
        FILE* out = popen(command.c_str(), "r");
        if (out == nullptr) return r;
        char line[512];
        while (std::fgets(line, sizeof line, out) != nullptr) {
            std::string s(line);
            r.said += s;
            if (!s.empty() && s.back() == '\n') s.pop_back();
            if (s.rfind("  ", 0) == 0) r.named.insert(s.substr(2));
        }
        const int st = pclose(out);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return r;
    }

    static std::set<std::string> Off() {
        std::set<std::string> s;
        for (const auto& f : Files)
            if (f.named) s.insert(f.path);
        return s;
    }

    fs::path root_;
};

TEST_F(FormatCheck, NamesTheTrackedCppFilesThatClangFormatWouldChange) {
    const Outcome r = Run();
    EXPECT_EQ(r.status, 1) << r.said;
    EXPECT_EQ(r.named, Off()) << r.said;
    for (const auto& f : Files)
        EXPECT_EQ(Slurp(root_ / f.path), f.text) << f.path;
}

TEST_F(FormatCheck, PassesOnceClangFormatHasLaidThemOut) {
    std::string format = "clang-format -i";
    for (const auto& f : Off())
        format += " '" + f + "'";
    ASSERT_EQ(Shell(format), 0);

    const Outcome r = Run();
    EXPECT_EQ(r.status, 0) << r.said;
    EXPECT_TRUE(r.named.empty()) << r.said;
}

// A stand-in clang-format that says a version and finds nothing to change.
struct Version {
    std::string says; // empty: it prints nothing and fails
    bool accepted;
};

const std::vector<Version> Versions = {
    {"Debian clang-format version 14.0.6", true},
    {"Ubuntu clang-format version 14.0.0-1ubuntu1", true},
    {"Debian clang-format version 15.0.6", false},
    {"clang-format version 140.0.0", false},
    {"clang-format version 4.0.1", false},
    {"", false},
};

TEST_F(FormatCheck, TakesOnlyClangFormat14) {
    const fs::path bin = root_ / "fake-bin";
    fs::create_directories(bin);
    for (const auto& v : Versions) {
        const std::string script =
            v.says.empty() ? "#!/bin/sh\nexit 1\n"
                           : "#!/bin/sh\n[ \"$1\" = --version ] && echo '" + v.says + "'\nexit 0\n";
        Write(bin / "clang-format", script);
        fs::permissions(bin / "clang-format", fs::perms::owner_all);

        const Outcome r = Run(bin.string());
        if (v.accepted) {
            EXPECT_EQ(r.status, 0) << v.says << ": " << r.said;
        } else {
            EXPECT_EQ(r.status, 2) << v.says << ": " << r.said;
            EXPECT_NE(r.said.find("needs clang-format 14"), std::string::npos) << r.said;
        }
    }
}

} // namespace
