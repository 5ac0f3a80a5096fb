// SPDX-License-Identifier: GPL-3.0-or-later
// Recovery of a cable that stopped answering, against the cable model told
// frame by frame how to answer.
#include <gtest/gtest.h>

#include <chrono>

#include "cable/link.h"
#include "support/clocked_io.h"
#include "support/recording_io.h"
#include "vcable/clock.h"
#include "vcable/model_line.h"

namespace srs {
namespace {

using Clock = std::chrono::steady_clock;

// The cable's answers, one letter a frame: y a good reply with its own code
// (06), x a good reply with code 15, n silence.
vcable::Scenario Script(const std::string& script) {
    vcable::Scenario s;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const std::string frame = "inject frame " + std::to_string(i + 1);
        if (script[i] == 'n') vcable::ApplyLine(s, frame + " silent");
        if (script[i] == 'x') vcable::ApplyLine(s, frame + " refuse");
    }
    return s;
}

// The cable's log as a timeline: W or S per frame received, P per purge.
vcable::CableModel::LogSink Timeline(std::vector<std::string>& timeline) {
    return [&timeline](const std::string& line) {
        if (line.rfind("rx AA ", 0) == 0) timeline.push_back("W");
        if (line.rfind("rx 17 ", 0) == 0) timeline.push_back("S");
        if (line == "purge") timeline.push_back("P");
    };
}

// One attempt as the timeline shows it: its pause, the purge, the wake-up
// exchange, then what follows.
std::string Attempt(unsigned pause, const char* then) {
    return std::to_string(pause) + " P W 1 P 10" + then;
}

struct RestartCase {
    const char* name;
    std::string script;
    std::string timeline;
    std::uint8_t linkLost;
};

std::vector<RestartCase> RestartCases() {
    std::string everyWakeUp, neverStatus;
    for (unsigned i = 1; i <= 10; ++i) {
        everyWakeUp += "yn";
        neverStatus += (i > 1 ? " " : "") + Attempt(200 * i, " S R");
    }
    return {
        {"AnswersAtOnce", "yy", Attempt(200, " S"), 0},
        {"Silent", "nnn", Attempt(200, " R ") + Attempt(400, " R ") + Attempt(600, " R"), 1},
        {"StatusNeverAnswered", everyWakeUp, neverStatus, 1},
        {"TwoFailedStatusThenFailedWakeUp", "ynynn",
         Attempt(200, " S R ") + Attempt(400, " S R ") + Attempt(600, " R"), 1},
        {"TwoFailedWakeUpsThenGood", "nnyy",
         Attempt(200, " R ") + Attempt(400, " R ") + Attempt(600, " S"), 0},
        {"StatusCodeNotOkStillCounts", "yx", Attempt(200, " S"), 0},
    };
}

// Rows show up by name, in failures and in the test list.
void PrintTo(const RestartCase& c, std::ostream* os) {
    *os << c.name;
}

class Restart : public testing::TestWithParam<RestartCase> {};

TEST_P(Restart, Attempts) {
    const RestartCase& c = GetParam();
    std::vector<std::string> timeline;
    vcable::CableModel cable(Script(c.script), Timeline(timeline));
    vcable::VirtualClock clock;
    vcable::ModelLine line(cable, clock);
    test::RecordingIO recorded({.realTime = false, .timeline = &timeline});
    test::ClockedIO ui(recorded, clock);
    CableLink link(line, ui);

    const std::uint8_t linkLost = link.RestartCommunication() ? 0 : 1;

    std::string got;
    for (const auto& t : timeline)
        got += (got.empty() ? "" : " ") + t;
    EXPECT_EQ(got, c.timeline);
    EXPECT_EQ(linkLost, c.linkLost);
    // Every frame was scripted, and nothing asked past the script's end.
    EXPECT_EQ(static_cast<std::size_t>(cable.FramesReceived()), c.script.size());
}

INSTANTIATE_TEST_SUITE_P(Patterns, Restart, testing::ValuesIn(RestartCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// The pauses are real: a silent cable is given up no sooner than its three
// growing pauses and three wake-up exchanges allow.
TEST(RestartTiming, SilentCableWaitsAtLeastItsPauses) {
    std::vector<Clock::time_point> wakeUps; // when each wake-up frame was complete
    vcable::CableModel cable(Script("nnn"), [&wakeUps](const std::string& line) {
        if (line.rfind("rx AA ", 0) == 0) wakeUps.push_back(Clock::now());
    });
    vcable::SteadyClock clock;
    vcable::ModelLine line(cable, clock);
    test::RecordingIO ui;
    CableLink link(line, ui);
    const auto start = Clock::now();
    const bool back = link.RestartCommunication();
    const auto elapsed = Clock::now() - start;

    using std::chrono::milliseconds;
    // Each wake-up frame takes 10 paced bytes, then 1 + 10 ms before its reply.
    constexpr int Frame = 10 * 3, AfterFrame = 1 + 10;
    EXPECT_FALSE(back);
    ASSERT_EQ(wakeUps.size(), 3u);
    EXPECT_GE(wakeUps[0] - start, milliseconds(200 + Frame));
    EXPECT_GE(wakeUps[1] - wakeUps[0], milliseconds(AfterFrame + 400 + Frame));
    EXPECT_GE(wakeUps[2] - wakeUps[1], milliseconds(AfterFrame + 600 + Frame));
    EXPECT_GE(elapsed, milliseconds(200 + 400 + 600 + 3 * (Frame + AfterFrame)));
}

} // namespace
} // namespace srs
