// Serial line: thin routines over one POSIX serial device.
//
// Every routine works on a handle from OpenComPort. Reads and writes report
// failure through the one flag ComError; everything else reports nothing
// unless its contract says so.
#pragma once

#include <cstdint>
#include <string>

namespace rs232 {

// A port handle is a file descriptor; an open that fails yields InvalidHandle.
using Handle = int;
inline constexpr Handle InvalidHandle = -1;

// 1 after a failed read or write, 0 otherwise. Cleared on entry of every
// ReadComByte, set by a failed ReadComByte or WriteComByte, so after a read
// it tells that read's outcome. Callers compare it with 1.
extern int ComError;

// The device that port n (1 to 4) stands for: $SRSDIAG_COMn when set and not
// empty, otherwise /dev/ttyS(n-1). Any other n gives "" (no device).
std::string ComDevicePath(int port);

// Opens port 1..4 for reading and writing, exclusively (flock plus TIOCEXCL),
// without becoming its controlling terminal and close-on-exec. The open itself
// is non-blocking so that a missing carrier cannot hang it; the handle then
// does blocking I/O. Returns InvalidHandle when the device is missing, held by
// another open, or the number is outside 1..4; then LastOpenError() tells why.
// Does not touch ComError.
Handle OpenComPort(int port);

// errno of the last failed OpenComPort (0 after a good one), and the path it tried.
int LastOpenError();
const std::string& LastOpenPath();

// Releases the exclusive hold and closes. Failures are ignored.
void CloseComPort(Handle h);

// Queue sizes are the driver's business on POSIX; accepted and ignored.
bool SetupComPort(Handle h, std::uint32_t rxQueue, std::uint32_t txQueue);

// Discards what was received and not read, and what was written and not yet sent.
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

// Start-up priming of COM1: open, apply 9600 8N1 with DTR on, discard both
// directions, wait 10 ms, close. Reports nothing, whatever happens.
void PrimeComPort1();

// A 16-bit value as four, and a byte as two, upper-case hex digits.
std::string WordToHex(std::uint16_t value);
std::string ByteToHex(std::uint8_t value);

} // namespace rs232
