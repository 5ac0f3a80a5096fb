// SPDX-License-Identifier: GPL-3.0-or-later
// The layers of the sources: a folder includes only from its own layer and
// the ones below, and no front end includes another's code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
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

} // namespace
