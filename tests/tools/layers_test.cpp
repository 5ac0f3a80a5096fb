// SPDX-License-Identifier: GPL-3.0-or-later
// The layers of the sources: a folder includes only from its own layer and
// the ones below, and no front end includes another's code; a target
// defined in a folder compiles only that folder's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Low to high; folders of one rank may not include each other.
const std::map<std::string, int> Rank = {
    {"base", 0},   {"rs232", 1},    {"cable", 2},  {"vcable", 3},     {"faults", 3},
    {"update", 3}, {"settings", 4}, {"report", 4}, {"supportlog", 5}, {"controller", 6},
    {"qt", 7},     {"win32", 7},    {"cli", 7},    {"web", 7},        {"sim", 7},
};

struct Include {
    std::string file, folder;
};

std::vector<Include> IncludesOf(const fs::path& file) {
    static const std::regex include(R"(^\s*#\s*include\s*"([a-z0-9_]+)/)");
    std::vector<Include> found;
    std::ifstream in(file);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, include)) found.push_back({file.string(), m[1]});
    return found;
}

TEST(Layers, NoUpwardInclude) {
    const fs::path root = SRSDIAG_SOURCE_DIR;
    std::vector<std::string> wrong;
    std::size_t seen = 0;
    for (const char* top : {"src", "sim"}) {
        for (const auto& e : fs::recursive_directory_iterator(root / top)) {
            if (!e.is_regular_file()) continue;
            const std::string ext = e.path().extension().string();
            if (ext != ".h" && ext != ".cpp" && ext != ".in") continue;
            const fs::path rel = fs::relative(e.path(), root / top);
            const std::string folder = top == std::string("sim") ? "sim" : rel.begin()->string();
            ASSERT_TRUE(Rank.count(folder)) << "a folder without a layer: " << folder;
            for (const auto& inc : IncludesOf(e.path())) {
                ++seen;
                if (inc.folder == folder) continue;
                const auto to = Rank.find(inc.folder);
                if (to == Rank.end()) continue; // a system header with a folder of its own
                if (to->second >= Rank.at(folder))
                    wrong.push_back(fs::relative(e.path(), root).string() + " includes " +
                                    inc.folder + "/");
            }
        }
    }
    EXPECT_GT(seen, 100u) << "the sources were not found";
    EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
}

// The folder with a layer that a path lies in: "rs232" for src/rs232/x.cpp,
// "sim" for sim/x.cpp; empty for the tests, the benchmark and what the
// build generates.
std::string LayerFolderOf(const fs::path& path) {
    const fs::path rel = path.lexically_normal().lexically_relative(SRSDIAG_SOURCE_DIR);
    auto part = rel.begin();
    if (rel.empty() || part == rel.end()) return {};
    if (*part == "sim") return "sim";
    if (*part != "src" || ++part == rel.end() || std::next(part) == rel.end()) return {};
    return part->string();
}

// A target's sources as the build lists them (cmake/target_sources.cmake):
// the target, the folder that defines it, then its sources, tab-separated.
struct Target {
    std::string name;
    fs::path folder;
    std::vector<fs::path> sources;
};

std::vector<Target> TargetsIn(const fs::path& file) {
    std::vector<Target> targets;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Target t;
        std::string field;
        if (!std::getline(fields, t.name, '\t') || !std::getline(fields, field, '\t')) continue;
        t.folder = field;
        while (std::getline(fields, field, '\t'))
            if (!field.empty())
                t.sources.push_back(fs::path(field).is_absolute() ? fs::path(field)
                                                                  : t.folder / field);
        targets.push_back(std::move(t));
    }
    return targets;
}

std::vector<fs::path> TargetSourceLists() {
    std::vector<fs::path> lists;
    std::istringstream all(SRSDIAG_TARGET_SOURCES);
    for (std::string one; std::getline(all, one, '|');)
        lists.emplace_back(one);
    return lists;
}

// The rule for one target: each of its sources in a folder with a layer is
// in the target's own folder.
std::vector<std::string> Strangers(const Target& t) {
    const std::string own = LayerFolderOf(t.folder / "CMakeLists.txt");
    std::vector<std::string> wrong;
    for (const auto& source : t.sources) {
        const std::string folder = LayerFolderOf(source);
        if (!folder.empty() && folder != own)
            wrong.push_back(
                t.name + " (" + (own.empty() ? "no layer" : own) + ") compiles " +
                source.lexically_normal().lexically_relative(SRSDIAG_SOURCE_DIR).string());
    }
    return wrong;
}

TEST(Layers, RuleForATargetsSources) {
    const fs::path root = SRSDIAG_SOURCE_DIR;
    struct Case {
        const char* name;
        Target target;
        bool fits;
    };
    const Case cases[] = {
        {"own folder", {"srs_rs232", root / "src/rs232", {root / "src/rs232/rs232_web.cpp"}}, true},
        {"another layer's folder",
         {"srs_rs232", root / "src/rs232", {root / "src/web/rs232_web.cpp"}},
         false},
        {"a folder of the same rank",
         {"srs_update", root / "src/update", {root / "src/faults/read.cpp"}},
         false},
        {"generated in the build",
         {"srsdiag", root / "src/qt", {root / "build/x/src/qt/srsdiag_autogen/mocs.cpp"}},
         true},
        {"a test of its own files",
         {"link_tests", root / "tests/link", {root / "tests/link/link_test.cpp"}},
         true},
        {"a test compiling a library's file",
         {"link_tests", root / "tests/link", {root / "src/cable/link.cpp"}},
         false},
        {"the simulator", {"srsdiag-sim", root / "sim", {root / "sim/main.cpp"}}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Strangers(c.target).empty(), c.fits) << c.name;
}

TEST(Layers, EachTargetCompilesItsOwnFolder) {
    std::vector<std::string> wrong;
    bool rs232Seen = false;
    for (const auto& list : TargetSourceLists()) {
        ASSERT_TRUE(fs::exists(list)) << list << " is missing: is the build configured?";
        const auto targets = TargetsIn(list);
        for (const auto& t : targets) {
            rs232Seen = rs232Seen || t.name == "srs_rs232";
            for (auto& w : Strangers(t))
                wrong.push_back(list.string() + ": " + w);
        }
    }
    EXPECT_TRUE(rs232Seen) << "the targets were not read";
    EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
}

} // namespace
