// SPDX-License-Identifier: GPL-3.0-or-later
// The demo port end to end: the three roads through the core's procedures,
// on the real clock, with the cable inside the program. Runs on Windows too.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cable/identity.h"
#include "faults/read.h"
#include "rs232/rs232.h"
#include "support/recording_io.h"
#include "support/rom_file.h"
#include "update/flash.h"
#include "vcable/demo.h"

namespace srs::vcable {
namespace {

class Demo : public testing::Test {
protected:
    void SetUp() override {
        port = DemoPort([this](std::shared_ptr<const CableModel> m) { cables.push_back(m); });
    }

    CablePort port;
    std::vector<std::shared_ptr<const CableModel>> cables; // one per run
    test::RecordingIO io;
};

TEST_F(Demo, IsAPortInsideTheProgram) {
    EXPECT_EQ(port.device, "demo");
    EXPECT_TRUE(port.IsInProcess());
    EXPECT_TRUE(DemoPort().IsInProcess()); // nobody needs to watch it
}

TEST_F(Demo, ReadsTheIdentity) {
    const IdentityRead r = ReadUnitId(port, io);
    EXPECT_TRUE(io.messages.empty());
    EXPECT_EQ(io.unitId, "DEMO 1.0");
    EXPECT_EQ(r.outcome, Outcome::Done);
    EXPECT_EQ(r.unitId, "DEMO 1.0");
}

TEST_F(Demo, ReadsStoredFaults) {
    FaultBuffer FaultData{};
    ReadFaultCodes(port, FaultData, io, true, "Astra-F");
    EXPECT_TRUE(io.messages.empty());
    const std::vector<std::string> report{
        "",
        "21 - Driver airbag - short circuit to earth",
        "",
        "44 - Warning lamp - open circuit/short circuit to earth",
        "",
        "89 - Front side airbag, passenger side - low resistance",
        "",
        "89 - Front side crash sensor, passenger side",
        "",
        "56 - SRS control module - replacement code Pyrotechnic pretensioner(s)/side airbag(s) "
        "deployed 3 times"};
    EXPECT_EQ(io.report, report);
    EXPECT_EQ(io.count, "5 errors");
    EXPECT_FALSE(io.waitShown);
}

// The update at the protocol's own pace: no frame is lost or resent, and the
// cable holds exactly the file's blocks. Each run had a cable of its own.
TEST_F(Demo, UpdatesTheFirmware) {
    const Bytes rom = test::RomOf(2);
    const auto dir = std::filesystem::temp_directory_path() /
                     ("srsdiag-demo-test-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    UpdateState s;
    s.RomFileName = test::WriteBytes((dir / "fw.bin").string(), rom);

    ReadUnitId(port, io);
    StartUpdate(port, s, io, "fw.bin");
    std::filesystem::remove_all(dir);

    ASSERT_EQ(io.messages.size(), 1u);
    EXPECT_EQ(io.messages[0].text, "Update completed successfully !");
    EXPECT_EQ(io.messages[0].title, "Info");
    ASSERT_EQ(cables.size(), 2u);
    EXPECT_EQ(cables[0]->AcceptedBlocks(), 0);
    EXPECT_EQ(cables[1]->Firmware(), test::AcceptedOf(rom, 2));
    EXPECT_EQ(cables[1]->FramesReceived(), 2 + 2 * 18); // wake-up, status, two blocks
}

} // namespace
} // namespace srs::vcable
