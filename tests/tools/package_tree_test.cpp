// SPDX-License-Identifier: GPL-3.0-or-later
// tools/package-tree on scratch trees, as tools/package-check runs it on an
// unpacked download: links that lead nowhere, and files that the manuals name
// but the package lacks.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

Outcome RunTool(const std::string& args) {
    const std::string command = std::string(SRSDIAG_PACKAGE_TREE_SCRIPT) + " " + args + " 2>&1";
    Outcome o;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return o;
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        o.out.append(buf, n);
    const int status = pclose(p);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

class PackageTree : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "package-tree-test.XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
    }
    void TearDown() override { fs::remove_all(root_); }

    void File(const std::string& path, const std::string& text = "x\n") {
        fs::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path, std::ios::binary) << text;
    }
    void Link(const std::string& path, const std::string& target) {
        fs::create_directories((root_ / path).parent_path());
        fs::create_symlink(target, root_ / path);
    }

    fs::path root_;
};

// An absolute target counts from the download's root, as after an install
// there: /bin/sh exists on this machine but not in the package.
TEST_F(PackageTree, LinksThatLeadNowhere) {
    const struct {
        const char* link;
        const char* target;
        bool leads; // to something in the package
    } cases[] = {
        {"usr/share/srsdiag/near", "demo.scenario", true},
        {"usr/share/srsdiag/up", "../../bin/srsdiag", true},
        {"usr/share/srsdiag/absolute", "/usr/bin/srsdiag", true},
        {"usr/share/srsdiag/chain", "near", true},
        {"usr/share/srsdiag/folder", "/usr/bin", true},
        {"sim/demo.scenario", "../src/vcable/demo.scenario", false},
        {"usr/share/srsdiag/host", "/bin/sh", false},
        {"usr/share/srsdiag/gone", "missing", false},
        {"usr/share/srsdiag/loop", "loop", false},
        {"usr/share/srsdiag/to-dangling", "gone", false},
    };
    File("usr/share/srsdiag/demo.scenario");
    File("usr/bin/srsdiag");
    std::vector<std::string> lines;
    for (const auto& c : cases) {
        Link(c.link, c.target);
        if (!c.leads) lines.push_back(std::string("/") + c.link + " -> " + c.target + "\n");
    }
    // The tool lists them sorted by path.
    std::sort(lines.begin(), lines.end());
    std::string expected;
    for (const auto& l : lines)
        expected += l;

    const Outcome o = RunTool("links " + root_.string());
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, expected);

    for (const auto& c : cases)
        if (!c.leads) fs::remove(root_ / c.link);
    const Outcome good = RunTool("links " + root_.string());
    EXPECT_EQ(good.status, 0) << good.out;
    EXPECT_EQ(good.out, "");
}

// Paths as the texts write them: a man page's \-, a sentence's full stop, a
// gzipped page; only what lies under /usr/share/srsdiag or the package's
// documents is the package's to ship.
TEST_F(PackageTree, FilesTheManualsName) {
    File("usr/share/srsdiag/demo.scenario");
    File("usr/share/doc/srsdiag/README.md");
    Link("usr/share/srsdiag/linked.scenario", "demo.scenario");
    File("texts/srsdiag-sim.1", ".I /usr/share/srsdiag/demo.scenario\n"
                                "is the demo; see /usr/share/doc/srsdiag/README.md.\n"
                                ".I /usr/share/srsdiag/other\\-car.scenario\n"
                                "and /usr/share/wine/fonts belong to other packages.\n");
    File("texts/README.md", "Try `srsdiag-sim --scenario /usr/share/srsdiag/linked.scenario`,\n"
                            "or /usr/share/srsdiag/faults/type6.scenario.\n");
    ASSERT_EQ(std::system(("gzip -n " + (root_ / "texts/srsdiag-sim.1").string()).c_str()), 0);

    const Outcome o =
        RunTool("named " + root_.string() + " " + (root_ / "texts/srsdiag-sim.1.gz").string() +
                " " + (root_ / "texts/README.md").string());
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "/usr/share/srsdiag/other-car.scenario (named in srsdiag-sim.1.gz)\n"
                     "/usr/share/srsdiag/faults/type6.scenario (named in README.md)\n");

    File("usr/share/srsdiag/other-car.scenario");
    File("usr/share/srsdiag/faults/type6.scenario");
    const Outcome good =
        RunTool("named " + root_.string() + " " + (root_ / "texts/srsdiag-sim.1.gz").string() +
                " " + (root_ / "texts/README.md").string());
    EXPECT_EQ(good.status, 0) << good.out;
    EXPECT_EQ(good.out, "");
}

} // namespace
