// SPDX-License-Identifier: GPL-3.0-or-later
// The serial line on POSIX alone: the exclusive hold against other programs,
// the termios settings of the standard set-up and of the close, the speed
// routine's limits, a hang-up, and the identity read against cables that
// misbehave. The contract both platforms share is
// in serial_contract_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cerrno>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "cable/identity.h"
#include "cable/port.h"
#include "controller/state.h"
#include "support/protocol_timing.h"
#include "support/recording_io.h"
#include "support/sim_process.h"

// A pseudo-terminal runs without parity whatever it is asked (Linux clears
// PARENB on it), where a serial port keeps what it is asked. link_tests is
// linked with tcgetattr and tcsetattr wrapped, so that a test can have the
// terminal on one descriptor keep its settings as a serial port would.
namespace {
int keeper = -1;              // the descriptor that keeps what it is asked
std::optional<termios> asked; // and what it was last asked
} // namespace

extern "C" int __real_tcsetattr(int fd, int action, const termios* t);
extern "C" int __real_tcgetattr(int fd, termios* t);

extern "C" int __wrap_tcsetattr(int fd, int action, const termios* t) {
    const int r = __real_tcsetattr(fd, action, t);
    if (r == 0 && fd == keeper) asked = *t;
    return r;
}

extern "C" int __wrap_tcgetattr(int fd, termios* t) {
    const int r = __real_tcgetattr(fd, t);
    if (r == 0 && fd == keeper && asked) *t = *asked;
    return r;
}

namespace srs {
namespace {

using Clock = std::chrono::steady_clock;
using test::SimProcess;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A pseudo-terminal has no low-latency flag: the request is refused, as a
// driver without it would, and the port works all the same.
TEST(PosixLine, APseudoTerminalRefusesLowLatency) {
    SimProcess sim;
    rs232::OpenResult opened = rs232::OpenComDevice(sim.link());
    ASSERT_TRUE(opened) << opened.error.reason;
    EXPECT_EQ(opened.port.lowLatency(), rs232::LowLatency::Refused);
    EXPECT_FALSE(opened.port.latencyMs());
    rs232::CloseComPort(opened.port);
    EXPECT_FALSE(opened.port.IsOpen());
}

// Another open is refused, and so is another program: flock keeps out even
// one run by root, which TIOCEXCL alone lets through. (Wine lets a second
// open of a port through, so Windows is not tested for this.)
TEST(PosixLine, OpenIsExclusive) {
    SimProcess sim;
    rs232::OpenResult first = rs232::OpenComDevice(sim.link());
    ASSERT_TRUE(first) << first.error.reason;
    const rs232::OpenResult second = rs232::OpenComDevice(sim.link());
    EXPECT_FALSE(second);
    EXPECT_EQ(second.error.code, EBUSY);
    EXPECT_EQ(second.error.kind, rs232::OpenFailure::Busy);
    EXPECT_EQ(second.error.path, sim.link());

    const pid_t pid = fork();
    if (pid == 0) _exit(rs232::OpenComDevice(sim.link()) ? 1 : 0);
    int st = 0;
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);

    rs232::CloseComPort(first.port);
    rs232::OpenResult again = rs232::OpenComDevice(sim.link());
    EXPECT_TRUE(again) << again.error.reason;

    // A port let go of without a close is closed all the same.
    again = rs232::OpenResult{};
    EXPECT_TRUE(rs232::OpenComDevice(sim.link()));
}

// Sets a terminal's settings from outside, as another program left them.
void SetLine(int fd, speed_t speed, tcflag_t cflag, tcflag_t iflag, tcflag_t oflag,
             tcflag_t lflag) {
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    t.c_cflag = cflag | CREAD;
    t.c_iflag = iflag;
    t.c_oflag = oflag;
    t.c_lflag = lflag;
    cfsetspeed(&t, speed); // its bits live in c_cflag
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
}

testing::AssertionResult SameSettings(const termios& a, const termios& b) {
    if (cfgetispeed(&a) != cfgetispeed(&b) || cfgetospeed(&a) != cfgetospeed(&b))
        return testing::AssertionFailure() << "speeds differ";
    if (a.c_cflag != b.c_cflag) return testing::AssertionFailure() << "c_cflag differs";
    if (a.c_iflag != b.c_iflag) return testing::AssertionFailure() << "c_iflag differs";
    if (a.c_oflag != b.c_oflag) return testing::AssertionFailure() << "c_oflag differs";
    if (a.c_lflag != b.c_lflag) return testing::AssertionFailure() << "c_lflag differs";
    for (std::size_t i = 0; i < NCCS; ++i)
        if (a.c_cc[i] != b.c_cc[i]) return testing::AssertionFailure() << "c_cc[" << i << "]";
    return testing::AssertionSuccess();
}

// A pseudo-terminal: the far end, and the port end with its name.
struct Pty {
    Pty() { EXPECT_EQ(openpty(&far, &near, name, nullptr, nullptr), 0); }
    ~Pty() {
        close(near);
        close(far);
    }
    int far = -1, near = -1;
    char name[128] = {};
};

// Whatever the line was left at, the standard set-up makes it raw 9600 8N1
// without flow control.
TEST(PosixLine, StandardSetUpOverridesEarlierLineSettings) {
    Pty pty;
    SetLine(pty.near, B1200, CS7 | PARENB | CSTOPB | CRTSCTS, ICRNL | IXON | ISTRIP | INPCK,
            OPOST | ONLCR, ICANON | ECHO | ISIG);

    rs232::OpenResult opened = OpenStandardPort(pty.name);
    ASSERT_TRUE(opened) << opened.error.reason;
    termios t{};
    ASSERT_EQ(tcgetattr(opened.port.handle(), &t), 0);
    rs232::CloseComPort(opened.port);
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | INPCK), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
}

// A terminal named as the port (--device /dev/tty) is left as it was found,
// whether the port is closed or only let go of.
TEST(PosixLine, CloseGivesBackTheSettingsItFound) {
    const struct {
        const char* name;
        speed_t speed;
        tcflag_t cflag, iflag, oflag, lflag;
    } cases[] = {
        {"a shell's terminal", B38400, CS8, ICRNL | IXON | IUTF8, OPOST | ONLCR,
         ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN},
        {"7 bits, even parity, two stop bits, RTS/CTS", B1200, CS7 | PARENB | CSTOPB | CRTSCTS,
         INPCK | ISTRIP, 0, 0},
        {"what the set-up makes it", B9600, CS8 | CLOCAL, 0, 0, 0},
    };
    for (const auto& c : cases) {
        for (const bool explicitClose : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (explicitClose ? ", closed" : ", let go of"));
            Pty pty;
            SetLine(pty.near, c.speed, c.cflag, c.iflag, c.oflag, c.lflag);
            termios before{};
            ASSERT_EQ(tcgetattr(pty.near, &before), 0);
            {
                rs232::OpenResult opened = OpenStandardPort(pty.name);
                ASSERT_TRUE(opened) << opened.error.reason;
                EXPECT_TRUE(rs232::WriteComByte(opened.port.handle(), 0x55));
                if (explicitClose) rs232::CloseComPort(opened.port);
            }
            termios after{};
            ASSERT_EQ(tcgetattr(pty.near, &after), 0);
            EXPECT_TRUE(SameSettings(before, after));
        }
    }
}

// While it lives, the terminal on fd keeps its settings as a serial port does.
class LikeASerialPort {
public:
    explicit LikeASerialPort(int fd) { keeper = fd; }
    ~LikeASerialPort() {
        keeper = -1;
        asked.reset();
    }
    LikeASerialPort(const LikeASerialPort&) = delete;
    LikeASerialPort& operator=(const LikeASerialPort&) = delete;
};

// The speed routine keeps the parity that was set before it, as the
// standard set-up sets parity first.
TEST(PosixLine, SpeedKeepsTheParity) {
    const struct {
        std::uint8_t code;
        tcflag_t bits; // of PARENB, PARODD and CMSPAR
    } cases[] = {
        {0, 0},
        {1, PARENB | PARODD},
        {2, PARENB},
        {3, PARENB | PARODD | CMSPAR},
        {4, PARENB | CMSPAR},
    };
    constexpr tcflag_t ParityBits = PARENB | PARODD | CMSPAR;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        Pty pty;
        const LikeASerialPort port(pty.near);
        SetLine(pty.near, B1200, CS7 | CSTOPB, 0, 0, 0);
        ASSERT_TRUE(rs232::SetComParity(pty.near, c.code));
        ASSERT_TRUE(rs232::SetComSpeed(pty.near, 9600));
        termios t{};
        ASSERT_EQ(tcgetattr(pty.near, &t), 0);
        EXPECT_EQ(t.c_cflag & ParityBits, c.bits);
        EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    }
}

// A rate the line has no setting for is refused, and the line stays at the
// speed it had; it never quietly becomes another rate.
TEST(PosixLine, SpeedsTheLineCannotDoAreRefused) {
    const struct {
        std::uint16_t baud;
        bool taken;
        speed_t speed; // the line's speed afterwards
    } cases[] = {
        {1200, true, B1200},    {9600, true, B9600},   {57600, true, B57600},  {0, false, B38400},
        {14400, false, B38400}, {9601, false, B38400}, {65535, false, B38400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        Pty pty;
        SetLine(pty.near, B38400, CS8 | PARENB, ICRNL, OPOST, ICANON);
        termios before{};
        ASSERT_EQ(tcgetattr(pty.near, &before), 0);
        EXPECT_EQ(rs232::SetComSpeed(pty.near, c.baud), c.taken);
        termios t{};
        ASSERT_EQ(tcgetattr(pty.near, &t), 0);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        if (!c.taken) {
            EXPECT_TRUE(SameSettings(before, t));
        }
    }
}

TEST(PosixLine, UnpluggedCableFailsAtOnce) {
    SimProcess sim({"-e", "inject reply 2 unplug", "-e", "replug -1"});
    test::RecordingIO io;
    MainState s;
    s.Port = sim.port();
    const auto t0 = Clock::now();
    const Outcome outcome = ReadUnitId(s.Port, io).outcome;
    const double took = MsSince(t0);
    EXPECT_EQ(outcome, Outcome::NoAnswer);
    ASSERT_EQ(io.messages.size(), 1u);
    EXPECT_EQ(io.messages[0].text, "No communication. Turn power OFF/ON !");
    // Waiting out the identity reply's time-out would take at least this.
    EXPECT_LT(took, 1000 * (test::timing::Identity + test::timing::PreambleWait));
}

#ifdef __SANITIZE_ADDRESS__
constexpr bool SanitizerBuild = true;
#else
constexpr bool SanitizerBuild = false;
#endif

// The identity road: what the cable answers, and what the user sees.
struct IdCase {
    const char* name;
    std::vector<std::string> sim;
    std::string unitId;  // "(unchanged)" when nothing was shown
    std::string message; // empty when none
};

TEST(PosixLine, IdentityRead) {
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
        // A frame that comes back as it was sent is no answer.
        {"a line that only echoes", {"-e", "echo only"}, "(unchanged)", noComm},
        {"an answer behind the echo", {"--id", "BEHIND", "-e", "echo"}, "BEHIND", ""},
        // A cable that answers twice: the wake-up's second reply is no
        // identity, whenever it comes before the query is out.
        {"answered twice", {"--id", "TWICE", "-e", "twice"}, "TWICE", ""},
        {"answered twice, a byte gap apart", {"--id", "TWICE", "-e", "twice gap"}, "TWICE", ""},
        {"answered twice, the copy late", {"--id", "TWICE", "-e", "twice late"}, "TWICE", ""},
        {"answered twice, behind the echo",
         {"--id", "TWICE", "-e", "twice", "-e", "echo"},
         "TWICE",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The link tells an echo by a byte that came back before the frame's
        // last one went out, as a cable's electrical echo does. A sim built
        // with the sanitizers echoes too late for that; the plain build
        // checks this row.
        if (SanitizerBuild && std::string_view(c.name).ends_with("behind the echo")) continue;
        SimProcess sim(c.sim);
        test::RecordingIO io;
        MainState s;
        s.Port = sim.port();
        const IdentityRead r = ReadUnitId(s.Port, io);
        EXPECT_EQ(io.unitId, c.unitId);
        // What was shown is what is handed back.
        if (c.message.empty()) {
            EXPECT_EQ(r.outcome, Outcome::Done);
            EXPECT_EQ(r.unitId, c.unitId);
            EXPECT_TRUE(io.messages.empty());
        } else {
            EXPECT_EQ(r.outcome, Outcome::NoAnswer);
            EXPECT_EQ(r.unitId, "");
            ASSERT_EQ(io.messages.size(), 1u);
            EXPECT_EQ(io.messages[0].text, c.message);
            EXPECT_EQ(io.messages[0].title, "Error");
        }
        // The port is free again afterwards.
        EXPECT_TRUE(rs232::OpenComDevice(sim.link()));
    }
}

} // namespace
} // namespace srs
