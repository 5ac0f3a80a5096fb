// The serial line and the identity read over a real pseudo-terminal, with
// srsdiag-sim at the other end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

#include "app/state.h"
#include "cable/identity.h"
#include "cable/link.h"
#include "cable/port.h"
#include "support/recording_io.h"
#include "support/sim_process.h"
#include "support/timed_line.h"

namespace srs {
namespace {

using Clock = std::chrono::steady_clock;
using test::SimProcess;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

using test::TimedLine;

// The frames the sim received, as hex, in order.
std::vector<std::string> ReceivedFrames(const std::string& log) {
    std::vector<std::string> frames;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("rx ", 0) != 0) continue;
        const std::size_t from = 6, to = line.find(" gaps");
        frames.push_back(line.substr(from, to - from));
    }
    return frames;
}

class SerialLine : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("SRSDIAG_COM1"); }
};

TEST_F(SerialLine, FramesArriveByteExactAndPaced) {
    SimProcess sim({"--id", "OPEL 1.0"});
    sim.useAsCom1();
    const rs232::Handle h = OpenStandardPort(Com1Port().device);
    ASSERT_NE(h, rs232::InvalidHandle);
    TimedLine line(h);
    test::RecordingIO io;
    CableLink link(line, io);
    UnitIdExchange(link);
    rs232::CloseComPort(h);

    EXPECT_EQ(io.unitId, "OPEL 1.0");
    const std::vector<std::string> expected{"2F 5A 47 D1 E4 7E 10 AA 0A 10 C7",
                                            "2F 5A 47 D1 E4 7E 10 10 0A 10 2D"};
    EXPECT_EQ(ReceivedFrames(sim.log()), expected);
    ASSERT_EQ(line.writes.size(), 22u);
    for (std::size_t i = 1; i < line.writes.size(); ++i) {
        if (i == 11) continue; // between the two frames: the wake-up's pauses and reply
        const double gap =
            std::chrono::duration<double, std::milli>(line.writes[i] - line.writes[i - 1]).count();
        EXPECT_GE(gap, 3.0) << "byte " << i;
    }
}

TEST_F(SerialLine, PurgeDropsWhatCameBeforeIt) {
    SimProcess sim({"--id", "X"});
    sim.useAsCom1();
    const rs232::Handle h = OpenStandardPort(Com1Port().device);
    ASSERT_NE(h, rs232::InvalidHandle);
    ComLine line(h);
    test::RecordingIO io;
    CableLink link(line, io);

    link.SendDataFrame(CmdUnitId, {0x10});
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the reply is in by now
    rs232::PurgeComPort(h);
    rs232::ReadComByte(h, 100);
    EXPECT_EQ(rs232::ComError, 1);

    link.SendDataFrame(CmdUnitId, {0x10});
    EXPECT_EQ(link.GetDataFrame().status, RxStatus::Good);
    rs232::CloseComPort(h);
}

TEST_F(SerialLine, TimedReadOutcomes) {
    SimProcess sim({"--id", "AB"});
    sim.useAsCom1();
    const rs232::Handle h = OpenStandardPort(Com1Port().device);
    ASSERT_NE(h, rs232::InvalidHandle);

    // Nothing comes: about the time-out, and the flag set.
    auto t0 = Clock::now();
    rs232::ReadComByte(h, 100);
    const double silent = MsSince(t0);
    EXPECT_EQ(rs232::ComError, 1);
    EXPECT_GE(silent, 100.0);
    EXPECT_LT(silent, 1000.0);

    // A byte already waiting comes at once, and clears a write's failure flag.
    ComLine line(h);
    test::RecordingIO io;
    CableLink link(line, io);
    link.SendDataFrame(CmdUnitId, {0x10});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    rs232::ComError = 1;
    t0 = Clock::now();
    EXPECT_EQ(rs232::ReadComByte(h, 100), 0x2F);
    EXPECT_EQ(rs232::ComError, 0);
    EXPECT_LT(MsSince(t0), 50.0);
    rs232::CloseComPort(h);
}

TEST_F(SerialLine, OpenIsExclusive) {
    SimProcess sim;
    sim.useAsCom1();
    const rs232::Handle first = rs232::OpenComPort(1);
    ASSERT_NE(first, rs232::InvalidHandle);
    EXPECT_EQ(rs232::OpenComPort(1), rs232::InvalidHandle);
    EXPECT_EQ(rs232::LastOpenError(), EBUSY);

    // Another program is refused too.
    const pid_t pid = fork();
    if (pid == 0) _exit(rs232::OpenComPort(1) == rs232::InvalidHandle ? 0 : 1);
    int st = 0;
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);

    rs232::CloseComPort(first);
    const rs232::Handle again = rs232::OpenComPort(1);
    EXPECT_NE(again, rs232::InvalidHandle);
    rs232::CloseComPort(again);
}

TEST_F(SerialLine, PortNumbersOutsideOneToFourFailLikeAMissingPort) {
    for (const int n : {0, 5, -1}) {
        EXPECT_EQ(rs232::OpenComPort(n), rs232::InvalidHandle) << n;
        EXPECT_EQ(rs232::LastOpenError(), ENOENT) << n;
    }
    setenv("SRSDIAG_COM3", "/dev/null-not-here", 1);
    EXPECT_EQ(rs232::ComDevicePath(3), "/dev/null-not-here");
    unsetenv("SRSDIAG_COM3");
    EXPECT_EQ(rs232::ComDevicePath(3), "/dev/ttyS2");
}

TEST_F(SerialLine, UnpluggedCableFailsAtOnce) {
    SimProcess sim({"-e", "inject reply 2 unplug", "-e", "replug -1"});
    sim.useAsCom1();
    test::RecordingIO io;
    MainState s;
    const auto t0 = Clock::now();
    ReadUnitId(s.Port, s.ComHandle, io);
    const double took = MsSince(t0);
    ASSERT_EQ(io.messages.size(), 1u);
    EXPECT_EQ(io.messages[0].text, "No communication. Turn power OFF/ON !");
    // Sending two frames takes about 70 ms; waiting out the time-out would add 300.
    EXPECT_LT(took, 300.0);
}

// The identity road: what the cable answers, and what the user sees.
struct IdCase {
    const char* name;
    std::vector<std::string> sim;
    std::string unitId;  // "(unchanged)" when nothing was shown
    std::string message; // empty when none
};

TEST_F(SerialLine, IdentityRead) {
    const std::string noComm = "No communication. Turn power OFF/ON !";
    const IdCase cases[] = {
        {"plain text", {"--id", "GM-SRS V2.1"}, "GM-SRS V2.1", ""},
        {"no data", {"-e", "id"}, "", ""},
        {"21 bytes, the most a reply holds",
         {"--id", "ABCDEFGHIJKLMNOPQRSTU"},
         "ABCDEFGHIJKLMNOPQRSTU",
         ""},
        {"22 bytes is too long", {"--id", "ABCDEFGHIJKLMNOPQRSTUV"}, "(unchanged)", noComm},
        {"control bytes and NUL shown safely",
         {"-e", "id-hex 41 00 1B 5B 32 4A E9"},
         "A\xEF\xBF\xBD\xEF\xBF\xBD[2J\xC3\xA9",
         ""},
        {"wake-up unanswered, query answered",
         {"--id", "OK", "-e", "inject reply 1 silent"},
         "OK",
         ""},
        {"bad checksum", {"-e", "inject reply 2 badsum"}, "(unchanged)", noComm},
        {"silent cable",
         {"-e", "inject reply 1 silent", "-e", "inject reply 2 silent"},
         "(unchanged)",
         noComm},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim(c.sim);
        sim.useAsCom1();
        test::RecordingIO io;
        MainState s;
        ReadUnitId(s.Port, s.ComHandle, io);
        EXPECT_EQ(io.unitId, c.unitId);
        if (c.message.empty()) {
            EXPECT_TRUE(io.messages.empty());
        } else {
            ASSERT_EQ(io.messages.size(), 1u);
            EXPECT_EQ(io.messages[0].text, c.message);
            EXPECT_EQ(io.messages[0].title, "Error");
        }
        // The port is free again afterwards.
        const rs232::Handle h = rs232::OpenComPort(1);
        EXPECT_NE(h, rs232::InvalidHandle);
        rs232::CloseComPort(h);
    }
}

TEST_F(SerialLine, MissingDeviceSendsNothing) {
    setenv("SRSDIAG_COM1", "/nonexistent/ttyX", 1);
    test::RecordingIO io;
    MainState s;
    ReadUnitId(s.Port, s.ComHandle, io);
    ASSERT_EQ(io.messages.size(), 1u);
    EXPECT_EQ(io.messages[0].text, "Can`t open COM1 port !");
    EXPECT_EQ(io.messages[0].title, "Error");
    EXPECT_NE(io.messages[0].detail.find("/nonexistent/ttyX"), std::string::npos);
    EXPECT_TRUE(io.trace.empty());
}

TEST_F(SerialLine, TwoReadsInARowShowTheSameText) {
    SimProcess sim({"--id", "SAME"});
    sim.useAsCom1();
    for (int i = 0; i < 2; ++i) {
        test::RecordingIO io;
        MainState s;
        ReadUnitId(s.Port, s.ComHandle, io);
        EXPECT_EQ(io.unitId, "SAME");
    }
}

} // namespace
} // namespace srs
