// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-sim's own options for the cable model: the strict cable and the
// demo car, through the identity read over a real pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>

#include "cable/identity.h"
#include "support/recording_io.h"
#include "support/sim_process.h"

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
    rs232::Handle ComHandle = rs232::InvalidHandle;
    const auto start = Clock::now();
    ReadUnitId(sim.port(), ComHandle, io);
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
    rs232::Handle ComHandle = rs232::InvalidHandle;
    ReadUnitId(sim.port(), ComHandle, io);
    EXPECT_EQ(io.unitId, "DEMO 1.0");
}

} // namespace
} // namespace srs
