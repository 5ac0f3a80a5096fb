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
    std::vector<std::string> cable;
    int exitCode;
    const char* out;
    const char* err;
};

TEST(CliFlash, ReportsOutcomeAndExitCode) {
    const CliCase cases[] = {
        {"completed", {}, 0, "Update completed successfully !\n", ""},
        // The message's line break comes out as a newline.
        {"commit lost",
         {"-e", "inject block 1 commit unplug"},
         1,
         "",
         "Cable is silent\nTurn power OFF/ON\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SimProcess sim(c.cable);
        const Bytes rom = test::RomOf(1);
        const std::string file = test::WriteBytes(sim.dir() + "/fw.bin", rom);

        const auto r =
            test::Run({test::SimProcess::CliBinary(), "--device", sim.link(), "flash", file});

        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        if (c.exitCode == 0) {
            EXPECT_EQ(test::ReadBytes(sim.firmwarePath()), test::AcceptedOf(rom, 1));
        }
    }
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
