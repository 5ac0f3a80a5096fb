// SPDX-License-Identifier: GPL-3.0-or-later
// Serial line: thin routines over one serial device, on POSIX termios
// (rs232_posix.cpp) or on the Win32 communications API (rs232_win32.cpp).
//
// Every routine works on a handle from OpenComPort or OpenComDevice. Reads
// and writes report failure through the one flag ComError; everything else
// reports nothing unless its contract says so.
//
// Threads: the routines keep no locks. One thread at a time uses the line:
// the thread that runs the exchange, which in the windows is the UI thread.
// ComError and the last open's failure are plain globals of the process, so
// two exchanges on two threads at once would mix up their outcomes.
#pragma once

#include <cstdint>
#include <string>

namespace rs232 {

// A port handle is a file descriptor on POSIX and a HANDLE's value on
// Windows; an open that fails yields InvalidHandle (INVALID_HANDLE_VALUE there).
#ifdef _WIN32
using Handle = std::intptr_t;
#else
using Handle = int;
#endif
inline constexpr Handle InvalidHandle = -1;

// 1 after a failed read or write, 0 otherwise. Cleared on entry of every
// ReadComByte, set by a failed ReadComByte or WriteComByte, so after a read
// it tells that read's outcome. Callers compare it with 1.
extern int ComError;

// The device that port n (1 to 4) stands for: $SRSDIAG_COMn when set and not
// empty, otherwise /dev/ttyS(n-1), or \\.\COMn on Windows. There a value
// such as COM7 becomes \\.\COM7 (the only form that reaches COM10 and up);
// any other value is used as it is. Any other n gives "" (no device).
std::string ComDevicePath(int port);

// The device to open for a name a user gives: on Windows a bare "COM7" (any
// case) becomes \\.\COM7; anything else is used as it is.
std::string DevicePathOf(const std::string& name);

// Opens a serial device by its path (\\.\COMn on Windows) for reading and
// writing, exclusively, as OpenComPort does. An empty path fails like a
// missing device.
Handle OpenComDevice(const std::string& device);

// Opens port 1..4 for reading and writing, exclusively. On POSIX (flock plus
// TIOCEXCL) without becoming its controlling terminal and close-on-exec; the
// open itself is non-blocking so that a missing carrier cannot hang it, the
// handle then does blocking I/O. On Windows with no sharing and synchronous
// I/O; a number outside 1..4 opens the empty name. Returns InvalidHandle when
// the device is missing, held by another open, or the number is outside 1..4;
// then LastOpenError() tells why. Does not touch ComError.
Handle OpenComPort(int port);

// errno (GetLastError() on Windows) of the last failed OpenComPort, 0 after a
// good one, and the path it tried.
int LastOpenError();
const std::string& LastOpenPath();

// The same failure in words, for the user, and sorted into the kinds a hint
// can be given for.
std::string LastOpenReason();
enum class OpenFailure { None, Missing, Busy, Denied, Other };
OpenFailure LastOpenFailure();

// Releases the exclusive hold and closes. Failures are ignored.
void CloseComPort(Handle h);

// Asks the driver for its queue sizes; on POSIX they are the driver's
// business, and the sizes are accepted and ignored.
bool SetupComPort(Handle h, std::uint32_t rxQueue, std::uint32_t txQueue);

// Discards what was received and not read. What was written is sent all the
// same: a byte WriteComByte handed over counts as sent, even while a driver
// still queues it.
bool PurgeComPort(Handle h);

// Raw mode at the given speed, 8 data bits, no flow control of any kind,
// DTR and RTS inactive. A device without modem lines is fine.
void SetComSpeed(Handle h, std::uint16_t baud);

// Parity code: 0 none, 1 odd, 2 even, 3 mark, 4 space; always one stop bit.
void SetComParity(Handle h, std::uint8_t parity);

// Waits at most timeoutMs for one byte. Clears ComError on entry; sets it when
// no byte came, when the measured wait reached timeoutMs, or on a hang-up,
// which fails at once. The returned value means nothing after a failure.
std::uint8_t ReadComByte(Handle h, std::uint32_t timeoutMs);

// Writes one byte. Sets ComError on failure, never clears it.
void WriteComByte(Handle h, std::uint8_t b);

// Start-up priming of a port: open, apply 9600 8N1 with DTR on, discard both
// directions (on Windows also set queues of 2048 and short read time-outs),
// wait 10 ms, close. Reports nothing, whatever happens.
void PrimeComPort(const std::string& device);

} // namespace rs232
