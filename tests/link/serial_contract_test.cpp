// SPDX-License-Identifier: GPL-3.0-or-later
// The serial line's contract, the same over POSIX termios and over the Win32
// API: timed reads, a byte already waiting, the purge, the pacing of frames,
// the identity through the real line, the priming, and what opens fail on
// and port names lead to. Built into link_tests, where each test has a
// srsdiag-sim of its own on a pseudo-terminal, and into the Windows program
// serial_win32_tests.exe, which tools/wine-check runs under Wine with COM1
// mapped to a srsdiag-sim. What one platform alone does is tested in
// serial_posix_test.cpp and tests/windows/serial_win32_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cable/identity.h"
#include "cable/link.h"
#include "cable/port.h"
#include "controller/state.h"
#include "support/protocol_timing.h"
#include "support/recording_io.h"
#include "support/set_env.h"
#include "support/timed_line.h"

#ifndef _WIN32
#include <cerrno>
#include <sstream>

#include "support/sim_process.h"
#endif

namespace srs {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// What the cable on COM1 answers to the identity query.
const char* const CableId = "AB";

// A port that is not there, as SRSDIAG_COM1 names it and as it is opened; what
// the system gives as the reason; COM3's device when SRSDIAG_COM3 names none.
#ifdef _WIN32
const char* const MissingName = "COM9";
const char* const MissingDevice = "\\\\.\\COM9";
const char* const MissingReason = " (error 2)"; // after the system's text, in its language
const char* const Com3Default = "\\\\.\\COM3";
#else
const char* const MissingName = "/nonexistent/ttyX";
const char* const MissingDevice = "/nonexistent/ttyX";
const char* const MissingReason = "No such file or directory";
const char* const Com3Default = "/dev/ttyS2";
#endif

// Each test leaves the port variables as it found them: unset.
class SerialPorts : public ::testing::Test {
protected:
    void TearDown() override {
        test::UnsetEnv("SRSDIAG_COM1");
        test::UnsetEnv("SRSDIAG_COM3");
    }
};

// COM1 leads to a cable that answers CableId: on POSIX a srsdiag-sim of the
// test's own, under Wine the one that tools/wine-check mapped COM1 to.
class SerialLine : public SerialPorts {
protected:
    void SetUp() override {
#ifndef _WIN32
        sim_ = std::make_unique<test::SimProcess>(std::vector<std::string>{"--id", CableId});
        sim_->useAsCom1();
#endif
    }

#ifndef _WIN32
    std::unique_ptr<test::SimProcess> sim_;
#endif
};

TEST_F(SerialLine, TimedReadOutcomes) {
    const rs232::Handle h = OpenStandardPort(Com1Port().device);
    ASSERT_NE(h, rs232::InvalidHandle) << OpenFailureDetail();

    // Nothing comes: the whole time-out, and the flag set.
    for (const std::uint32_t t : {100u, 300u}) {
        const auto t0 = Clock::now();
        rs232::ReadComByte(h, t);
        const double silent = MsSince(t0);
        std::printf("measured: silent read of %u ms took %.2f ms\n", t, silent);
        EXPECT_EQ(rs232::ComError, 1) << t;
        EXPECT_GE(silent, t) << t;
        EXPECT_LT(silent, t + 1000.0) << t;
    }

    // A byte already waiting comes at once, and clears a write's failure
    // flag. The reply came in one piece: once its first byte is read, the
    // second is waiting.
    ComLine line(h);
    test::RecordingIO io;
    CableLink link(line, io);
    link.SendDataFrame(CmdUnitId, {0x10});
    ASSERT_EQ(rs232::ReadComByte(h, 1000), FrameHeader[0]);
    rs232::ComError = 1;
    const auto t0 = Clock::now();
    EXPECT_EQ(rs232::ReadComByte(h, 1000), FrameHeader[1]);
    const double waiting = MsSince(t0);
    std::printf("measured: read of a waiting byte took %.2f ms\n", waiting);
    EXPECT_EQ(rs232::ComError, 0);
    EXPECT_LT(waiting, 500.0); // not the time-out
    rs232::CloseComPort(h);
}

TEST_F(SerialLine, PurgeDropsWhatCameBeforeIt) {
    const rs232::Handle h = OpenStandardPort(Com1Port().device);
    ASSERT_NE(h, rs232::InvalidHandle) << OpenFailureDetail();
    ComLine line(h);
    test::RecordingIO io;
    CableLink link(line, io);

    // The reply's first byte says it has come, the rest with it.
    link.SendDataFrame(CmdUnitId, {0x10});
    ASSERT_EQ(rs232::ReadComByte(h, 1000), FrameHeader[0]);
    EXPECT_TRUE(rs232::PurgeComPort(h));
    rs232::ReadComByte(h, 100);
    EXPECT_EQ(rs232::ComError, 1) << "the rest of the reply outlived the purge";

    link.SendDataFrame(CmdUnitId, {0x10});
    EXPECT_EQ(link.GetDataFrame().status, RxStatus::Good);
    rs232::CloseComPort(h);
}

#ifndef _WIN32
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
#endif

TEST_F(SerialLine, FramesArePacedAndTheIdentityComesBack) {
    const rs232::Handle h = OpenStandardPort(Com1Port().device);
    ASSERT_NE(h, rs232::InvalidHandle) << OpenFailureDetail();
    test::TimedLine line(h);
    test::RecordingIO io;
    CableLink link(line, io);
    UnitIdExchange(link);
    rs232::CloseComPort(h);

    EXPECT_EQ(io.unitId, CableId);
    // Two frames of 11 bytes, each byte but a frame's last followed by the
    // pause, timed where the bytes are handed over.
    ASSERT_EQ(line.writes.size(), 22u);
    double least = 1e9, most = 0;
    for (std::size_t i = 1; i < line.writes.size(); ++i) {
        if (i == 11) continue; // between the two frames: the wake-up's pauses and reply
        const double gap =
            std::chrono::duration<double, std::milli>(line.writes[i] - line.writes[i - 1]).count();
        EXPECT_GE(gap, test::timing::BytePauseMs) << "byte " << i;
        least = std::min(least, gap);
        most = std::max(most, gap);
    }
    std::printf("measured: pauses between written bytes %.2f .. %.2f ms\n", least, most);
#ifndef _WIN32
    // Byte for byte at the cable's end.
    const std::vector<std::string> expected{"2F 5A 47 D1 E4 7E 10 AA 0A 10 C7",
                                            "2F 5A 47 D1 E4 7E 10 10 0A 10 2D"};
    EXPECT_EQ(ReceivedFrames(sim_->log()), expected);
#endif
}

// Each read opens the port and gives it back.
TEST_F(SerialLine, TwoReadsInARowShowTheSameText) {
    for (int i = 0; i < 2; ++i) {
        test::RecordingIO io;
        MainState s;
        ReadUnitId(s.Port, s.ComHandle, io);
        EXPECT_TRUE(io.messages.empty()) << i;
        EXPECT_EQ(io.unitId, CableId) << i;
    }
}

TEST_F(SerialLine, PrimingWaitsAndLeavesThePortFree) {
    const auto t0 = Clock::now();
    rs232::PrimeComPort(rs232::ComDevicePath(1));
    EXPECT_GE(MsSince(t0), 10.0);
    const rs232::Handle h = rs232::OpenComPort(1);
    EXPECT_NE(h, rs232::InvalidHandle) << OpenFailureDetail();
    rs232::CloseComPort(h);

    // With COM1 missing it returns without a word.
    test::SetEnv("SRSDIAG_COM1", MissingName);
    rs232::PrimeComPort(rs232::ComDevicePath(1));
}

TEST_F(SerialPorts, MissingPortsAndNumbersOutsideOneToFour) {
    test::SetEnv("SRSDIAG_COM1", MissingName);
    rs232::ComError = 0;
    EXPECT_EQ(rs232::OpenComPort(1), rs232::InvalidHandle);
    EXPECT_EQ(rs232::LastOpenPath(), MissingDevice);
    EXPECT_EQ(rs232::LastOpenFailure(), rs232::OpenFailure::Missing);
    for (const int n : {0, 5, -1}) {
        EXPECT_EQ(rs232::OpenComPort(n), rs232::InvalidHandle) << n;
        EXPECT_EQ(rs232::LastOpenPath(), "") << n;
        EXPECT_EQ(rs232::LastOpenFailure(), rs232::OpenFailure::Missing) << n;
#ifndef _WIN32
        EXPECT_EQ(rs232::LastOpenError(), ENOENT) << n;
#endif
    }
    EXPECT_EQ(rs232::ComError, 0) << "an open leaves the flag alone";
}

TEST_F(SerialPorts, WhatSrsdiagComNamesLeadTo) {
    const struct {
        int port;
        const char* value; // of SRSDIAG_COMn; nullptr: unset
        const char* device;
    } cases[] = {
        {3, nullptr, Com3Default},
        {3, "", Com3Default},
#ifdef _WIN32
        {1, nullptr, "\\\\.\\COM1"},
        {3, "COM7", "\\\\.\\COM7"},
        {3, "com12", "\\\\.\\COM12"},
        {3, "\\\\.\\COM7", "\\\\.\\COM7"},
        {3, "\\\\.\\CNCA0", "\\\\.\\CNCA0"},
        // Not a port name: used as it is, and the open tells.
        {3, "COM", "COM"},
        {3, "COM1X", "COM1X"},
#else
        {1, nullptr, "/dev/ttyS0"}, {3, "/dev/ttyUSB1", "/dev/ttyUSB1"},
        {3, "COM7", "COM7"}, // no Windows names here
#endif
    };
    for (const auto& c : cases) {
        const std::string name = "SRSDIAG_COM" + std::to_string(c.port);
        if (c.value == nullptr)
            test::UnsetEnv(name);
        else
            test::SetEnv(name, c.value);
        EXPECT_EQ(rs232::ComDevicePath(c.port), c.device)
            << name << "=" << (c.value != nullptr ? c.value : "(unset)");
    }
}

TEST_F(SerialPorts, IdentityReadOfAMissingPortSendsNothing) {
    test::SetEnv("SRSDIAG_COM1", MissingName);
    test::RecordingIO io;
    MainState s;
    ReadUnitId(s.Port, s.ComHandle, io);
    ASSERT_EQ(io.messages.size(), 1u);
    EXPECT_EQ(io.messages[0].text, "Can`t open COM1 port !");
    EXPECT_EQ(io.messages[0].title, "Error");
    const std::string& d = io.messages[0].detail;
    EXPECT_EQ(d.rfind(std::string("Device: ") + MissingDevice + "\nReason: ", 0), 0u) << d;
    EXPECT_NE(d.find(std::string(MissingReason) + "\n"), std::string::npos) << d;
    EXPECT_NE(d.find("\nChoose the cable's port with a right click on the window: Cable port."),
              std::string::npos)
        << d;
    EXPECT_EQ(d.find("SRSDIAG_COM1"), std::string::npos) << "no variable to set: " << d;
    EXPECT_EQ(io.unitId, "(unchanged)");
    EXPECT_TRUE(io.trace.empty());
}

} // namespace
} // namespace srs
