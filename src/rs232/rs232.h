// SPDX-License-Identifier: GPL-3.0-or-later
// Serial line: thin routines over one serial device, on POSIX termios
// (rs232_posix.cpp), on the Win32 communications API (rs232_win32.cpp) or,
// in the browser page, on Web Serial (rs232_web.cpp).
//
// Every routine hands back its own outcome: a read its byte or its time-out,
// a write whether the byte went, an open the port or the reason it could
// not be had. No outcome is kept for a later call to look up.
//
// Threads: the routines keep no locks. One thread at a time uses a port:
// the thread that runs the exchange, which in the windows is the UI thread.
// Two threads may each use a port of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace rs232 {

// A port handle is a file descriptor on POSIX and a HANDLE's value on
// Windows; InvalidHandle (INVALID_HANDLE_VALUE there) stands for no port.
#ifdef _WIN32
using Handle = std::intptr_t;
#else
using Handle = int;
#endif
inline constexpr Handle InvalidHandle = -1;

// The device to open for a port as a user names it. COMn (any case, also
// written \\.\COMn) is the n-th serial port: \\.\COMn on Windows, the only
// form that reaches COM10 and up, and /dev/ttyS(n-1) on Linux. Anything else
// is used as it is.
std::string DevicePathOf(const std::string& name);

// How messages name a port: "COM3 (/dev/ttyS2)" when the name stands for a
// device of another name; the device alone when the two are one, or the
// same COMn written two ways (COM7 and \\.\COM7 give \\.\COM7).
std::string DeviceLabel(const std::string& name);

// Why an open failed, sorted into the kinds a hint can be given for.
enum class OpenFailure { Missing, Busy, Denied, Other };

struct OpenError {
    std::string device; // as the caller named it: COM3, /dev/ttyUSB0
    std::string path;   // what was opened for it: /dev/ttyS2, \\.\COM3
    int code = 0;       // errno, or GetLastError() on Windows
    std::string reason; // the system's words for code
    OpenFailure kind = OpenFailure::Other;
};

// Whether the driver hands over received bytes at once. Linux: asked for
// at each open (ASYNC_LOW_LATENCY; the FTDI driver then runs its latency
// timer at 1 ms) and put back at the close. Refused is also what a driver
// without the request gives, a pseudo-terminal's say; NotAsked where the
// system has no such request (Windows, the page).
enum class LowLatency { NotAsked, Granted, Refused };

// "granted", "refused", "not asked": for the support log, not translated.
const char* LowLatencyName(LowLatency l);

// The support log's line on what an open got: "Port: low latency granted,
// latency timer 1 ms", "Port: low latency refused by the driver, latency
// timer 16 ms". "" where there is nothing to tell: not asked, or refused by
// a line with no latency timer to speak of (a pseudo-terminal).
std::string LowLatencyNote(LowLatency state, std::optional<int> latencyMs);

// The low-latency request as pure steps, so that it is tested without a
// driver. Flags are serial_struct's; the bit is Linux's ASYNC_LOW_LATENCY.
inline constexpr int LowLatencyFlag = 1 << 13;
struct LowLatencyPlan {
    bool write = false; // write `flags` with TIOCSSERIAL
    int flags = 0;
};
// flagsRead: what TIOCGSERIAL gave, nothing when the driver refused it.
LowLatencyPlan PlanLowLatency(std::optional<int> flagsRead);
struct LowLatencyResult {
    LowLatency state = LowLatency::NotAsked;
    bool restoreAtClose = false; // this open set the flag: the close clears it again
};
// What the driver did: the flags read before, whether the write went, the
// flags read back after it (nothing when that read failed).
LowLatencyResult LowLatencyOutcome(std::optional<int> flagsRead, bool written,
                                   std::optional<int> flagsAfter);
// The flags the close writes, from the flags the driver has then: the
// low-latency flag off again, everything else as it is now.
int FlagsToRestore(int flagsNow);

// The line settings a port had before this program opened it.
struct SavedSettings;
struct OpenResult;

// An open port. It is closed by CloseComPort or, failing that, when it goes.
class ComPort {
public:
    ComPort() noexcept;
    ComPort(ComPort&& other) noexcept;
    ComPort& operator=(ComPort&& other) noexcept;
    ~ComPort();

    Handle handle() const { return handle_; }
    bool IsOpen() const { return handle_ != InvalidHandle; }
    // What the open got of the low-latency request, and the adapter's
    // latency timer in ms after it, where the system tells it (Linux's
    // sysfs latency_timer of an FTDI).
    LowLatency lowLatency() const { return lowLatency_; }
    std::optional<int> latencyMs() const { return latencyMs_; }

private:
    friend OpenResult OpenComDevice(const std::string& name);
    friend void CloseComPort(ComPort& port);
    Handle handle_ = InvalidHandle;
    std::unique_ptr<SavedSettings> saved_; // what the close puts back, if anything
    LowLatency lowLatency_ = LowLatency::NotAsked;
    std::optional<int> latencyMs_;
};

// What an open gives: the port, or why there is none.
struct OpenResult {
    ComPort port;
    OpenError error; // meaningful only when the port is not open

    explicit operator bool() const { return port.IsOpen(); }
};

// Opens a serial device for reading and writing, exclusively; name is taken
// through DevicePathOf. On POSIX (flock plus TIOCEXCL) without becoming its
// controlling terminal and close-on-exec; the open itself is non-blocking so
// that a missing carrier cannot hang it, the handle then does blocking I/O.
// A file that is no terminal is refused. On Windows with no sharing and
// synchronous I/O. An empty name fails like a missing device.
OpenResult OpenComDevice(const std::string& name);

// Closes the port; afterwards it is no longer open. On POSIX the terminal
// settings the device had before the open are put back first and the
// exclusive hold is released, so that a terminal given as the port is left
// as it was found. On Windows the port keeps the settings this program gave
// it, as the next open of it expects. Failures are ignored.
void CloseComPort(ComPort& port);

// Asks the driver for its queue sizes; on POSIX they are the driver's
// business, and the sizes are accepted and ignored.
bool SetupComPort(Handle h, std::uint32_t rxQueue, std::uint32_t txQueue);

// Discards what was received and not read. What was written is sent all the
// same: a byte WriteComByte handed over counts as sent, even while a driver
// still queues it.
bool PurgeComPort(Handle h);

// Raw mode at the given speed, 8 data bits, no flow control of any kind,
// DTR and RTS inactive. A device without modem lines is fine. Parity and
// stop bits stay as SetComParity left them. False, with the line left as it
// was, when the line cannot run at that speed or refuses the settings.
bool SetComSpeed(Handle h, std::uint16_t baud);

// Parity code: 0 none, 1 odd, 2 even, 3 mark, 4 space; always one stop bit.
// False when the line refuses it.
bool SetComParity(Handle h, std::uint8_t parity);

// What a timed read gives. ComError is set when no byte came, when the
// measured wait reached the time-out (the byte that came then is lost), or on
// a hang-up, which fails at once; byte then means nothing.
struct ByteRead {
    std::uint8_t byte = 0;
    bool ComError = false;
};

// Waits at most timeoutMs for one byte.
ByteRead ReadComByte(Handle h, std::uint32_t timeoutMs);

// What a look at the receive side gives: how many bytes came and wait to be
// read, or ComError when the driver could not say; bytes then means nothing.
struct InputWaiting {
    std::uint32_t bytes = 0;
    bool ComError = false;
};

// Counts the bytes received and not yet read, at once: it reads none and
// waits for none.
InputWaiting ComInputWaiting(Handle h);

// Writes one byte. False when it could not be handed over.
bool WriteComByte(Handle h, std::uint8_t b);

// Start-up priming of a port: open, apply 9600 8N1 with DTR on, discard both
// directions (on Windows also set queues of 2048 and short read time-outs),
// wait 10 ms, close. Reports nothing, whatever happens.
void PrimeComPort(const std::string& name);

} // namespace rs232
