// srsdiag-cli flash, end to end against the virtual cable.
#include <gtest/gtest.h>

#include "support/rom_file.h"
#include "support/sim_process.h"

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

} // namespace
} // namespace srs
