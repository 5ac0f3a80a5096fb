// SPDX-License-Identifier: GPL-3.0-or-later
// The serial line's contract, the same over POSIX termios and over the Win32
// API: timed reads, a byte already waiting and the count of what waits, the
// purge, the pacing of frames, the identity through the real line, the
// priming, and what opens fail on and port names lead to. Built into
// link_tests, where each test has a srsdiag-sim of its own on a
// pseudo-terminal, and into the Windows program serial_win32_tests.exe, which
// tools/wine-check runs under Wine with COM1 mapped to a srsdiag-sim. What
// one platform alone does is tested in serial_posix_test.cpp and
// tests/windows/serial_win32_test.cpp.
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

// A port that is not there, as a user names it and as it is opened; what the
// system gives as the reason.
#ifdef _WIN32
const char* const MissingName = "COM9";
const char* const MissingDevice = "\\\\.\\COM9";
const char* const MissingReason = " (error 2)"; // after the system's text, in its language
const char* const Com1Device = "\\\\.\\COM1";   // the first serial port
#else
const char* const MissingName = "/nonexistent/ttyX";
const char* const MissingDevice = "/nonexistent/ttyX";
const char* const MissingReason = "No such file or directory";
const char* const Com1Device = "/dev/ttyS0";
#endif

// port_ leads to a cable that answers CableId: on POSIX a srsdiag-sim of the
// test's own, under Wine COM1, which tools/wine-check mapped to one.
class SerialLine : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        port_ = Com1Port();
#else
        sim_ = std::make_unique<test::SimProcess>(std::vector<std::string>{"--id", CableId});
        port_ = sim_->port();
#endif
    }

#ifndef _WIN32
    std::unique_ptr<test::SimProcess> sim_;
#endif
    CablePort port_;
};

TEST_F(SerialLine, TimedReadOutcomes) {
    rs232::OpenResult opened = OpenStandardPort(port_.device);
    ASSERT_TRUE(opened) << OpenFailureDetail(opened.error);
    const rs232::Handle h = opened.port.handle();

    // Nothing comes: the whole time-out, and the read failed.
    for (const std::uint32_t t : {100u, 300u}) {
        const auto t0 = Clock::now();
        const rs232::ByteRead read = rs232::ReadComByte(h, t);
        const double silent = MsSince(t0);
        std::printf("measured: silent read of %u ms took %.2f ms\n", t, silent);
        EXPECT_TRUE(read.ComError) << t;
        EXPECT_GE(silent, t) << t;
        EXPECT_LT(silent, t + 1000.0) << t;
    }

    // A byte already waiting comes at once. The reply came in one piece: once
    // its first byte is read, the second is waiting.
    ComLine line(h);
    test::RecordingIO io;
    CableLink link(line, io);
    link.SendDataFrame(CmdUnitId, {0x10});
    const rs232::ByteRead first = rs232::ReadComByte(h, 1000);
    ASSERT_FALSE(first.ComError);
    ASSERT_EQ(first.byte, FrameHeader[0]);
    const auto t0 = Clock::now();
    const rs232::ByteRead second = rs232::ReadComByte(h, 1000);
    const double waiting = MsSince(t0);
    std::printf("measured: read of a waiting byte took %.2f ms\n", waiting);
    EXPECT_FALSE(second.ComError);
    EXPECT_EQ(second.byte, FrameHeader[1]);
    EXPECT_LT(waiting, 500.0); // not the time-out
    rs232::CloseComPort(opened.port);
    EXPECT_FALSE(opened.port.IsOpen());
}

// What waits is counted without being read, and a purge drops it.
TEST_F(SerialLine, PurgeDropsWhatCameBeforeIt) {
    rs232::OpenResult opened = OpenStandardPort(port_.device);
    ASSERT_TRUE(opened) << OpenFailureDetail(opened.error);
    const rs232::Handle h = opened.port.handle();
    ComLine line(h);
    test::RecordingIO io;
    CableLink link(line, io);
    // The count, or -1 when the line could not tell.
    const auto waiting = [](rs232::Handle port) {
        const rs232::InputWaiting w = rs232::ComInputWaiting(port);
        return w.ComError ? -1L : static_cast<long>(w.bytes);
    };
    EXPECT_EQ(waiting(h), 0);
    EXPECT_EQ(waiting(rs232::InvalidHandle), -1);

    // The reply's first byte says it has come, the rest with it: 12 bytes in
    // all (preamble, XOR, code, length, "AB", checksum).
    link.SendDataFrame(CmdUnitId, {0x10});
    ASSERT_EQ(rs232::ReadComByte(h, 1000).byte, FrameHeader[0]);
    EXPECT_EQ(waiting(h), 11);
    EXPECT_EQ(rs232::ReadComByte(h, 1000).byte, FrameHeader[1]); // counting took none
    EXPECT_TRUE(rs232::PurgeComPort(h));
    EXPECT_EQ(waiting(h), 0);
    EXPECT_TRUE(rs232::ReadComByte(h, 100).ComError) << "the rest of the reply outlived the purge";

    link.SendDataFrame(CmdUnitId, {0x10});
    EXPECT_EQ(link.GetDataFrame().status, RxStatus::Good);
    rs232::CloseComPort(opened.port);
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
    rs232::OpenResult opened = OpenStandardPort(port_.device);
    ASSERT_TRUE(opened) << OpenFailureDetail(opened.error);
    test::TimedLine line(opened.port.handle());
    test::RecordingIO io;
    CableLink link(line, io);
    UnitIdExchange(link);
    rs232::CloseComPort(opened.port);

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
        s.Port = port_;
        ReadUnitId(s.Port, io);
        EXPECT_TRUE(io.messages.empty()) << i;
        EXPECT_EQ(io.unitId, CableId) << i;
    }
}

TEST_F(SerialLine, PrimingWaitsAndLeavesThePortFree) {
    const auto t0 = Clock::now();
    rs232::PrimeComPort(port_.device);
    EXPECT_GE(MsSince(t0), 10.0);
    rs232::OpenResult opened = rs232::OpenComDevice(port_.device);
    EXPECT_TRUE(opened) << OpenFailureDetail(opened.error);
    rs232::CloseComPort(opened.port);

    // With the port missing it returns without a word.
    rs232::PrimeComPort(MissingName);
}

// A missing device, and the empty name, which stands for none.
TEST(SerialPorts, MissingPortsAndTheEmptyName) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {MissingName, MissingDevice},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const rs232::OpenResult opened = rs232::OpenComDevice(c.name);
        EXPECT_FALSE(opened);
        EXPECT_EQ(opened.port.handle(), rs232::InvalidHandle);
        EXPECT_EQ(opened.error.device, c.name);
        EXPECT_EQ(opened.error.path, c.path);
        EXPECT_EQ(opened.error.kind, rs232::OpenFailure::Missing);
        EXPECT_NE(opened.error.code, 0);
        EXPECT_FALSE(opened.error.reason.empty());
#ifndef _WIN32
        EXPECT_EQ(opened.error.code, ENOENT);
        EXPECT_EQ(opened.error.reason, MissingReason);
#endif
    }
}

// COMn is the n-th serial port on every system; other names are taken as
// they are, and a message shows both names where they differ.
TEST(SerialPorts, WhatPortNamesLeadTo) {
    const struct {
        std::string name;
        std::string path;
        std::string label;
    } cases[] = {
        {Com1Port().device, Com1Device, Com1Device},
#ifdef _WIN32
        {"COM7", "\\\\.\\COM7", "\\\\.\\COM7"},
        {"com12", "\\\\.\\COM12", "\\\\.\\COM12"},
        {"\\\\.\\COM7", "\\\\.\\COM7", "\\\\.\\COM7"},
        {"\\\\.\\CNCA0", "\\\\.\\CNCA0", "\\\\.\\CNCA0"},
        // Not a port name: used as it is, and the open tells.
        {"COM", "COM", "COM"},
        {"COM1X", "COM1X", "COM1X"},
#else
        {"COM1", "/dev/ttyS0", "COM1 (/dev/ttyS0)"},
        {"com3", "/dev/ttyS2", "com3 (/dev/ttyS2)"},
        {"COM10", "/dev/ttyS9", "COM10 (/dev/ttyS9)"},
        {"\\\\.\\COM7", "/dev/ttyS6", "\\\\.\\COM7 (/dev/ttyS6)"},
        {"/dev/ttyUSB1", "/dev/ttyUSB1", "/dev/ttyUSB1"},
        // Not a port name: used as it is, and the open tells.
        {"COM", "COM", "COM"},
        {"COM0", "COM0", "COM0"},
        {"COM1X", "COM1X", "COM1X"},
        {"/dev/COM1", "/dev/COM1", "/dev/COM1"},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rs232::DevicePathOf(c.name), c.path) << c.name;
        EXPECT_EQ(rs232::DeviceLabel(c.name), c.label) << c.name;
    }
}

TEST(SerialPorts, IdentityReadOfAMissingPortSendsNothing) {
    test::RecordingIO io;
    MainState s;
    s.Port = CablePort{MissingName, {}};
    const IdentityRead r = ReadUnitId(s.Port, io);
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
    // No port was had: the outcome says so, and the line did nothing.
    EXPECT_EQ(r.outcome, Outcome::PortRefused);
    EXPECT_TRUE(r.line.entries.empty());
}

} // namespace
} // namespace srs
