// SPDX-License-Identifier: GPL-3.0-or-later
// The cable model on its own, driven with chosen times: when each kind of
// answer starts, with and without strict mode, and the scenario lines that
// steer it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "cable/link.h"
#include "support/rom_file.h"
#include "vcable/model.h"
#include "vcable/scenario.h"
#include "vcable/scenario_of.h"

namespace srs::vcable {
namespace {

using std::chrono::milliseconds;

// Hands a whole frame to the model, its bytes 3 ms apart as the link sends
// them; returns the time of its last byte.
Time Send(CableModel& m, Time start, std::uint8_t command, const Bytes& data) {
    const Bytes f = BuildFrame(command, data);
    Time t = start;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (i > 0) t += milliseconds(3);
        m.Receive(t, f[i]);
    }
    return t;
}

// When the first byte the cable sent is due, relative to `from`.
std::optional<Time> FirstByte(CableModel& m, Time from) {
    for (const Output& o : m.TakeOutput())
        if (o.kind == Output::Kind::Byte) return o.due - from;
    return std::nullopt;
}

struct AnswerCase {
    const char* name;
    std::vector<std::string> scenario;
    std::uint8_t command;
    Bytes data;
    std::optional<int> purgeAfterMs; // the program's purge, after the frame's last byte
    std::optional<int> answerMs;     // when the answer's first byte is due; none: no answer
};

// A block opening is answered like every block frame.
const AnswerCase AnswerCases[] = {
    {"wake-up waits for the purge", {}, CmdWakeUp, {0x10}, 40, 41},
    {"wake-up without a purge after 150 ms", {}, CmdWakeUp, {0x10}, std::nullopt, 150},
    {"wake-up after wake-delay", {"wake-delay 7"}, CmdWakeUp, {0x10}, 1, 7},
    {"identity at once", {}, CmdUnitId, {0x10}, 1, 0},
    {"identity after reply-delay", {"reply-delay 9"}, CmdUnitId, {0x10}, 1, 9},
    {"opening: stream after the purge and its gap",
     {"stream 2 10"},
     CmdOpenTypes1to3,
     {'O'},
     1,
     12},
    {"block opening at once", {}, CmdBlock, {0x02, 0x01}, std::nullopt, 0},

    {"strict wake-up before its purge", {"strict 5"}, CmdWakeUp, {0x10}, 40, 5},
    {"strict wake-up without a purge", {"strict 5"}, CmdWakeUp, {0x10}, std::nullopt, 5},
    {"strict beats wake-delay", {"strict 5", "wake-delay 50"}, CmdWakeUp, {0x10}, 1, 5},
    {"strict identity", {"strict 5"}, CmdUnitId, {0x10}, std::nullopt, 5},
    {"strict beats reply-delay", {"strict 5", "reply-delay 50"}, CmdUnitId, {0x10}, 1, 5},
    {"strict status", {"strict 5"}, CmdStatus, {0x10}, std::nullopt, 5},
    {"strict stream start", {"strict 5", "stream 2 10"}, CmdOpenTypes1to3, {'O'}, 1, 5},
    {"strict fault data", {"strict 5"}, CmdFaultData, {'O'}, 1, 5},
    {"strict block opening", {"strict 5"}, CmdBlock, {0x02, 0x01}, std::nullopt, 5},
    {"strict 0 answers with the last byte", {"strict 0"}, CmdUnitId, {0x10}, 1, 0},
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class Answer : public testing::TestWithParam<AnswerCase> {};

TEST_P(Answer, StartsOnTime) {
    const AnswerCase& c = GetParam();
    CableModel m(ScenarioOf(c.scenario));
    const Time start = milliseconds(1000);
    const Time last = Send(m, start, c.command, c.data);
    if (c.purgeAfterMs) m.Purge(last + milliseconds(*c.purgeAfterMs));
    m.AdvanceTo(last + milliseconds(1000));
    const auto first = FirstByte(m, last);
    ASSERT_EQ(first.has_value(), c.answerMs.has_value());
    if (first) {
        EXPECT_EQ(*first, milliseconds(*c.answerMs));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Answer, testing::ValuesIn(AnswerCases), [](const auto& row) {
    std::string n = row.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// A transport sleeps until the model's next wake-up; the model must name it,
// and the output must not run ahead of the time it was advanced to.
TEST(Model, NamesItsNextWakeAndNeverSendsAhead) {
    CableModel m(ScenarioOf({"strict 20"}));
    EXPECT_FALSE(m.NextWake());
    const Time last = Send(m, Time{0}, CmdUnitId, {0x10});
    ASSERT_TRUE(m.NextWake());
    EXPECT_EQ(*m.NextWake(), last + milliseconds(20));
    m.AdvanceTo(last + milliseconds(19));
    EXPECT_TRUE(m.TakeOutput().empty());
    m.AdvanceTo(last + milliseconds(20));
    EXPECT_EQ(m.TakeOutput().size(), BuildFrame(0x10, m.scenario().id).size());
}

// Feeds whole frames at 10 ms intervals and takes each answer at once.
struct Exchanges {
    explicit Exchanges(const std::vector<std::string>& lines)
        : model(ScenarioOf(lines), [this](const std::string& l) { log.push_back(l); }) {}

    Bytes operator()(std::uint8_t cmd, const Bytes& data) {
        t = Send(model, t + milliseconds(10), cmd, data);
        model.AdvanceTo(t);
        Bytes reply;
        for (const auto& o : model.TakeOutput())
            reply.push_back(o.byte);
        return reply;
    }
    bool Logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    std::vector<std::string> log;
    CableModel model;
    Time t{0};
};

// Injections aimed by the number of the frame received hit its answer,
// whatever was sent before it.
TEST(Model, InjectionByFrameNumber) {
    Exchanges x({"inject frame 2 silent", "inject frame 3 refuse"});
    EXPECT_EQ(x(CmdUnitId, {0x10}), BuildFrame(0x10, x.model.scenario().id));
    EXPECT_EQ(x(CmdStatus, {0x10}), Bytes{});
    EXPECT_EQ(x(CmdStatus, {0x10}), BuildFrame(0x15, {}));
    EXPECT_EQ(x(CmdStatus, {0x10}), BuildFrame(0x06, {}));
    EXPECT_EQ(x.model.FramesReceived(), 4);
}

// A refused commit rejects its block, which is accepted when sent again.
TEST(Model, RefusedCommitRejectsTheBlock) {
    Exchanges x({"inject frame 18 refuse"});
    for (int round = 0; round < 2; ++round) {
        x(CmdBlock, {0x02, 0x01});
        for (int k = 0; k < 16; ++k)
            x(CmdBlock, Bytes(16, static_cast<std::uint8_t>(k)));
        EXPECT_EQ(ReplyCode(x(CmdCommit, Bytes(10, 0xA1))), round == 0 ? 0x15 : 0x06);
    }
    EXPECT_EQ(x.model.AcceptedBlocks(), 1);
    EXPECT_TRUE(x.Logged("rejected block 1 with 15"));
    EXPECT_TRUE(x.Logged("accepted block 1"));
}

// The cable knows blocks only by their order. Switching it off and on, or a
// fault that does, starts its firmware afresh; a hung cable answers nothing
// until then.
TEST(Model, SwitchingOffAndOnStartsTheFirmwareAfresh) {
    const Bytes rom = test::RomOf(2);
    const struct {
        const char* name;
        std::vector<std::string> scenario;
        // U an update's start (wake-up, status), B the file's next block,
        // o the cable switched off and on.
        std::string script;
        std::vector<int> holds; // the file's blocks the cable holds, in order
    } cases[] = {
        {"two updates add up", {}, "UBB UB", {0, 1, 0}},
        {"off and on between them", {}, "UBB o UBB", {0, 1}},
        {"off and on in place of a commit's answer", {"inject block 2 commit off-on"}, "UBB", {}},
        {"and the way back after it", {"inject block 2 commit off-on"}, "UBB o UBB", {0, 1}},
        {"hung in the middle of block 1", {"inject block 1 data 3 hang"}, "UB UBB", {}},
        {"hung until off and on", {"inject block 1 data 3 hang"}, "UB o UBB", {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exchanges x(c.scenario);
        std::size_t next = 0;
        for (const char step : c.script) {
            if (step == 'U') {
                x(CmdWakeUp, {0x10});
                x(CmdStatus, {0x10});
                next = 0;
            } else if (step == 'o') {
                x.model.SwitchOffAndOn(x.t);
            } else if (step == 'B') {
                const auto block = rom.begin() + static_cast<std::ptrdiff_t>(RomFirstBlock +
                                                                             RomBlockSize * next++);
                x(CmdBlock, {block[RomBlockSize - 1], block[0]});
                for (std::size_t k = 0; k < 16; ++k)
                    x(CmdBlock, Bytes(block + static_cast<std::ptrdiff_t>(1 + 16 * k),
                                      block + static_cast<std::ptrdiff_t>(17 + 16 * k)));
                x(CmdCommit, Bytes(rom.begin() + 1, rom.begin() + 11));
            }
        }
        Bytes expected;
        if (!c.holds.empty()) expected.assign(rom.begin() + 1, rom.begin() + 11);
        for (const int b : c.holds) {
            const auto block =
                rom.begin() + static_cast<std::ptrdiff_t>(
                                  RomFirstBlock + RomBlockSize * static_cast<std::size_t>(b));
            expected.insert(expected.end(), block, block + RomBlockSize);
        }
        EXPECT_EQ(x.model.Firmware(), expected);
    }
}

// A cable that answers twice: when the copy's bytes go out, measured from
// the first copy's first byte. A late copy waits for the program's next
// frame, which comes 500 ms after the first.
struct CopyCase {
    const char* name;
    std::vector<std::string> scenario;
    int copyStartsMs;
    int copyGapMs; // between the copy's bytes
    bool late = false;
};

TEST(Model, AnswersTwice) {
    const CopyCase cases[] = {
        {"at once", {"twice"}, 0, 0},
        {"at once, at the byte gap", {"twice at-once", "byte-gap 2"}, 20, 2},
        {"a byte gap after", {"twice gap"}, 1, 1},
        {"a byte gap after, at the byte gap", {"twice gap", "byte-gap 3"}, 30, 3},
        {"with the next frame's first byte", {"twice late"}, 500, 0, true},
    };
    const Bytes reply = BuildFrame(0x06, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CableModel m(ScenarioOf(c.scenario));
        const Time last = Send(m, milliseconds(1000), CmdStatus, {0x10});
        m.AdvanceTo(last + milliseconds(499));
        std::vector<Output> out = m.TakeOutput();
        if (c.late) {
            EXPECT_EQ(out.size(), reply.size());
            Send(m, last + milliseconds(500), CmdStatus, {0x10});
            m.AdvanceTo(last + milliseconds(999));
            const std::vector<Output> more = m.TakeOutput();
            out.insert(out.end(), more.begin(), more.end());
        }
        // The reply, its copy, and with a late copy the next frame's reply.
        ASSERT_EQ(out.size(), (c.late ? 3 : 2) * reply.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(out[i].byte, reply[i % reply.size()]);
        }
        const Output& copy = out[reply.size()];
        EXPECT_EQ(copy.due - out[0].due, milliseconds(c.copyStartsMs));
        EXPECT_EQ(out[reply.size() + 1].due - copy.due, milliseconds(c.copyGapMs));
    }
}

struct LineCase {
    const char* line;
    bool takes;
};

// The new lines' limits; the rest of the language is unchanged.
const LineCase LineCases[] = {
    {"strict 5", true},
    {"strict 0", true},
    {"strict -1", false},
    {"strict", false},
    {"inject frame 3 badsum", true},
    {"inject frame 0 badsum", false},
    {"inject frame x silent", false},
    {"inject reply 2 refuse", true},
    {"inject frame 2 refused", false},
    {"echo", true},
    {"echo only", true},
    {"echo twice", false},
    {"inject block 3 commit off-on", true},
    {"inject frame 4 hang", true},
    {"inject frame 4 offon", false},
    {"twice", true},
    {"twice at-once", true},
    {"twice gap", true},
    {"twice late", true},
    {"twice sometimes", false},
    {"twice gap 3", false},
};

TEST(Scenario, NewLines) {
    for (const auto& c : LineCases) {
        Scenario s;
        EXPECT_EQ(!ApplyLine(s, c.line).has_value(), c.takes) << c.line;
    }
}

} // namespace
} // namespace srs::vcable
