// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli flash, end to end against the virtual cable.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string_view>

#include "cable/link.h"
#include "cable/port.h"
#include "support/recording_io.h"
#include "support/rom_file.h"
#include "support/sim_process.h"
#include "update/fifo.h"

namespace srs {
namespace {

struct CliCase {
    const char* name;
    std::uint8_t blocks;
    std::vector<std::string> cable;
    int exitCode;
    const char* out;
    const char* err;
};

// What follows the message of every stop after a block frame went out.
std::string WayBack(int block, int blocks, const std::string& file) {
    return test::WayBack(block, blocks, file) + "\n";
}

// stderr is a pipe here, as in a log: one line per block the cable took, so
// that the log shows where an update stopped.
TEST(CliFlash, ReportsOutcomeAndExitCode) {
    const CliCase cases[] = {
        {"completed",
         2,
         {},
         0,
         "Update completed successfully !\n",
         "block 1 of 2\nblock 2 of 2\n"},
        // The message's line break comes out as a newline.
        {"commit lost",
         1,
         {"-e", "inject block 1 commit unplug"},
         1,
         "",
         "Cable is silent\nTurn power OFF/ON\n{way back 1}"},
        {"second commit lost",
         2,
         {"-e", "inject block 2 commit unplug"},
         1,
         "",
         "block 1 of 2\nCable is silent\nTurn power OFF/ON\n{way back 2}"},
        // A cable that answers twice: the refused commit is seen, whenever
        // the second copy of the reply before it comes, and its block is sent
        // again; the image is checked below.
        {"a commit refused once, a cable that answers twice",
         2,
         {"-e", "commit 2 15", "-e", "twice"},
         0,
         "Update completed successfully !\n",
         "block 1 of 2\nblock 2 of 2\n"},
        {"a commit refused once, a cable that answers twice, a byte gap apart",
         2,
         {"-e", "commit 2 15", "-e", "twice gap"},
         0,
         "Update completed successfully !\n",
         "block 1 of 2\nblock 2 of 2\n"},
        {"a commit refused once, a cable that answers twice, the copy late",
         2,
         {"-e", "commit 2 15", "-e", "twice late"},
         0,
         "Update completed successfully !\n",
         "block 1 of 2\nblock 2 of 2\n"},
        {"a commit always refused, a cable that answers twice",
         2,
         {"-e", "commit 1 15 15 15", "-e", "twice"},
         1,
         "",
         "  Block CRC error !\n  File is corrupted.\n{way back 1}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SimProcess sim(c.cable);
        const Bytes rom = test::RomOf(c.blocks);
        const std::string file = test::WriteBytes(sim.dir() + "/fw.bin", rom);

        const auto r =
            test::Run({test::SimProcess::CliBinary(), "--device", sim.link(), "flash", file});

        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, c.out);
        std::string err = c.err;
        // "{way back K}": the way back after a stop in block K.
        if (const auto at = err.find("{way back "); at != std::string::npos)
            err.replace(at, 12, WayBack(err[at + 10] - '0', c.blocks, file));
        EXPECT_EQ(r.err, err);
        if (c.exitCode == 0) {
            EXPECT_EQ(test::ReadBytes(sim.firmwarePath()), test::AcceptedOf(rom, c.blocks));
        }
    }
}

// The firmware file that ships with the demo cable, as the manuals tell a
// user to try the update without hardware: a whole file of the format,
// which the demo cable takes block by block.
TEST(CliFlash, TheDemoFirmwareUpdatesTheDemoCable) {
    const std::string file = SRSDIAG_DEMO_FIRMWARE;
    EXPECT_EQ(std::filesystem::path(file).filename(), "srsdiag-demo-firmware.bin");
    const auto r = test::Run({test::SimProcess::CliBinary(), "--device", "demo", "flash", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Update completed successfully !\n");
    EXPECT_EQ(r.err, "block 1 of 4\nblock 2 of 4\nblock 3 of 4\nblock 4 of 4\n");
}

// With --trace the block lines are trace lines among the frames, under a
// line that names the update and the port.
TEST(CliFlash, TraceNamesThePortAndEachBlock) {
    test::SimProcess sim;
    const std::string file = test::WriteBytes(sim.dir() + "/fw.bin", test::RomOf(1));

    const auto r = test::Run(
        {test::SimProcess::CliBinary(), "--trace", "--device", sim.link(), "flash", file});

    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("  Update the cable's firmware: fw.bin  [port " + sim.link() + "]\n"),
              std::string::npos)
        << r.err;
    const auto block = r.err.find("  block 1 of 1\n");
    ASSERT_NE(block, std::string::npos) << r.err;
    // The times before it, as on every trace line: "14:03:22.123    512  block 1 of 1".
    const auto lineStart = r.err.rfind('\n', block) + 1;
    EXPECT_EQ(block - lineStart, 19u) << r.err.substr(lineStart, 40);
}

// On a terminal the progress stays one line, redrawn in place: each redraw
// clears what the last one had more, and fits the terminal's width, so
// that it never wraps onto a new line.
TEST(CliFlash, OnATerminalOneLineIsRedrawn) {
    const struct {
        int columns;
        std::uint8_t blocks;
        std::vector<std::string> has, hasNot;
    } cases[] = {
        {80, 2, {"\rblock 1 of 2,  50%, 0:0", "\rblock 2 of 2, 100%, 0:0"}, {}},
        // Blocks 3 and 4 of 5 have an estimate; 40 columns leave it out.
        {80, 5, {"\rblock 3 of 5,  60%, 0:0", " left\x1B[K"}, {}},
        {40, 5, {"\rblock 3 of 5,  60%, 0:0", " elapsed\x1B[K"}, {"left"}},
        {20, 2, {"\rblock 1 of 2,  50%,\x1B[K"}, {"elapsed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        test::SimProcess sim;
        const std::string file = test::WriteBytes(sim.dir() + "/fw.bin", test::RomOf(c.blocks));
        const std::string command = "stty cols " + std::to_string(c.columns) + "; " +
                                    test::SimProcess::CliBinary() + " --device " + sim.link() +
                                    " flash " + file;

        // script(1) runs the command on a pseudo-terminal of its own.
        const auto r = test::Run({"/usr/bin/script", "-qec", command, "/dev/null"});

        EXPECT_EQ(r.exitCode, 0) << r.out;
        for (const auto& part : c.has)
            EXPECT_NE(r.out.find(part), std::string::npos) << part << " in " << r.out;
        for (const auto& part : c.hasNot)
            EXPECT_EQ(r.out.find(part), std::string::npos) << part << " in " << r.out;
        // One line from the first redraw to the message after the last.
        const auto first = r.out.find("\rblock 1 of ");
        const auto done = r.out.find("Update completed successfully !");
        ASSERT_NE(first, std::string::npos) << r.out;
        ASSERT_NE(done, std::string::npos) << r.out;
        const std::string progress = r.out.substr(first, done - first);
        EXPECT_EQ(progress.find('\n'), progress.size() - 1) << progress;
        // No redraw is wider than the terminal leaves room for.
        std::size_t at = 0;
        while ((at = progress.find('\r', at)) != std::string::npos && progress[at + 1] != '\n') {
            const auto end = progress.find('\x1B', at);
            ASSERT_NE(end, std::string::npos) << progress;
            EXPECT_LT(end - at - 1, static_cast<std::size_t>(c.columns))
                << progress.substr(at, end - at);
            at = end;
        }
    }
}

// The frames of a block in a --trace: opening, data and commit.
constexpr int Opening = 0x0B, Data = 0x19, Commit = 0x13;

// Sends the signals once the program has sent `count` frames of one kind.
test::RunOptions SignalAt(int command, int length, std::size_t count, std::vector<int> signals) {
    test::RunOptions o;
    o.watch = [=, sent = false](const std::string& err) mutable {
        if (sent || test::FramesSent(err, command, length) < count) return std::vector<int>{};
        sent = true;
        return signals;
    };
    return o;
}

struct StopCase {
    const char* name;
    std::uint8_t blocks;
    std::vector<std::string> cable;
    test::RunOptions run;
    int exitCode;
    std::string message; // on stderr, before the way back
    int stoppedAt;       // the block it names; 0 when no block frame went out
    std::size_t accepted;
    bool traced = true; // with --trace
    // Whether stdout and stderr (the trace) reach the test to the end: a
    // terminal that hung up, a reader that went away, tee that died first.
    bool stdoutKept = true, traceKept = true;
    std::string noted = {}; // a line the trace has before the message
};

test::RunOptions Outputs(test::RunOptions run, test::RunOptions::Outputs outputs,
                         std::size_t stdoutLimit = static_cast<std::size_t>(-1)) {
    run.outputs = outputs;
    run.stdoutLimit = stdoutLimit;
    return run;
}

const std::string GoesOn =
    ": the update goes on to its end, as a stop would leave the cable's firmware incomplete\n";
const std::string Stops = ": stopping between two frames\n";
const std::string NoBlockSent =
    "Update interrupted !\nNo block was sent: the cable's firmware is as it was.\n";
constexpr auto Terminal = test::RunOptions::Outputs::Terminal;
constexpr auto Pipes = test::RunOptions::Outputs::Pipes;
constexpr auto Tee = test::RunOptions::Outputs::Tee;

// clang-format off
const StopCase StopCases[] = {
    {"SigintInBlock1", 2, {}, SignalAt(CmdBlock, Opening, 1, {SIGINT}), 130,
     "Update interrupted !\n", 1, 0},
    {"SigtermInBlock2Of3", 3, {}, SignalAt(CmdBlock, Data, 16 + 3, {SIGTERM}), 143,
     "Update interrupted !\n", 2, 1},
    // No frame is left after the last commit: the update is whole.
    {"SigintInTheLastCommit", 2, {}, SignalAt(CmdCommit, Commit, 2, {SIGINT}), 0, "", 0, 2},
    {"SigintBeforeTheStatusQuery", 2, {"wake-delay 100"}, SignalAt(CmdWakeUp, -1, 1, {SIGINT}),
     130, "Update interrupted !\nNo block was sent: the cable's firmware is as it was.\n", 0, 0},
    {"LinkLost", 2, {"inject block 2 data 5 hang"}, {}, 1, "Communication lost !\n", 2, 1},
    {"BlockRefusedThreeTimes", 2, std::vector<std::string>(3, "inject block 1 commit refuse"), {},
     1, "  Block CRC error !\n  File is corrupted.\n", 1, 0},
    {"NoAnswerBeforeABlock", 2, {"inject reply 1 silent"}, {}, 1,
     "No communication !\nSeen: no byte came back.\nsrsdiag-cli doctor checks the connection "
     "further.\n", 0, 0},
    // The terminal closes (SIGHUP) while stdout is on it and the trace goes
    // to a log: once a block frame went out, the update runs to its end and
    // the trace tells the outcome.
    {"HangUpAtBlock7Of20", 20, {},
     Outputs(SignalAt(CmdBlock, Opening, 7, {test::HangUp}), Terminal), 0,
     "  ! Update completed successfully !\n", 0, 20, true, false, true,
     "hang-up (SIGHUP)" + GoesOn},
    {"HangUpBeforeTheFirstBlock", 20, {"wake-delay 100"},
     Outputs(SignalAt(CmdWakeUp, -1, 1, {test::HangUp}), Terminal), 129, NoBlockSent, 0, 0, true,
     false, true, "hang-up (SIGHUP)" + Stops},
    // stdout's reader goes away; the trace still arrives.
    {"StdoutClosedAtBlock7Of20", 20, {}, SignalAt(CmdBlock, Opening, 7, {test::CloseStdout}), 1,
     "  ! Update completed successfully !\n", 0, 20, true, false, true,
     "stdout or stderr has no reader" + GoesOn},
    {"StdoutClosedBeforeTheFirstBlock", 20, {"wake-delay 100"},
     SignalAt(CmdWakeUp, -1, 1, {test::CloseStdout}), 1, NoBlockSent, 0, 0, true, false, true,
     "stdout or stderr has no reader" + Stops},
    // 2>&1 | head -c 10: "block 1 of" arrives, the rest goes nowhere.
    {"IntoHeadC10", 20, {}, Outputs({"", "&1"}, Pipes, 10), 1, "", 0, 20, false, false, false},
    // 2>&1 | tee log, and Ctrl+C to the job: tee ends first, the update
    // between two frames, with Ctrl+C's status.
    {"IntoTeeCtrlCAtBlock7Of20", 20, {},
     Outputs(SignalAt(CmdBlock, Opening, 7, {test::CtrlC}), Tee), 130, "", 7, 6, true, false,
     false},
};
// clang-format on

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class CliStop : public testing::TestWithParam<StopCase> {};

// A signal ends an update between two frames; every way to stop after the
// first block frame says where and how to recover. Switching the cable off
// and on and running the update again leaves it holding the file.
TEST_P(CliStop, BetweenFramesWithTheWayBack) {
    const StopCase& c = GetParam();
    test::SimProcess sim(test::SimProcess::ScenarioArgs(c.cable));
    const Bytes rom = test::RomOf(c.blocks);
    const std::string file = test::WriteBytes(sim.dir() + "/fw.bin", rom);
    std::vector<std::string> flash{test::SimProcess::CliBinary(), "--device", sim.link(), "flash",
                                   file};
    if (c.traced) flash.insert(flash.begin() + 1, "--trace");

    const test::RunOptions run = c.run; // its watch keeps state
    const auto r = test::Run(flash, {}, {}, run);

    EXPECT_EQ(r.exitCode, c.exitCode) << r.err << r.out;
    if (c.stdoutKept) {
        EXPECT_EQ(r.out, c.exitCode == 0 ? "Update completed successfully !\n" : "");
    }
    if (c.traceKept) {
        const std::string told =
            c.message + (c.stoppedAt > 0 ? WayBack(c.stoppedAt, c.blocks, file) : "");
        const auto at = r.err.rfind(told);
        ASSERT_NE(at, std::string::npos) << r.err;
        if (!c.noted.empty()) {
            EXPECT_NE(r.err.substr(0, at).find("  " + c.noted), std::string::npos) << r.err;
        }
        // Last, where stdout lost the outcome, the exit check says so.
        std::string rest = test::WithoutClosingTrace(r.err.substr(at + told.size()));
        // The port's close comes before the exit's check.
        if (const auto end = rest.find('\n');
            end != std::string::npos &&
            std::string_view(rest).substr(0, end).ends_with(std::string("  ") + PortClosedTrace))
            rest = rest.substr(end + 1);
        if (c.stdoutKept || c.accepted < c.blocks)
            EXPECT_EQ(rest, "");
        else
            EXPECT_EQ(rest.rfind("srsdiag-cli: cannot write standard output (", 0), 0u) << rest;
        // Every frame went whole: the cable got each one that was begun, and
        // each one's reply was read to its end.
        EXPECT_EQ(test::FramesTheCableGot(sim.log()), test::FramesSent(r.err, -1)) << sim.log();
        EXPECT_EQ(test::FramesReceived(r.err), test::FramesSent(r.err, -1)) << r.err;
    }
    EXPECT_EQ(test::ReadBytes(sim.firmwarePath()), test::AcceptedOf(rom, c.accepted));
    if (c.exitCode == 0) return;

    if (c.accepted < c.blocks) {
        // The way back.
        sim.switchOffAndOn();
        const auto again = test::Run(flash);
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(test::ReadBytes(sim.firmwarePath()), test::AcceptedOf(rom, c.blocks));
    } else {
        EXPECT_EQ(test::Run({test::SimProcess::CliBinary(), "--device", sim.link(), "id"}).exitCode,
                  0);
    }
    // A frame cut before shows in the cable's log once the next one came.
    EXPECT_EQ(sim.log().find("rx-partial"), std::string::npos) << sim.log();
}

INSTANTIATE_TEST_SUITE_P(Rows, CliStop, testing::ValuesIn(StopCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A 20-block update stopped by Ctrl+C at block 7 ends at once: the frame in
// flight and the closing of the port.
TEST(CliFlash, CtrlCAtBlock7Of20) {
    test::SimProcess sim;
    const Bytes rom = test::RomOf(20);
    const std::string file = test::WriteBytes(sim.dir() + "/fw.bin", rom);

    const auto r =
        test::Run({test::SimProcess::CliBinary(), "--trace", "--device", sim.link(), "flash", file},
                  {}, {}, SignalAt(CmdBlock, Opening, 7, {SIGINT}));

    EXPECT_EQ(r.exitCode, 130);
    EXPECT_NE(r.err.find("Update interrupted !\n" + WayBack(7, 20, file)), std::string::npos)
        << r.err;
    EXPECT_EQ(test::ReadBytes(sim.firmwarePath()), test::AcceptedOf(rom, 6));
    EXPECT_LT(r.secondsAfterSignal, 1.0);
    RecordProperty("seconds_after_signal", std::to_string(r.secondsAfterSignal));
}

// A second Ctrl+C does not wait for the frame in flight.
TEST(CliFlash, ASecondCtrlCEndsItAtOnce) {
    // Each reply takes about a second to come, byte by byte.
    test::SimProcess sim({"-e", "byte-gap 90"});
    const std::string file = test::WriteBytes(sim.dir() + "/fw.bin", test::RomOf(1));

    const auto r =
        test::Run({test::SimProcess::CliBinary(), "--trace", "--device", sim.link(), "flash", file},
                  {}, {}, SignalAt(CmdWakeUp, -1, 1, {SIGINT, SIGINT}));

    EXPECT_EQ(r.exitCode, 130);
    EXPECT_EQ(test::FramesReceived(r.err), 0u) << r.err; // it left inside the wake-up's reply
    EXPECT_EQ(r.err.find("Update interrupted"), std::string::npos) << r.err;
}

TEST(CliFlash, RefusesAFifoAtOnce) {
    test::TempDir dir;
    // Released after 10 s if the program waits on it after all.
    const test::Fifo fifo(dir.path() + "/fw.bin", std::chrono::seconds(10));

    const auto r = test::Run(
        {test::SimProcess::CliBinary(), "--device", dir.path() + "/no-port", "flash", fifo.path()});

    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Can`t read file !\nIt is a pipe (FIFO), not a file.\nFile: " + fifo.path() + "\n");
    // It takes milliseconds; the bound leaves room for a loaded machine.
    EXPECT_LT(r.seconds, 5.0);
}

} // namespace
} // namespace srs
