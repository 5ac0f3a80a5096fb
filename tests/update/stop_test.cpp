// SPDX-License-Identifier: GPL-3.0-or-later
// The stop hook that a front end answers (a signal, the desktop session
// ending): each procedure asks it between two frames and ends there, with
// the cable model on a clock that jumps.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cable/identity.h"
#include "faults/read.h"
#include "support/clocked_io.h"
#include "support/recording_io.h"
#include "support/rom_file.h"
#include "update/transfer.h"
#include "vcable/clock.h"
#include "vcable/model_line.h"
#include "vcable/scenario_of.h"

namespace srs {
namespace {

// Asks for a stop once the frames sent so far (their trace lines, "> ...")
// satisfy a condition, and from then on.
class StoppingIO : public test::RecordingIO {
public:
    using Condition = std::function<bool(const std::vector<std::string>& sent)>;
    explicit StoppingIO(Condition when)
        : RecordingIO(Options{false, true, nullptr}), when_(std::move(when)) {}
    bool StopRequested() override {
        ++asked;
        stopped = stopped || when_(Sent());
        return stopped;
    }
    void BlockFramesBegin() override { blockFramesBegan.push_back(Sent().size()); }
    std::vector<std::string> Sent() const {
        std::vector<std::string> sent;
        for (const auto& t : trace)
            if (t.rfind("> ", 0) == 0) sent.push_back(t);
        return sent;
    }
    bool stopped = false;
    int asked = 0;
    // How many frames had gone out at each call of BlockFramesBegin.
    std::vector<std::size_t> blockFramesBegan;

private:
    Condition when_;
};

// After the nth frame with this command byte (the 8th byte of a frame).
StoppingIO::Condition After(const char* command, std::size_t n) {
    return [=](const std::vector<std::string>& sent) {
        std::size_t seen = 0;
        for (const auto& s : sent)
            if (s.substr(2 + 7 * 3, 2) == command) ++seen;
        return seen >= n;
    };
}

// The cable's log as one letter a frame: W wake-up, S status, I identity,
// O opening of a fault read, E fault data, B block frame, C commit, + an
// accepted block.
std::string Letters(const std::vector<std::string>& log) {
    std::string out;
    for (const auto& line : log) {
        if (line.rfind("accepted block", 0) == 0) out += '+';
        if (line.rfind("rx ", 0) != 0) continue;
        const std::string cmd = line.substr(3, 2);
        out += cmd == "AA"   ? 'W'
               : cmd == "17" ? 'S'
               : cmd == "10" ? 'I'
               : cmd == "4F" ? 'O'
               : cmd == "45" ? 'E'
               : cmd == "55" ? 'B'
               : cmd == "46" ? 'C'
                             : '?';
    }
    return out;
}

std::string Block() {
    return std::string(17, 'B') + "C+";
}

const Bytes Rom = test::RomOf(3);
const std::string File = "/home/user/fw.bin";

std::string WayBack(int block) {
    return test::WayBack(block, 3, File);
}

enum class Road { Update, Identity, Faults };

struct StopCase {
    const char* name;
    Road road;
    std::vector<std::string> cable;
    StoppingIO::Condition when;
    std::string frames;  // what the cable got, in Letters
    std::string message; // the one message, or "" for none
    Outcome outcome;
    std::string detail;
    std::size_t accepted = 0; // blocks the cable holds
};

const std::string NoBlock = "No block was sent: the cable's firmware is as it was.";

// clang-format off
const StopCase StopCases[] = {
    {"UpdateBeforeAnything", Road::Update, {}, [](const auto&) { return true; },
     "", "Update interrupted !", Outcome::Stopped, NoBlock},
    {"UpdateAfterTheWakeUp", Road::Update, {}, After("AA", 1),
     "W", "Update interrupted !", Outcome::Stopped, NoBlock},
    {"UpdateAfterBlock1", Road::Update, {}, After("46", 1),
     "WS" + Block(), "Update interrupted !", Outcome::Stopped, WayBack(2), 1},
    {"UpdateInTheMiddleOfBlock3", Road::Update, {}, After("55", 17 * 2 + 9),
     "WS" + Block() + Block() + std::string(9, 'B'), "Update interrupted !", Outcome::Stopped, WayBack(3), 2},
    // A restart's frames and pauses are no place to wait: the stop is taken
    // before its next frame, and the stop, not the lost link, is told.
    {"UpdateWhileARestartPauses", Road::Update, {"inject block 2 data 4 silent"},
     After("55", 17 + 1 + 4), "WS" + Block() + std::string(5, 'B'), "Update interrupted !",
     Outcome::Stopped, WayBack(2), 1},
    {"UpdateWithinARestart", Road::Update, {"inject block 2 data 4 silent"}, After("AA", 2),
     "WS" + Block() + std::string(5, 'B') + "W", "Update interrupted !", Outcome::Stopped, WayBack(2), 1},
    {"UpdateAfterTheLastCommit", Road::Update, {}, After("46", 3),
     "WS" + Block() + Block() + Block(), "Update completed successfully !", Outcome::Done, "", 3},
    {"IdentityBeforeTheQuery", Road::Identity, {}, After("AA", 1), "W", "", Outcome::Stopped, ""},
    {"FaultsWhileTheModuleWaits", Road::Faults, {"vehicle 1", "stream 50 10"}, After("4F", 1),
     "O", "", Outcome::Stopped, ""},
    {"FaultsBetweenDataRequests", Road::Faults, {"vehicle 1"}, After("45", 2), "OEE", "", Outcome::Stopped, ""},
};
// clang-format on

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class Stop : public testing::TestWithParam<StopCase> {};

TEST_P(Stop, EndsBetweenFrames) {
    const StopCase& c = GetParam();
    std::vector<std::string> log;
    vcable::CableModel cable(vcable::ScenarioOf(c.cable),
                             [&](const std::string& line) { log.push_back(line); });
    vcable::VirtualClock clock;
    vcable::ModelLine line(cable, clock);
    StoppingIO io(c.when);
    test::ClockedIO clocked(io, clock);
    CableLink link(line, clocked);

    FaultBuffer data{};
    UpdateState s;
    switch (c.road) {
    case Road::Update: {
        s.RomFileName = File;
        s.RomImage = Rom;
        const UpdateRun r = StartFlashing(link, clocked, s);
        EXPECT_EQ(r.outcome, c.outcome);
        // Past the first block frame it tells where it stopped: the block after those kept.
        const bool incomplete = c.outcome == Outcome::Stopped && c.detail != NoBlock;
        EXPECT_EQ(r.incomplete, incomplete);
        EXPECT_EQ(r.block, incomplete ? static_cast<int>(c.accepted) + 1 : 0);
        break;
    }
    case Road::Identity:
        EXPECT_EQ(UnitIdExchange(link).outcome, c.outcome);
        break;
    case Road::Faults:
        EXPECT_EQ(FaultExchange(link, clocked, data, 1).outcome, c.outcome);
        break;
    }

    EXPECT_EQ(Letters(log), c.frames);
    if (c.message.empty()) {
        EXPECT_TRUE(io.messages.empty()) << io.messages.front().text;
        EXPECT_EQ(io.unitId, "(unchanged)");
        EXPECT_TRUE(io.report.empty());
        EXPECT_EQ(io.count, "(unchanged)");
    } else {
        ASSERT_EQ(io.messages.size(), 1u);
        EXPECT_EQ(io.messages[0].text, c.message);
        EXPECT_EQ(io.messages[0].detail, c.detail);
    }
    EXPECT_EQ(cable.Firmware(), test::AcceptedOf(Rom, c.accepted));
    EXPECT_GT(io.asked, 0);
    // Told once, just before the first block frame, which a front end may
    // let run to its end.
    const auto firstBlock = c.frames.find('B');
    EXPECT_EQ(io.blockFramesBegan, firstBlock == std::string::npos
                                       ? std::vector<std::size_t>{}
                                       : std::vector<std::size_t>{firstBlock});
}

INSTANTIATE_TEST_SUITE_P(Roads, Stop, testing::ValuesIn(StopCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace srs
