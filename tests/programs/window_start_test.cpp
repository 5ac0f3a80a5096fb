// SPDX-License-Identifier: GPL-3.0-or-later
// How the window program starts: --help and --version print and leave, any
// other argument is not read, and without a display it says so and what
// works without one instead of aborting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace srs::test {
namespace {

#ifdef SRSDIAG_WINDOW_BIN

TEST(WindowStart, ArgumentsAndDisplay) {
    TempDir home;
    // A name without '=' takes the variable away.
    const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                                "XDG_SESSION_TYPE"};
    const auto with = [&](const std::vector<std::string>& env) {
        std::vector<std::string> all = noDisplay;
        all.push_back("XDG_CONFIG_HOME=" + home.path());
        all.push_back("SRSDIAG_COM1=" + home.path() + "/no-port");
        all.insert(all.end(), env.begin(), env.end());
        return all;
    };
    // The window opens offscreen, paints once and leaves.
    const std::vector<std::string> offscreen = {"QT_QPA_PLATFORM=offscreen",
                                                "SRSDIAG_FIRST_PAINT_EXIT=1"};
    const std::string noWindow = "srsdiag needs a graphical desktop; srsdiag-cli does the same "
                                 "from a terminal, without one (srsdiag-cli --help).\n";
    const struct {
        const char* name;
        std::vector<std::string> args, env;
        int exitCode;
        std::string outStarts, err;
    } cases[] = {
        {"version", {"--version"}, {}, 0, std::string("srsdiag ") + SRSDIAG_VERSION + "\n", ""},
        {"help without a display", {"-h"}, {}, 0, "Usage: srsdiag [--help | --version]\n", ""},
        {"no display",
         {},
         {},
         1,
         "",
         "srsdiag: no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is "
         "set.\n" +
             noWindow},
        {"a display that is not there",
         {},
         {"DISPLAY=:4242"},
         1,
         "",
         "srsdiag: cannot open the window on the display DISPLAY=:4242.\n" + noWindow},
        {"offscreen", {}, offscreen, 0, "first-paint ", ""},
        {"an argument it does not read",
         {"--device", "demo", "extra"},
         offscreen,
         0,
         "first-paint ",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{SRSDIAG_WINDOW_BIN};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const RunResult r = test::Run(argv, with(c.env));
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.out.rfind(c.outStarts, 0), 0u) << r.out;
        if (c.exitCode != 0) {
            EXPECT_EQ(r.err, c.err);
        }
    }
}

#endif

} // namespace
} // namespace srs::test
