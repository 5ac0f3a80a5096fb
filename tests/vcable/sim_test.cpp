// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-sim's own options for the cable model: the strict cable, the demo
// car and the adapter, through the identity read over a real pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "cable/identity.h"
#include "support/recording_io.h"
#include "support/rom_file.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace srs {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A strict cable answers the wake-up and the query each 60 ms after its
// frame: the read cannot be quicker than both frames and both delays. The
// program's purge comes 1 ms after the wake-up, long before its answer.
TEST(Sim, StrictAnswersLateButInTime) {
    test::SimProcess sim({"--strict", "60", "--id", "STRICT"});
    test::RecordingIO io;
    const auto start = Clock::now();
    ReadUnitId(sim.port(), io);
    const auto took = Clock::now() - start;
    EXPECT_TRUE(io.messages.empty());
    EXPECT_EQ(io.unitId, "STRICT");
    constexpr int Frame = 10 * 3; // ten paced bytes
    EXPECT_GE(took, milliseconds(Frame + 60 + Frame + 60));
    EXPECT_EQ(sim.log().find("no purge seen"), std::string::npos);
}

TEST(Sim, PlaysTheDemoCar) {
    test::SimProcess sim({"--demo"});
    test::RecordingIO io;
    ReadUnitId(sim.port(), io);
    EXPECT_EQ(io.unitId, "DEMO 1.0");
}

std::string HexBytes(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += " 5A";
    return out;
}

// Through a 16 ms adapter with echo the program reads its own frames back
// and the identity behind them; an adapter it has no timer for is refused.
TEST(Sim, PutsAnAdapterBeforeTheLine) {
    auto args = test::SimProcess::AdapterArgs("16", true);
    args.insert(args.end(), {"--id", "ADAPTER"});
    test::SimProcess sim(args);
    test::RecordingIO io;
    ReadUnitId(sim.port(), io);
    EXPECT_TRUE(io.messages.empty());
    EXPECT_EQ(io.unitId, "ADAPTER");
    EXPECT_NE(
        std::find(io.trace.begin(), io.trace.end(), "< 2F 5A 47 D1 E4 7E 10 10 0A 10 2D  [echo]"),
        io.trace.end());

    test::TempDir dir;
    const auto r = test::Run(
        {test::SimProcess::SimBinary(), "--link", dir.path() + "/com1", "--adapter-latency", "8"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "srsdiag-sim: --adapter-latency: 8 is not off, 1 or 16\n");
}

// A scenario line that makes no sense stops the sim before it plugs, with
// the line's number and a quote of what is wrong that a terminal can show.
TEST(Sim, RefusesNonsense) {
    const struct {
        const char* name;
        std::string line; // the second line of the scenario file
        std::string error;
    } cases[] = {
        {"a negative delay", "reply-delay -5", "line 2: reply-delay must be 0 or more"},
        {"never, or less", "replug -2", "line 2: replug must be -1 (never) or more"},
        {"a block past the count byte", "commit 256 15", "line 2: block number must be 1..255"},
        {"a data reply no frame carries", "data 1" + HexBytes(300),
         "line 2: a data reply of 300 bytes is longer than a frame carries (246)"},
        {"an identity of 1 MB", "id " + std::string(1 << 20, 'x'),
         "line 2: an identity of 1048576 bytes is longer than a frame carries (246)"},
        {"identity bytes no frame carries", "id-hex" + HexBytes(300),
         "line 2: an identity of 300 bytes is longer"},
        {"a word too many", "reply-delay 10 20 30", "line 2: expected one number, not also '20'"},
        {"a word with control bytes, cut short", "\x1B[2J" + std::string(100, 'a'),
         "line 2: unknown keyword '\\x1B[2J" + std::string(56, 'a') + "...'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string file =
            test::SimProcess::WriteFile(dir.path(), "s.txt", "vehicle 5\n" + c.line + "\n");
        const auto r = test::Run(
            {test::SimProcess::SimBinary(), "--link", dir.path() + "/com1", "--scenario", file});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("srsdiag-sim: " + file + ": " + c.error), std::string::npos) << r.err;
    }
}

// The boundaries: what one frame can carry is taken.
TEST(Sim, TakesWhatAFrameCarries) {
    test::SimProcess sim({"--id", std::string(246, 'I'), "-e", "data 1" + HexBytes(246)});
    EXPECT_EQ(sim.errors(), "");
    test::TempDir dir;
    const auto r = test::Run({test::SimProcess::SimBinary(), "--link", dir.path() + "/com1", "--id",
                              std::string(247, 'I')});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "srsdiag-sim: --id: 247 bytes is longer than a frame carries (246)\n");
}

// Output that did not arrive ends the sim with status 1 and says so: a test
// that waits for its "ready" line or reads its log or firmware file would
// otherwise be told what did not happen.
TEST(Sim, SaysWhatCouldNotBeWritten) {
    const std::string full = "cannot write /dev/full: No space left on device\n";
    test::TempDir dir;
    const std::string link = dir.path() + "/com1";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string stdoutTo, error;
    } cases[] = {
        {"standard output", {}, "/dev/full", "cannot write standard output (/dev/full)"},
        {"the log", {"--log", "/dev/full"}, "", "srsdiag-sim: " + full},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{test::SimProcess::SimBinary(), "--link", link};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        test::RunOptions o;
        o.stdoutTo = c.stdoutTo;
        const auto r = test::Run(argv, {}, {}, o);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }

    // The firmware file: the cable stops at the first block it cannot keep,
    // and the update that sent it does not end as a success.
    test::SimProcess sim({"--firmware-out", "/dev/full"});
    const std::string rom = test::WriteBytes(sim.dir() + "/fw.bin", test::RomOf(2));
    const auto update =
        test::Run({test::SimProcess::CliBinary(), "--device", sim.link(), "flash", rom});
    EXPECT_NE(update.exitCode, 0) << update.out;
    EXPECT_EQ(update.out.find("Update completed successfully !"), std::string::npos) << update.out;
    EXPECT_EQ(sim.WaitForExit(), 1);
    EXPECT_EQ(sim.errors(), "srsdiag-sim: " + full);
}

} // namespace
} // namespace srs
