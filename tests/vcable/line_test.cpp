// SPDX-License-Identifier: GPL-3.0-or-later
// The line over the cable model: ReadComByte's contract on a clock that jumps
// and on the real one, purges in strict mode, and an unplugged cable.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cable/link.h"
#include "support/clocked_io.h"
#include "support/recording_io.h"
#include "vcable/clock.h"
#include "vcable/model_line.h"
#include "vcable/scenario_of.h"

namespace srs::vcable {
namespace {

using std::chrono::milliseconds;

// The identity query written in one go, so that its answer is due exactly
// `strict` after the clock's time.
void Query(Line& line) {
    for (const auto b : BuildFrame(CmdUnitId, {0x10}))
        line.WriteByte(b);
}

struct ReadCase {
    const char* name;
    std::vector<std::string> scenario;
    int waitMs;                  // time that passes between the query and the read
    std::uint32_t timeoutMs;     // of the read
    bool got;                    // the read returns a byte
    int endsAtMs;                // the clock when the read returns, from the query
    std::optional<int> nextAtMs; // a second read, at once: when its byte comes
};

const ReadCase ReadCases[] = {
    {"already due: at once", {"strict 20"}, 30, 100, true, 30, 30},
    {"due before the time-out: at its time", {"strict 20"}, 0, 100, true, 20, 20},
    {"due just before the time-out", {"strict 99"}, 0, 100, true, 99, 99},
    {"due with the time-out: fails and stays", {"strict 100"}, 0, 100, false, 100, 100},
    {"due after the time-out", {"strict 150"}, 0, 100, false, 100, 150},
    {"nothing comes", {"inject frame 1 silent"}, 0, 300, false, 300, std::nullopt},
    {"time-out 0, nothing due", {"strict 20"}, 0, 0, false, 0, std::nullopt},
    {"time-out 0, already due", {"strict 20"}, 20, 0, true, 20, std::nullopt},
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class Read : public testing::TestWithParam<ReadCase> {};

TEST_P(Read, KeepsTheContract) {
    const ReadCase& c = GetParam();
    CableModel model(ScenarioOf(c.scenario));
    VirtualClock clock(milliseconds(5000));
    ModelLine line(model, clock);
    const Time query = clock.Now();
    Query(line);
    clock.Advance(milliseconds(c.waitMs));

    const ByteRead read = line.ReadByte(c.timeoutMs);
    EXPECT_EQ(read.ComError, !c.got);
    if (c.got) {
        EXPECT_EQ(read.byte, FrameHeader[0]);
    }
    EXPECT_EQ(clock.Now() - query, milliseconds(c.endsAtMs));

    // Nothing was lost: the next read gets the next byte, when it is due.
    if (c.nextAtMs) {
        const ByteRead next = line.ReadByte(c.timeoutMs);
        EXPECT_FALSE(next.ComError);
        EXPECT_EQ(next.byte, FrameHeader[c.got ? 1 : 0]);
        EXPECT_EQ(clock.Now() - query, milliseconds(*c.nextAtMs));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Read, testing::ValuesIn(ReadCases), [](const auto& row) {
    std::string n = row.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// The same contract on the real clock, where it is measured: a long time-out
// tells a read that returned at once, or at its byte, from one that waited
// the time-out out.
struct RealCase {
    const char* name;
    std::vector<std::string> scenario;
    int waitMs;
    std::uint32_t timeoutMs;
    bool got;
    int leastMs; // the read takes at least this long
    int mostMs;  // and less than this, on a loaded machine
};

const RealCase RealCases[] = {
    {"already due", {"strict 10"}, 30, 3000, true, 0, 1500},
    {"waits for its byte", {"strict 60"}, 0, 3000, true, 60, 1500},
    {"times out", {"inject frame 1 silent"}, 0, 100, false, 100, 3000},
};

TEST(ReadRealClock, KeepsTheContract) {
    for (const RealCase& c : RealCases) {
        SCOPED_TRACE(c.name);
        CableModel model(ScenarioOf(c.scenario));
        SteadyClock clock;
        ModelLine line(model, clock);
        Query(line);
        clock.SleepUntil(clock.Now() + milliseconds(c.waitMs));
        const auto start = std::chrono::steady_clock::now();
        const ByteRead read = line.ReadByte(c.timeoutMs);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(read.ComError, !c.got);
        EXPECT_GE(took, milliseconds(c.leastMs));
        EXPECT_LT(took, milliseconds(c.mostMs));
    }
}

// The wake-up exchange with the program's purge at a chosen moment. Without
// strict the cable waits for the purge (or 150 ms); with it, a purge that
// comes once the answer has begun drops it.
struct PurgeCase {
    const char* name;
    std::vector<std::string> scenario;
    unsigned purgeAfterMs;       // after the frame's last byte
    std::optional<int> answerMs; // when the answer came, after the frame; none: lost
};

const PurgeCase PurgeCases[] = {
    {"purge in time", {}, 1, 2},
    {"late purge, still answered", {}, 100, 101},
    {"no purge within 150 ms", {}, 200, std::nullopt},
    {"strict, purge in time", {"strict 5"}, 1, 5},
    {"strict, purge just in time", {"strict 5"}, 4, 5},
    {"strict, purge as the answer begins", {"strict 5"}, 5, std::nullopt},
    {"strict, late purge", {"strict 5"}, 10, std::nullopt},
};

TEST(StrictPurge, LatePurgeLosesTheAnswer) {
    for (const PurgeCase& c : PurgeCases) {
        SCOPED_TRACE(c.name);
        CableModel model(ScenarioOf(c.scenario));
        VirtualClock clock;
        test::RecordingIO io({.realTime = false});
        test::ClockedIO timed(io, clock);
        ModelLine line(model, clock);
        CableLink link(line, timed);

        link.SendDataFrame(CmdWakeUp, {0x10});
        const Time last = clock.Now();
        timed.Pause(c.purgeAfterMs);
        line.Purge();
        const Received r = link.GetDataFrame();
        EXPECT_EQ(r.good(), c.answerMs.has_value());
        if (c.answerMs) {
            // The whole frame came at once, when the answer began.
            EXPECT_EQ(clock.Now() - last, milliseconds(*c.answerMs));
        }
    }
}

// The program's own exchanges purge in time: a strict cable answers them all.
TEST(StrictPurge, TheProgramsPurgesAreInTime) {
    CableModel model(ScenarioOf({"strict 5", "id STRICT"}));
    VirtualClock clock;
    test::RecordingIO io({.realTime = false});
    test::ClockedIO timed(io, clock);
    ModelLine line(model, clock);
    CableLink link(line, timed);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(link.WakeUp(), RxStatus::Good);
        link.SendDataFrame(CmdUnitId, {0x10});
        EXPECT_EQ(FrameData(link.GetDataFrame().frame), (Bytes{'S', 'T', 'R', 'I', 'C', 'T'}));
        EXPECT_TRUE(link.RestartCommunication());
    }
}

// An unplugged cable takes the line with it, like a port's handle: reads
// fail at once and writes fail, even after the cable is back; a line opened
// afterwards works.
TEST(Unplug, KillsTheLineForGood) {
    CableModel model(ScenarioOf({"inject frame 1 unplug", "replug 50"}));
    VirtualClock clock;
    ModelLine line(model, clock);
    Query(line);
    EXPECT_FALSE(line.Alive());
    EXPECT_FALSE(model.Plugged());

    const Time before = clock.Now();
    EXPECT_TRUE(line.ReadByte(300).ComError);
    EXPECT_EQ(clock.Now(), before);
    EXPECT_FALSE(line.WriteByte(0x2F));

    clock.Advance(milliseconds(60));
    EXPECT_TRUE(line.ReadByte(100).ComError);
    EXPECT_TRUE(model.Plugged());

    ModelLine again(model, clock);
    Query(again);
    EXPECT_FALSE(again.ReadByte(100).ComError);
    EXPECT_EQ(model.FramesReceived(), 2);
}

} // namespace
} // namespace srs::vcable
