// SPDX-License-Identifier: GPL-3.0-or-later
// Every recorded session replays against today's program: the same frames
// and the same messages. A log that cannot be replayed is refused with the
// line where reading stopped, and a program that strays is stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cable/hex.h"
#include "cable/link.h"
#include "sim/replay.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"
#include "support/text_file.h"
#include "supportlog/logread.h"

namespace srs {
namespace {

const char* const Sessions[] = {
    "identity",  "faults-type1",  "faults-type4", "faults-type5",  "update-20-blocks",
    "no-answer", "block-refused", "link-lost",    "junk-and-echo",
};

std::string SessionPath(const std::string& name) {
    return std::string(SRSDIAG_SESSIONS) + "/" + name + ".log";
}

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

test::RunResult Check(const std::string& log) {
    return test::Run({test::SimProcess::SimBinary(), "--replay", log, "--check"});
}

class Session : public ::testing::TestWithParam<const char*> {};

TEST_P(Session, ReplaysAgainstTodaysProgram) {
    const auto r = Check(SessionPath(GetParam()));
    EXPECT_EQ(r.exitCode, sim::ReplayAgrees) << r.err << r.out;
    EXPECT_NE(r.out.find("the program did what the log shows\n"), std::string::npos) << r.out;
}

std::string RowName(const ::testing::TestParamInfo<const char*>& row) {
    std::string n = row.param;
    for (char& c : n)
        if (c == '-') c = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Recorded, Session, ::testing::ValuesIn(Sessions), RowName);

// Each session holds what its road is about.
TEST(Sessions, EachShowsItsRoad) {
    const struct {
        const char* name;
        const char* shows;
    } rows[] = {
        {"junk-and-echo", "  [echo]\n"},
        {"junk-and-echo", "  [status 2]\n"},
        {"no-answer", "! No communication. Turn power OFF/ON !\n"},
        {"block-refused", "!   Block CRC error !"},
        {"link-lost", "! Cable is silent"},
        {"update-20-blocks", "block 20 of 20\n"},
    };
    for (const auto& row : rows)
        EXPECT_NE(Slurp(SessionPath(row.name)).find(row.shows), std::string::npos) << row.name;
}

// Replies changed by one byte, or a log from another program: the replay
// says what differs or why it cannot read, with the log's line.
TEST(Replay, RefusesWhatItCannotPlay) {
    test::TempDir dir;
    const std::string identity = Slurp(SessionPath("identity"));
    const std::string reply = "4F 50 45 4C 2D 53 52 53 20 31 2E 30 F4";
    ASSERT_NE(identity.find(reply), std::string::npos) << identity;
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::string s = identity;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    std::string crlf;
    for (const char c : identity)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The reply's milliseconds set before the query's.
    std::string back = identity;
    back.replace(back.rfind('\n', back.find(reply)) + 1 + 13, 6, "     0");
    std::string trimmed = identity;
    trimmed.insert(trimmed.find('\n', trimmed.find("\n=== ") + 1) + 1,
                   "(3 earlier lines of this run were left out to keep the log small)\n");
    // As the program wrote it before: no format named, no milliseconds, no port lines.
    std::string older;
    for (std::size_t at = 0; at < identity.size();) {
        const std::size_t end = identity.find('\n', at) + 1;
        std::string line = identity.substr(at, end - at);
        at = end;
        if (line.find(" support log, format 2") != std::string::npos)
            line = line.substr(0, line.find(", format 2")) + "\n";
        else if (line.size() > 21 && line[2] == ':' && line[12] == ' ')
            line =
                line.substr(0, 12) + line.substr(line.find("  ", line.find_first_not_of(' ', 12)));
        if (line.find("  # ") == std::string::npos) older += line;
    }
    const std::string huge = identity + std::string(logread::MaxLogBytes, 'x') + "\n";
    const struct {
        const char* name;
        std::string text;
        int exit;
        std::string says; // on stderr
    } rows[] = {
        {"a line from Windows or mail", crlf, sim::ReplayAgrees, ""},
        {"an older format", older, sim::ReplayAgrees, "is of format 1"},
        {"one byte of a reply changed", edited(reply, "4F 50 45 4C 2D 53 52 53 20 31 2E 31 F4"),
         sim::ReplayDiffers, "log: (nothing more)\n  got: ! No communication. Turn power OFF/ON !"},
        {"not a support log", "hello\n", sim::ReplayBadLog, "line 1: not a srsdiag support log"},
        {"binary", std::string("srsdiag \0\x01\x02", 11), sim::ReplayBadLog,
         "line 1: not text: it holds the byte 0x00"},
        {"cut off mid-line", identity.substr(0, identity.size() - 5), sim::ReplayBadLog,
         ": the line is cut off"},
        {"a time that goes back", back, sim::ReplayBadLog, "impossible time: 0 ms comes after"},
        {"a newer format", edited("format 2", "format 9"), sim::ReplayBadLog,
         "line 1: the log is of format 9, newer than this program reads (format 2)"},
        {"100 MB", huge, sim::ReplayBadLog, "MB: no support log is that large"},
        {"an action the budget trimmed", trimmed, sim::ReplayBadLog,
         "lost its first lines to the log's size limit"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.path() + "/log.txt";
        Write(path, row.text);
        const auto r = Check(path);
        EXPECT_EQ(r.exitCode, row.exit) << r.err;
        EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
    }
}

// A frame the log does not show is never answered: the replay stops at it
// and names the log's line.
TEST(Replay, StopsAtAFrameTheLogDoesNotShow) {
    test::TempDir dir;
    std::string log = Slurp(SessionPath("identity"));
    // The identity query as the log shows it is another one now.
    const std::string query = "> 2F 5A 47 D1 E4 7E 10 10 0A 10 2D";
    ASSERT_NE(log.find(query), std::string::npos);
    const std::string other = HexBytes(BuildFrame(CmdStatus, {0x10}));
    log.replace(log.find(query), query.size(), "> " + other);
    Write(dir.path() + "/log.txt", log);
    const auto r = Check(dir.path() + "/log.txt");
    EXPECT_EQ(r.exitCode, sim::ReplayDiffers) << r.err;
    // The frame it got whole, as it came.
    EXPECT_NE(r.err.find(":\n  the log's frame: " + other +
                         "\n  got:             " + query.substr(2) + "\n"),
              std::string::npos)
        << r.err;
    const auto line =
        std::count(log.begin(), log.begin() + static_cast<long>(log.find(other)), '\n') + 1;
    EXPECT_NE(r.err.find("line " + std::to_string(line) + " of "), std::string::npos) << r.err;
}

} // namespace
} // namespace srs
