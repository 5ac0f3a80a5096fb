// Recovery of a cable that stopped answering, against a scripted cable that
// answers frame by frame as told.
#include <gtest/gtest.h>

#include <chrono>

#include "cable/link.h"
#include "support/recording_io.h"

namespace srs {
namespace {

using Clock = std::chrono::steady_clock;

// Answers the frames written to it in turn from a script, one letter a frame:
// y a good reply with code 06, x a good reply with code 15, n silence. Frames
// past the script get silence. A reply is ready at the first read after its
// frame, as a cable answers after the caller's purge; a purge after that drops
// it. The timeline gets W or S per frame received and P per purge.
class ScriptedCable final : public Line {
public:
    ScriptedCable(std::string script, std::vector<std::string>& timeline)
        : script_(std::move(script)), timeline_(timeline) {}

    std::uint8_t ReadByte(std::uint32_t) override {
        if (answer_ != 0) {
            input_ = answer_ == 'n' ? Bytes{} : BuildFrame(answer_ == 'y' ? ReplyOk : 0x15, {});
            answer_ = 0;
            pos_ = 0;
        }
        if (pos_ < input_.size()) {
            rs232::ComError = 0;
            return input_[pos_++];
        }
        rs232::ComError = 1;
        return 0;
    }
    void WriteByte(std::uint8_t b) override {
        out_.push_back(b);
        if (out_.size() < 9 || out_.size() < out_[8] + 1u) return;
        timeline_.push_back(out_[7] == CmdWakeUp ? "W" : out_[7] == CmdStatus ? "S" : "?");
        if (out_[7] == CmdWakeUp) wakeUps.push_back(Clock::now());
        answer_ = used < script_.size() ? script_[used++] : 'n';
        out_.clear();
    }
    void Purge() override {
        input_.clear();
        timeline_.push_back("P");
    }

    std::size_t used = 0;                   // script letters consumed
    std::vector<Clock::time_point> wakeUps; // when each wake-up frame was complete

private:
    std::string script_;
    std::vector<std::string>& timeline_;
    Bytes out_, input_;
    std::size_t pos_ = 0;
    char answer_ = 0;
};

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
        {"Silent", "", Attempt(200, " R ") + Attempt(400, " R ") + Attempt(600, " R"), 1},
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
    ScriptedCable cable(c.script, timeline);
    test::RecordingIO ui({.realTime = false, .timeline = &timeline});
    CableLink link(cable, ui);

    const std::uint8_t linkLost = link.RestartCommunication() ? 0 : 1;

    std::string got;
    for (const auto& t : timeline)
        got += (got.empty() ? "" : " ") + t;
    EXPECT_EQ(got, c.timeline);
    EXPECT_EQ(linkLost, c.linkLost);
    EXPECT_EQ(cable.used, c.script.size()); // nothing asked past the script's end
}

INSTANTIATE_TEST_SUITE_P(Patterns, Restart, testing::ValuesIn(RestartCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// The pauses are real: a silent cable is given up no sooner than its three
// growing pauses and three wake-up exchanges allow.
TEST(RestartTiming, SilentCableWaitsAtLeastItsPauses) {
    std::vector<std::string> timeline;
    ScriptedCable cable("", timeline);
    test::RecordingIO ui;
    CableLink link(cable, ui);
    const auto start = Clock::now();
    const bool back = link.RestartCommunication();
    const auto elapsed = Clock::now() - start;

    using std::chrono::milliseconds;
    // Each wake-up frame takes 10 paced bytes, then 1 + 10 ms before its reply.
    constexpr int Frame = 10 * 3, AfterFrame = 1 + 10;
    EXPECT_FALSE(back);
    ASSERT_EQ(cable.wakeUps.size(), 3u);
    EXPECT_GE(cable.wakeUps[0] - start, milliseconds(200 + Frame));
    EXPECT_GE(cable.wakeUps[1] - cable.wakeUps[0], milliseconds(AfterFrame + 400 + Frame));
    EXPECT_GE(cable.wakeUps[2] - cable.wakeUps[1], milliseconds(AfterFrame + 600 + Frame));
    EXPECT_GE(elapsed, milliseconds(200 + 400 + 600 + 3 * (Frame + AfterFrame)));
}

} // namespace
} // namespace srs
