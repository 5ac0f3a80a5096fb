// The serial line over the Win32 API, with srsdiag-sim on COM1. tools/wine-check
// starts the sim and points COM1 of its Wine prefix at the sim's
// pseudo-terminal before it runs this program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/state.h"
#include "cable/identity.h"
#include "cable/link.h"
#include "cable/port.h"
#include "support/recording_io.h"
#include "support/set_env.h"
#include "support/timed_line.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace srs {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

HANDLE Native(rs232::Handle h) {
    return reinterpret_cast<HANDLE>(h);
}

DWORD FlagsOf(const DCB& dcb) {
    DWORD flags = 0;
    std::memcpy(&flags, reinterpret_cast<const unsigned char*>(&dcb) + 8, sizeof flags);
    return flags;
}

void SetFlags(DCB& dcb, DWORD flags) {
    std::memcpy(reinterpret_cast<unsigned char*>(&dcb) + 8, &flags, sizeof flags);
}

using test::TimedLine;

class Win32Line : public ::testing::Test {
protected:
    void TearDown() override {
        test::UnsetEnv("SRSDIAG_COM1");
        test::UnsetEnv("SRSDIAG_COM3");
    }
};

TEST_F(Win32Line, TimedReadOutcomes) {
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

    // A byte already waiting comes at once, and clears a write's failure flag.
    ComLine line(h);
    test::RecordingIO io;
    CableLink link(line, io);
    link.SendDataFrame(CmdUnitId, {0x10});
    Sleep(100); // the reply is in by now
    rs232::ComError = 1;
    const auto t0 = Clock::now();
    EXPECT_EQ(rs232::ReadComByte(h, 100), 0x2F);
    const double waiting = MsSince(t0);
    std::printf("measured: read of a waiting byte took %.2f ms\n", waiting);
    EXPECT_EQ(rs232::ComError, 0);
    EXPECT_LT(waiting, 50.0);
    rs232::CloseComPort(h);
}

TEST_F(Win32Line, CallsOnABadHandleFailAtOnce) {
    // A write only sets the flag; the next read clears it first and then
    // fails at once, because its time-outs cannot be set.
    rs232::ComError = 0;
    rs232::WriteComByte(rs232::InvalidHandle, 0x55);
    EXPECT_EQ(rs232::ComError, 1);
    rs232::WriteComByte(rs232::InvalidHandle, 0x55);
    EXPECT_EQ(rs232::ComError, 1);
    const auto t0 = Clock::now();
    rs232::ReadComByte(rs232::InvalidHandle, 300);
    EXPECT_EQ(rs232::ComError, 1);
    EXPECT_LT(MsSince(t0), 100.0);
}

TEST_F(Win32Line, PurgeDropsWhatCameBeforeIt) {
    const rs232::Handle h = OpenStandardPort(Com1Port().device);
    ASSERT_NE(h, rs232::InvalidHandle) << OpenFailureDetail();
    ComLine line(h);
    test::RecordingIO io;
    CableLink link(line, io);

    link.SendDataFrame(CmdUnitId, {0x10});
    Sleep(100);
    EXPECT_TRUE(rs232::PurgeComPort(h));
    rs232::ReadComByte(h, 100);
    EXPECT_EQ(rs232::ComError, 1);

    link.SendDataFrame(CmdUnitId, {0x10});
    EXPECT_EQ(link.GetDataFrame().status, RxStatus::Good);
    rs232::CloseComPort(h);
}

TEST_F(Win32Line, FramesArePacedAndTheIdentityComesBack) {
    const rs232::Handle h = OpenStandardPort(Com1Port().device);
    ASSERT_NE(h, rs232::InvalidHandle) << OpenFailureDetail();
    TimedLine line(h);
    test::RecordingIO io;
    CableLink link(line, io);
    UnitIdExchange(link);
    rs232::CloseComPort(h);

    EXPECT_EQ(io.unitId, "AB");
    ASSERT_EQ(line.writes.size(), 22u);
    double least = 1e9, most = 0;
    for (std::size_t i = 1; i < line.writes.size(); ++i) {
        if (i == 11) continue; // between the two frames: the wake-up's pauses and reply
        const double gap =
            std::chrono::duration<double, std::milli>(line.writes[i] - line.writes[i - 1]).count();
        EXPECT_GE(gap, 3.0) << "byte " << i;
        least = std::min(least, gap);
        most = std::max(most, gap);
    }
    std::printf("measured: pauses between written bytes %.2f .. %.2f ms\n", least, most);
}

TEST_F(Win32Line, StandardSetUpOverridesEarlierLineSettings) {
    rs232::Handle h = rs232::OpenComPort(1);
    ASSERT_NE(h, rs232::InvalidHandle) << OpenFailureDetail();
    DCB odd{};
    ASSERT_TRUE(GetCommState(Native(h), &odd));
    odd.BaudRate = 1200;
    odd.ByteSize = 7;
    odd.Parity = EVENPARITY;
    odd.StopBits = TWOSTOPBITS;
    SetFlags(odd, 0x03); // binary, with parity checking
    ASSERT_TRUE(SetCommState(Native(h), &odd));
    rs232::CloseComPort(h);

    h = OpenStandardPort(Com1Port().device);
    ASSERT_NE(h, rs232::InvalidHandle) << OpenFailureDetail();
    DCB dcb{};
    ASSERT_TRUE(GetCommState(Native(h), &dcb));
    rs232::CloseComPort(h);
    EXPECT_EQ(dcb.BaudRate, 9600u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
    // Binary mode and nothing else: no parity check, flow control or
    // replacement. The DTR and RTS control bits are left out: a driver whose
    // device has no modem lines (Wine's, on a pseudo-terminal) reports its
    // own defaults for them.
    constexpr DWORD ModemLineControl = 0x3030;
    EXPECT_EQ(FlagsOf(dcb) & ~ModemLineControl, 1u) << std::hex << FlagsOf(dcb);
}

TEST_F(Win32Line, PrimingLeavesThePortFree) {
    const auto t0 = Clock::now();
    rs232::PrimeComPort(rs232::ComDevicePath(1));
    EXPECT_GE(MsSince(t0), 10.0);
    const rs232::Handle h = rs232::OpenComPort(1);
    EXPECT_NE(h, rs232::InvalidHandle) << OpenFailureDetail();
    rs232::CloseComPort(h);

    // With COM1 missing it returns without a word.
    test::SetEnv("SRSDIAG_COM1", "COM9");
    rs232::PrimeComPort(rs232::ComDevicePath(1));
}

TEST_F(Win32Line, PortNumbersOutsideOneToFourFailLikeAMissingPort) {
    test::SetEnv("SRSDIAG_COM1", "COM9");
    EXPECT_EQ(rs232::OpenComPort(1), rs232::InvalidHandle);
    EXPECT_EQ(rs232::LastOpenFailure(), rs232::OpenFailure::Missing);
    for (const int n : {0, 5, -1}) {
        rs232::ComError = 0;
        EXPECT_EQ(rs232::OpenComPort(n), rs232::InvalidHandle) << n;
        EXPECT_EQ(rs232::LastOpenPath(), "") << n;
        EXPECT_EQ(rs232::LastOpenFailure(), rs232::OpenFailure::Missing) << n;
        EXPECT_EQ(rs232::ComError, 0) << "an open leaves the flag alone";
    }
}

TEST_F(Win32Line, WhatSrsdiagComNamesMapsTo) {
    const struct {
        const char* value;
        const char* device;
    } cases[] = {
        {nullptr, "\\\\.\\COM3"},
        {"", "\\\\.\\COM3"},
        {"COM7", "\\\\.\\COM7"},
        {"com12", "\\\\.\\COM12"},
        {"\\\\.\\COM7", "\\\\.\\COM7"},
        {"\\\\.\\CNCA0", "\\\\.\\CNCA0"},
        // Not a port name: used as it is, and the open tells.
        {"COM", "COM"},
        {"COM1X", "COM1X"},
    };
    for (const auto& c : cases) {
        if (c.value == nullptr)
            test::UnsetEnv("SRSDIAG_COM3");
        else
            test::SetEnv("SRSDIAG_COM3", c.value);
        EXPECT_EQ(rs232::ComDevicePath(3), c.device) << (c.value ? c.value : "(unset)");
    }
    EXPECT_EQ(rs232::ComDevicePath(1), "\\\\.\\COM1");
}

TEST_F(Win32Line, MissingPortDetail) {
    test::SetEnv("SRSDIAG_COM1", "COM9");
    test::RecordingIO io;
    MainState s;
    ReadUnitId(s.Port, s.ComHandle, io);
    ASSERT_EQ(io.messages.size(), 1u);
    EXPECT_EQ(io.messages[0].text, "Can`t open COM1 port !");
    const std::string& d = io.messages[0].detail;
    EXPECT_EQ(d.rfind("Device: \\\\.\\COM9\nReason: ", 0), 0u) << d;
    EXPECT_NE(d.find(" (error 2)\n"), std::string::npos) << d;
    EXPECT_NE(d.find("srsdiag-cli port set COM7 keeps a choice"), std::string::npos) << d;
    EXPECT_TRUE(io.trace.empty());
}

} // namespace
} // namespace srs
