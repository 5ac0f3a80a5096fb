// SPDX-License-Identifier: GPL-3.0-or-later
// The block transfer against the virtual cable, one scenario per row. Each
// row names the frames the cable must have received, the one message, and
// the progress bar's history; the firmware the cable kept must be the file's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <sstream>

#include "controller/state.h"
#include "rs232/timing.h"
#include "support/recording_io.h"
#include "support/rom_file.h"
#include "support/sim_process.h"
#include "update/flash.h"
#include "update/messages.h"

namespace srs {
namespace {

// The cable's log as one letter per event: W wake-up, S status query,
// O block opening, D block data, C commit, + accepted, - rejected, P purge,
// X unplugged, ! a frame laid out wrongly, ? anything else it did not expect.
std::string FrameLetters(const std::string& log) {
    std::istringstream in(log);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind("rx ", 0) == 0) {
            const auto cmd = std::stoul(line.substr(3, 2), nullptr, 16);
            const auto length = std::stoul(line.substr(6 + 8 * 3, 2), nullptr, 16);
            if (cmd == CmdWakeUp)
                out += 'W';
            else if (cmd == CmdStatus)
                out += 'S';
            else if (cmd == CmdBlock)
                out += length == 9 + 2 ? 'O' : length == 9 + 16 ? 'D' : '?';
            else if (cmd == CmdCommit)
                out += 'C';
            else
                out += '?';
        } else if (line.rfind("accepted block", 0) == 0) {
            out += '+';
        } else if (line.rfind("rejected block", 0) == 0) {
            out += '-';
        } else if (line == "purge") {
            out += 'P';
        } else if (line == "unplug") {
            out += 'X';
        } else if (line.rfind("violation", 0) == 0) {
            out += '!';
        } else if (line.rfind("rx-", 0) == 0) {
            out += '?';
        }
    }
    return out;
}

// Expected letters, written short: B is a whole block (O, 16 D, C), D9 is nine
// data frames, spaces are for the eye.
std::string Expand(const std::string& pattern) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char ch = pattern[i];
        if (ch == ' ') continue;
        if (ch == 'B') {
            out += "O" + std::string(16, 'D') + "C";
        } else if (ch == 'D' && i + 1 < pattern.size() &&
                   std::isdigit(static_cast<unsigned char>(pattern[i + 1])) != 0) {
            std::size_t used = 0;
            const auto n = std::stoul(pattern.substr(i + 1), &used);
            out += std::string(n, 'D');
            i += used;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

const char* const Completed = "Update completed successfully !";
const char* const CrcError = "  Block CRC error !\r  File is corrupted.";

struct TransferCase {
    const char* name;
    std::uint8_t blocks;
    std::vector<std::string> cable; // scenario lines for the virtual cable
    std::string frames;             // in Expand's shorthand
    const char* message;
    Outcome outcome;
    int stoppedAt; // the block an incomplete firmware stopped at; 0: none
    const char* progress;
    std::string pauses = {}; // when given: every pause but the byte pacing
    std::string logHas = {}; // when given: a line the cable's log must hold
};

// clang-format off
const TransferCase TransferCases[] = {
    {"NoBlocks", 0, {},
     "WS", Completed, Outcome::Done, 0, "p0 =0 p0 R p1", "20 1 10"},
    {"FlashingDisabled", 2, {"status 15"},
     "WS", "Flashing disabled !", Outcome::FlashingDisabled, 0, "p0", "20 1 10"},
    {"NoWakeUpReply", 2, {"inject reply 1 silent"},
     "W", "No communication !", Outcome::RefusedReply, 0, "p0", "20 1 10"},
    {"NoStatusReply", 2, {"inject reply 2 silent"},
     "WS", "No communication !", Outcome::RefusedReply, 0, "p0", "20 1 10"},
    {"TrailByteFirst", 1, {},
     "WS B+", Completed, Outcome::Done, 0, "p0 =1 p0 R p1 R p1",
     "20 1 10" + Repeat(" 10", 18), "rx 55 2F 5A 47 D1 E4 7E 03 55 0B 02 01 "},
    {"RestartAtData9OfBlock5", 5, {"inject block 5 data 9 silent"},
     "WS B+B+B+B+ OD9 WS B+", Completed, Outcome::Done, 0, "p0 =5 p0 R p1 R p2 R p3 R p4 R p5 R p5"},
    {"Block1RejectedThreeTimes", 2, {"commit 1 15 15 15"},
     "WS B- WS B- WS B-", CrcError, Outcome::BlockCrcError, 1, "p0 =2 p0 R"},
    {"Block2RejectedFourTimes", 2, {"commit 2 15 15 15 15"},
     "WS B+ B- WS B- WS B- WS B-", CrcError, Outcome::BlockCrcError, 2, "p0 =2 p0 R p1 R"},
    {"Blocks3And4RejectedOnceAndTwice", 4, {"commit 3 15", "commit 4 15 15"},
     "WS B+ B+ B- WS B+ B- WS B- WS B+", Completed, Outcome::Done, 0, "p0 =4 p0 R p1 R p2 R p3 R p4 R p4"},
    // Replies: 1-2 start, 3-20 block 1, 21-38 block 2 (rejected), 39-40
    // restart, 41 opening again, 45 its fourth data frame.
    {"RejectionsCountAcrossARestart", 2, {"commit 2 15 15 15", "inject reply 45 silent"},
     "WS B+ B- WS OD4 WS B- WS B- WS B+", Completed, Outcome::Done, 0, "p0 =2 p0 R p1 R p2 R p2"},
    {"LinkLostInLastBlock", 2, {"inject block 2 data 5 unplug"},
     "WS B+ OD5 X", "Communication lost !", Outcome::NoAnswer, 2, "p0 =2 p0 R p1 R R R R"},
    // Reply 21 answers the restart's wake-up after block 1's rejection.
    {"LinkLostAfterRejection", 1, {"commit 1 15", "inject reply 21 unplug"},
     "WS B- W X", "Cable is silent\rTurn power OFF/ON", Outcome::NoAnswer, 1, "p0 =1 p0 R R R R"},
    // A second copy of each reply is no answer to the frame after it: the
    // refused commit is seen, and block 2 is sent again.
    {"AnsweredTwice", 3, {"commit 2 15", "twice"},
     "WS B+ B- WS B+ B+", Completed, Outcome::Done, 0, "p0 =3 p0 R p1 R p2 R p3 R p3"},
    {"AnsweredTwiceAByteGapApart", 3, {"commit 2 15", "twice gap"},
     "WS B+ B- WS B+ B+", Completed, Outcome::Done, 0, "p0 =3 p0 R p1 R p2 R p3 R p3"},
    {"AnsweredTwiceTheCopyLate", 3, {"commit 2 15", "twice late"},
     "WS B+ B- WS B+ B+", Completed, Outcome::Done, 0, "p0 =3 p0 R p1 R p2 R p3 R p3"},
    {"AnsweredTwiceAndRefused", 1, {"commit 1 15 15 15", "twice"},
     "WS B- WS B- WS B-", CrcError, Outcome::BlockCrcError, 1, "p0 =1 p0 R"},
    {"ResendsOfOneBlockAreBounded", 1, std::vector<std::string>(11, "inject block 1 open badsum"),
     "WS" + Repeat("OWS", 10) + "O", "No communication !", Outcome::RefusedReply, 1, "p0 =1 p0 R"},
};
// clang-format on

// Rows show up by name, in failures and in the test list.
void PrintTo(const TransferCase& c, std::ostream* os) {
    *os << c.name;
}

class Transfer : public testing::TestWithParam<TransferCase> {};

TEST_P(Transfer, Scenario) {
    const TransferCase& c = GetParam();
    test::SimProcess sim(test::SimProcess::ScenarioArgs(c.cable));
    const Bytes rom = test::RomOf(c.blocks);
    MainState s;
    s.Port = sim.port();
    s.Rom.RomFileName = test::WriteBytes(sim.dir() + "/fw.bin", rom);

    test::RecordingIO ui;
    const UpdateRun r = StartUpdate(s.Port, s.Rom, ui, "fw.bin");
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.block, c.stoppedAt);
    EXPECT_EQ(r.incomplete, c.stoppedAt > 0);
    EXPECT_FALSE(r.line.entries.empty());

    // The purge after the last block asks for no answer, so the cable may
    // log it a moment after the update has returned.
    std::string log = sim.log();
    for (int i = 0; i < 20 && !log.empty() && FrameLetters(log).back() == '+'; ++i) {
        rs232::SleepMs(50);
        log = sim.log();
    }
    const std::string letters = FrameLetters(log);
    std::string frames;
    std::copy_if(letters.begin(), letters.end(), std::back_inserter(frames),
                 [](char ch) { return ch != 'P'; });
    EXPECT_EQ(frames, Expand(c.frames)) << log;
    // Whatever the cable said after accepting a block is dropped before the next.
    for (std::size_t i = letters.find('+'); i != std::string::npos; i = letters.find('+', i + 1)) {
        EXPECT_EQ(letters.substr(i, 2), "+P") << "at " << i << " in " << letters;
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    const bool completed = std::string(c.message) == Completed;
    EXPECT_EQ(ui.messages[0].text, c.message);
    EXPECT_EQ(OutcomeOf(msg::UpdateOutcomes, c.message), c.outcome);
    EXPECT_EQ(ui.messages[0].title, completed ? "Info" : "Error");
    EXPECT_EQ(ui.messages[0].icon, completed ? Icon::Information : Icon::Error);
    // The box is shown while the buttons are still disabled.
    EXPECT_EQ(ui.Events({"off", "on", "msg:"}), std::string("off off msg:") + c.message + " on on");
    EXPECT_EQ(ui.Progress(), c.progress);
    if (!c.pauses.empty()) {
        EXPECT_EQ(ui.Pauses(), c.pauses);
    }
    if (!c.logHas.empty()) {
        EXPECT_NE(log.find(c.logHas), std::string::npos) << log;
    }

    // The cable keeps exactly the blocks it accepted, as the file has them;
    // it writes nothing before it has accepted one.
    const auto accepted = static_cast<std::size_t>(std::count(frames.begin(), frames.end(), '+'));
    EXPECT_EQ(test::ReadBytes(sim.firmwarePath()), test::AcceptedOf(rom, accepted));
    if (completed) {
        EXPECT_EQ(accepted, c.blocks);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Transfer, testing::ValuesIn(TransferCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace srs
