// SPDX-License-Identifier: GPL-3.0-or-later
// The serial line on POSIX alone: the exclusive hold against other programs,
// the termios settings of the standard set-up, a hang-up, and the identity
// read against cables that misbehave. The contract both platforms share is
// in serial_contract_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <cerrno>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "controller/state.h"
#include "cable/identity.h"
#include "cable/port.h"
#include "support/protocol_timing.h"
#include "support/recording_io.h"
#include "support/set_env.h"
#include "support/sim_process.h"

namespace srs {
namespace {

using Clock = std::chrono::steady_clock;
using test::SimProcess;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

class PosixLine : public ::testing::Test {
protected:
    void TearDown() override { test::UnsetEnv("SRSDIAG_COM1"); }
};

// Another open is refused, and so is another program: flock keeps out even
// one run by root, which TIOCEXCL alone lets through. (Wine lets a second
// open of a port through, so Windows is not tested for this.)
TEST_F(PosixLine, OpenIsExclusive) {
    SimProcess sim;
    sim.useAsCom1();
    const rs232::Handle first = rs232::OpenComPort(1);
    ASSERT_NE(first, rs232::InvalidHandle);
    EXPECT_EQ(rs232::OpenComPort(1), rs232::InvalidHandle);
    EXPECT_EQ(rs232::LastOpenError(), EBUSY);
    EXPECT_EQ(rs232::LastOpenFailure(), rs232::OpenFailure::Busy);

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

// Whatever the line was left at, the standard set-up makes it raw 9600 8N1
// without flow control.
TEST_F(PosixLine, StandardSetUpOverridesEarlierLineSettings) {
    SimProcess sim;
    rs232::Handle h = rs232::OpenComDevice(sim.link());
    ASSERT_NE(h, rs232::InvalidHandle);
    termios odd{};
    ASSERT_EQ(tcgetattr(h, &odd), 0);
    cfsetspeed(&odd, B1200);
    odd.c_cflag = (odd.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB | CSTOPB | CRTSCTS;
    odd.c_iflag |= ICRNL | IXON | ISTRIP | INPCK;
    odd.c_oflag |= OPOST | ONLCR;
    odd.c_lflag |= ICANON | ECHO | ISIG;
    ASSERT_EQ(tcsetattr(h, TCSANOW, &odd), 0);
    rs232::CloseComPort(h);

    h = OpenStandardPort(sim.link());
    ASSERT_NE(h, rs232::InvalidHandle);
    termios t{};
    ASSERT_EQ(tcgetattr(h, &t), 0);
    rs232::CloseComPort(h);
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | INPCK), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
}

TEST_F(PosixLine, UnpluggedCableFailsAtOnce) {
    SimProcess sim({"-e", "inject reply 2 unplug", "-e", "replug -1"});
    sim.useAsCom1();
    test::RecordingIO io;
    MainState s;
    const auto t0 = Clock::now();
    ReadUnitId(s.Port, s.ComHandle, io);
    const double took = MsSince(t0);
    ASSERT_EQ(io.messages.size(), 1u);
    EXPECT_EQ(io.messages[0].text, "No communication. Turn power OFF/ON !");
    // Waiting out the identity reply's time-out would take at least this.
    EXPECT_LT(took, 1000 * (test::timing::Identity + test::timing::PreambleWait));
}

// The identity road: what the cable answers, and what the user sees.
struct IdCase {
    const char* name;
    std::vector<std::string> sim;
    std::string unitId;  // "(unchanged)" when nothing was shown
    std::string message; // empty when none
};

TEST_F(PosixLine, IdentityRead) {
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

} // namespace
} // namespace srs
