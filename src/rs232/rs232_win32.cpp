// SPDX-License-Identifier: GPL-3.0-or-later
// The serial line over the Win32 communications API. Each routine is one or
// two API calls; the line's behaviour comes from the values written here.
#include "rs232/rs232.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <utility>

#include "base/win32.h"

#include "base/i18n.h"
#include "base/save_file.h"
#include "base/text.h"
#include "rs232/saved_settings.h"

namespace rs232 {

namespace {

// The whole flags word of the device control block is written at once: the
// bits that are not named are then known to be 0, whatever the driver held.
static_assert(sizeof(DCB) == 28, "DCBlength is the record's size");
static_assert(offsetof(DCB, BaudRate) == 4 && offsetof(DCB, wReserved) == 12,
              "the flags word follows BaudRate");
constexpr std::size_t FlagsOffset = offsetof(DCB, BaudRate) + sizeof(DWORD);
constexpr DWORD DcbLength = 28;

// Binary mode only: no parity check, no flow control, DTR and RTS held off.
constexpr DWORD PlainFlags = 0x01;
// Binary mode with DTR on, as the priming leaves the line.
constexpr DWORD PrimeFlags = 0x11;

HANDLE Native(Handle h) {
    return reinterpret_cast<HANDLE>(h);
}

void SetFlags(DCB& dcb, DWORD flags) {
    std::memcpy(reinterpret_cast<unsigned char*>(&dcb) + FlagsOffset, &flags, sizeof flags);
}

// "COM7" in any case, the name a user reads in the device manager.
bool IsBareComName(const std::string& s) {
    if (s.size() < 4 || s.size() > 6) return false;
    if (!srs::text::StartsWithNoCase(s, "COM")) return false;
    for (std::size_t i = 3; i < s.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(s[i])) == 0) return false;
    return s[3] != '0';
}

// The system's words, in its language and in UTF-8 as every text of the
// program, with the number for support.
std::string ReasonOf(DWORD error) {
    std::string reason = srs::WindowsSystemText(error);
    // TRANSLATORS: Why a serial port could not be opened, when Windows has no words for it; the
    // error's number follows in brackets.
    if (reason.empty()) reason = srs::tr("Windows error");
    return reason + " (error " + std::to_string(error) + ")";
}

OpenFailure KindOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return OpenFailure::Missing;
    // A serial driver refuses a second open with "access denied".
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return OpenFailure::Busy;
    default:
        return OpenFailure::Other;
    }
}

} // namespace

std::string DevicePathOf(const std::string& name) {
    return IsBareComName(name) ? "\\\\.\\COM" + name.substr(3) : name;
}

OpenResult OpenComDevice(const std::string& name) {
    OpenResult r;
    r.error.device = name;
    r.error.path = DevicePathOf(name);
    const HANDLE h = CreateFileA(r.error.path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        r.port.handle_ = reinterpret_cast<Handle>(h);
        return r;
    }
    const DWORD error = GetLastError();
    r.error.code = static_cast<int>(error);
    r.error.reason = ReasonOf(error);
    r.error.kind = KindOf(error);
    return r;
}

void CloseComPort(ComPort& port) {
    const Handle h = std::exchange(port.handle_, InvalidHandle);
    port.saved_.reset();
    if (h == InvalidHandle) return;
    (void)CloseHandle(Native(h));
}

bool SetupComPort(Handle h, std::uint32_t rxQueue, std::uint32_t txQueue) {
    return SetupComm(Native(h), rxQueue, txQueue) != FALSE;
}

bool PurgeComPort(Handle h) {
    // Receive side only, as on POSIX. A driver may still hold the last byte
    // of the frame just written (a USB adapter's queue, Wine's pseudo-
    // terminal): clearing the transmit side 1 ms after it would drop that
    // byte, and the cable would never answer.
    return PurgeComm(Native(h), PURGE_RXCLEAR) != FALSE;
}

// The driver refuses a rate its port cannot do.
bool SetComSpeed(Handle h, std::uint16_t baud) {
    DCB dcb{};
    const BOOL read = GetCommState(Native(h), &dcb);
    dcb.DCBlength = DcbLength;
    SetFlags(dcb, PlainFlags);
    dcb.BaudRate = baud;
    dcb.ByteSize = 8;
    return SetCommState(Native(h), &dcb) != FALSE && read != FALSE;
}

bool SetComParity(Handle h, std::uint8_t parity) {
    DCB dcb{};
    const BOOL read = GetCommState(Native(h), &dcb);
    dcb.DCBlength = DcbLength;
    dcb.Parity = parity;
    dcb.StopBits = ONESTOPBIT;
    return SetCommState(Native(h), &dcb) != FALSE && read != FALSE;
}

ByteRead ReadComByte(Handle h, std::uint32_t timeoutMs) {
    // With both of these at MAXDWORD a read returns a byte that is waiting at
    // once, else the first that arrives, else nothing after the constant.
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = MAXDWORD;
    t.ReadTotalTimeoutMultiplier = MAXDWORD;
    t.ReadTotalTimeoutConstant = timeoutMs;
    if (SetCommTimeouts(Native(h), &t) == FALSE) return {0, true};
    BYTE b = 0;
    DWORD got = 0;
    const DWORD start = GetTickCount();
    const BOOL ok = ReadFile(Native(h), &b, 1, &got, nullptr);
    const DWORD waited = GetTickCount() - start; // unsigned: right across the wrap
    // A byte that came too late is lost with the read.
    if (ok == FALSE || got != 1 || waited >= timeoutMs) return {0, true};
    return {b, false};
}

InputWaiting ComInputWaiting(Handle h) {
    // The count comes with the line's error flags, which this clears: with
    // fAbortOnError off they hold no read up, so nothing is lost.
    DWORD errors = 0;
    COMSTAT stat{};
    if (ClearCommError(Native(h), &errors, &stat) == FALSE) return {0, true};
    return {stat.cbInQue, false};
}

bool WriteComByte(Handle h, std::uint8_t b) {
    return TransmitCommChar(Native(h), static_cast<char>(b)) != FALSE;
}

void PrimeComPort(const std::string& name) {
    OpenResult opened = OpenComDevice(name);
    if (!opened) return;
    const HANDLE port = Native(opened.port.handle());

    DCB dcb{};
    (void)GetCommState(port, &dcb);
    dcb.DCBlength = DcbLength;
    dcb.BaudRate = CBR_9600;
    SetFlags(dcb, PrimeFlags);
    dcb.XonLim = 2048 / 4;
    dcb.XoffLim = 1;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.ErrorChar = 0;
    dcb.EofChar = 0;
    dcb.EvtChar = 0;
    (void)SetCommState(port, &dcb);
    (void)PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    (void)SetupComm(port, 2048, 2048);
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = 1;
    t.ReadTotalTimeoutMultiplier = 0;
    t.ReadTotalTimeoutConstant = 1;
    t.WriteTotalTimeoutMultiplier = 0;
    t.WriteTotalTimeoutConstant = 0;
    (void)SetCommTimeouts(port, &t);
    Sleep(10);
    CloseComPort(opened.port);
}

} // namespace rs232
