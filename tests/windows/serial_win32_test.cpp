// SPDX-License-Identifier: GPL-3.0-or-later
// The serial line over the Win32 API alone: calls on a bad handle, and the
// DCB that the standard set-up leaves. Built with the contract both
// platforms share (tests/link/serial_contract_test.cpp) into one program,
// which tools/wine-check runs under Wine with COM1 mapped to srsdiag-sim.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "cable/port.h"
#include "rs232/rs232.h"

#include "base/win32.h"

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

TEST(Win32Line, CallsOnABadHandleFailAtOnce) {
    // Writes fail; a read fails at once, because its time-outs cannot be set.
    EXPECT_FALSE(rs232::WriteComByte(rs232::InvalidHandle, 0x55));
    EXPECT_FALSE(rs232::WriteComByte(rs232::InvalidHandle, 0x55));
    const auto t0 = Clock::now();
    EXPECT_TRUE(rs232::ReadComByte(rs232::InvalidHandle, 300).ComError);
    EXPECT_LT(MsSince(t0), 100.0);
}

TEST(Win32Line, StandardSetUpOverridesEarlierLineSettings) {
    rs232::OpenResult opened = rs232::OpenComDevice(Com1Port().device);
    ASSERT_TRUE(opened) << OpenFailureDetail(opened.error);
    rs232::Handle h = opened.port.handle();
    DCB odd{};
    ASSERT_TRUE(GetCommState(Native(h), &odd));
    odd.BaudRate = 1200;
    odd.ByteSize = 7;
    odd.Parity = EVENPARITY;
    odd.StopBits = TWOSTOPBITS;
    SetFlags(odd, 0x03); // binary, with parity checking
    ASSERT_TRUE(SetCommState(Native(h), &odd));
    rs232::CloseComPort(opened.port);

    opened = OpenStandardPort(Com1Port().device);
    ASSERT_TRUE(opened) << OpenFailureDetail(opened.error);
    h = opened.port.handle();
    DCB dcb{};
    ASSERT_TRUE(GetCommState(Native(h), &dcb));
    rs232::CloseComPort(opened.port);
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

} // namespace
} // namespace srs
