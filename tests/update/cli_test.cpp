// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli flash, end to end against the virtual cable.
#include <gtest/gtest.h>

#include <chrono>

#include "support/recording_io.h"
#include "support/rom_file.h"
#include "support/sim_process.h"
#include "update/fifo.h"

namespace srs {
namespace {

struct CliCase {
    const char* name;
    std::uint8_t blocks;
    std::vector<std::string> cable;
    int exitCode;
    const char* out;
    const char* err;
};

// stderr is a pipe here, as in a log: one line per block the cable took, so
// that the log shows where an update stopped.
TEST(CliFlash, ReportsOutcomeAndExitCode) {
    const CliCase cases[] = {
        {"completed",
         2,
         {},
         0,
         "Update completed successfully !\n",
         "block 1 of 2\nblock 2 of 2\n"},
        // The message's line break comes out as a newline.
        {"commit lost",
         1,
         {"-e", "inject block 1 commit unplug"},
         1,
         "",
         "Cable is silent\nTurn power OFF/ON\n"},
        {"second commit lost",
         2,
         {"-e", "inject block 2 commit unplug"},
         1,
         "",
         "block 1 of 2\nCable is silent\nTurn power OFF/ON\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SimProcess sim(c.cable);
        const Bytes rom = test::RomOf(c.blocks);
        const std::string file = test::WriteBytes(sim.dir() + "/fw.bin", rom);

        const auto r =
            test::Run({test::SimProcess::CliBinary(), "--device", sim.link(), "flash", file});

        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        if (c.exitCode == 0) {
            EXPECT_EQ(test::ReadBytes(sim.firmwarePath()), test::AcceptedOf(rom, c.blocks));
        }
    }
}

// With --trace the block lines are trace lines among the frames, under a
// line that names the update and the port.
TEST(CliFlash, TraceNamesThePortAndEachBlock) {
    test::SimProcess sim;
    const std::string file = test::WriteBytes(sim.dir() + "/fw.bin", test::RomOf(1));

    const auto r = test::Run(
        {test::SimProcess::CliBinary(), "--trace", "--device", sim.link(), "flash", file});

    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("  Update the cable's firmware: fw.bin  [port " + sim.link() + "]\n"),
              std::string::npos)
        << r.err;
    const auto block = r.err.find("  block 1 of 1\n");
    ASSERT_NE(block, std::string::npos) << r.err;
    // A time stamp before it, as on every trace line: "14:03:22.123  block 1 of 1".
    const auto lineStart = r.err.rfind('\n', block) + 1;
    EXPECT_EQ(block - lineStart, 12u) << r.err.substr(lineStart, 40);
}

// On a terminal the progress stays one line, redrawn in place.
TEST(CliFlash, OnATerminalOneLineIsRedrawn) {
    test::SimProcess sim;
    const std::string file = test::WriteBytes(sim.dir() + "/fw.bin", test::RomOf(2));
    const std::string command =
        test::SimProcess::CliBinary() + " --device " + sim.link() + " flash " + file;

    // script(1) runs the command on a pseudo-terminal of its own.
    const auto r = test::Run({"/usr/bin/script", "-qec", command, "/dev/null"});

    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("\rblock 1 of 2,  50%"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\rblock 2 of 2, 100%"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("block 1 of 2\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Update completed successfully !"), std::string::npos) << r.out;
}

TEST(CliFlash, RefusesAFifoAtOnce) {
    test::TempDir dir;
    // Released after 10 s if the program waits on it after all.
    const test::Fifo fifo(dir.path() + "/fw.bin", std::chrono::seconds(10));

    const auto r = test::Run(
        {test::SimProcess::CliBinary(), "--device", dir.path() + "/no-port", "flash", fifo.path()});

    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Can`t read file !\nIt is a pipe (FIFO), not a file.\nFile: " + fifo.path() + "\n");
    // It takes milliseconds; the bound leaves room for a loaded machine.
    EXPECT_LT(r.seconds, 5.0);
}

} // namespace
} // namespace srs
