// SPDX-License-Identifier: GPL-3.0-or-later
#include "rs232/rs232.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "rs232/ports.h"
#include "rs232/saved_settings.h"
#include "rs232/sysfs.h"

namespace rs232 {

namespace {

using Clock = std::chrono::steady_clock;

// The speeds a termios line names; any other is refused rather than
// rounded. (The routine's rate is 16 bits wide, so nothing above 57600.)
std::optional<speed_t> SpeedCode(unsigned baud) {
    static const std::pair<unsigned, speed_t> codes[] = {
        {50, B50},     {75, B75},       {110, B110},     {134, B134},
        {150, B150},   {200, B200},     {300, B300},     {600, B600},
        {1200, B1200}, {1800, B1800},   {2400, B2400},   {4800, B4800},
        {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600},
    };
    for (const auto& [rate, code] : codes)
        if (rate == baud) return code;
    return std::nullopt;
}

// Drops or raises modem lines. Devices without them (pseudo-terminals) answer
// ENOTTY or EINVAL, which is fine: there is nothing to drive.
void ModemLines(Handle h, int lines, bool raise) {
    (void)ioctl(h, raise ? TIOCMBIS : TIOCMBIC, &lines);
}

OpenFailure KindOf(int error) {
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return OpenFailure::Missing;
    case EBUSY:
        return OpenFailure::Busy;
    case EACCES:
    case EPERM:
        return OpenFailure::Denied;
    default:
        return OpenFailure::Other;
    }
}

static_assert(LowLatencyFlag == ASYNC_LOW_LATENCY);

std::optional<int> SerialFlags(Handle h) {
    serial_struct ss{};
    if (ioctl(h, TIOCGSERIAL, &ss) != 0) return std::nullopt;
    return ss.flags;
}

// Writes the flags over what the driver has now, the rest of it unchanged.
bool WriteSerialFlags(Handle h, int flags) {
    serial_struct ss{};
    if (ioctl(h, TIOCGSERIAL, &ss) != 0) return false;
    ss.flags = flags;
    return ioctl(h, TIOCSSERIAL, &ss) == 0;
}

LowLatencyResult AskLowLatency(Handle h) {
    const std::optional<int> before = SerialFlags(h);
    const LowLatencyPlan plan = PlanLowLatency(before);
    const bool written = plan.write && WriteSerialFlags(h, plan.flags);
    return LowLatencyOutcome(before, written, written ? SerialFlags(h) : before);
}

// The tty's name in /sys/class/tty: the device's own, links resolved.
std::string TtyName(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    return ec ? std::string() : real.filename().string();
}

} // namespace

std::string DevicePathOf(const std::string& name) {
    const int n = ComNumberOf(name);
    return n > 0 ? "/dev/ttyS" + std::to_string(n - 1) : name;
}

OpenResult OpenComDevice(const std::string& name) {
    OpenResult r;
    r.error.device = name;
    r.error.path = DevicePathOf(name);
    auto fail = [&r](int error) {
        r.error.code = error;
        r.error.reason = std::strerror(error);
        r.error.kind = KindOf(error);
        return std::move(r);
    };
    if (r.error.path.empty()) return fail(ENOENT);
    const int fd = ::open(r.error.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    termios before{};
    if (tcgetattr(fd, &before) != 0) {
        ::close(fd);
        return fail(ENOTTY);
    }
    // flock catches a second open by root, which TIOCEXCL lets through.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return fail(error);
    }
    (void)ioctl(fd, TIOCEXCL);
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const LowLatencyResult latency = AskLowLatency(fd);
    r.port.handle_ = fd;
    r.port.saved_ = std::make_unique<SavedSettings>(SavedSettings{before, latency.restoreAtClose});
    r.port.lowLatency_ = latency.state;
    r.port.latencyMs_ = SysfsAdapter(TtyName(r.error.path)).latencyMs;
    return r;
}

void CloseComPort(ComPort& port) {
    const Handle h = std::exchange(port.handle_, InvalidHandle);
    const std::unique_ptr<SavedSettings> saved = std::move(port.saved_);
    if (h < 0) return;
    // Once what was written has gone out, the device gets back what it had,
    // be it a terminal or another program's port.
    if (saved) (void)tcsetattr(h, TCSADRAIN, &saved->before);
    if (saved && saved->clearLowLatency)
        if (const std::optional<int> now = SerialFlags(h))
            (void)WriteSerialFlags(h, FlagsToRestore(*now));
    // The exclusive flag lives on the tty, not on our descriptor: drop it so
    // that the next open is not refused when someone else keeps the tty alive.
    (void)ioctl(h, TIOCNXCL);
    (void)::close(h);
}

bool SetupComPort(Handle h, std::uint32_t, std::uint32_t) {
    return h >= 0;
}

bool PurgeComPort(Handle h) {
    // Input only: a byte WriteComByte handed over counts as sent. Dropping
    // the unsent tail of the frame just written (the wake-up's purge comes
    // 1 ms after its checksum byte) would leave the cable nothing to answer.
    return tcflush(h, TCIFLUSH) == 0;
}

bool SetComSpeed(Handle h, std::uint16_t baud) {
    const std::optional<speed_t> speed = SpeedCode(baud);
    termios t{};
    if (!speed || tcgetattr(h, &t) != 0) return false;
    // cfmakeraw clears parity: keep what SetComParity chose.
    constexpr auto Framing = static_cast<tcflag_t>(PARENB | PARODD | CMSPAR | CSTOPB);
    const tcflag_t framing = t.c_cflag & Framing;
    cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNPAR);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CRTSCTS | Framing);
    t.c_cflag |= CS8 | CLOCAL | CREAD | framing;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, *speed) != 0 || cfsetospeed(&t, *speed) != 0) return false;
    if (tcsetattr(h, TCSANOW, &t) != 0) return false;
    ModemLines(h, TIOCM_DTR | TIOCM_RTS, false);
    return true;
}

bool SetComParity(Handle h, std::uint8_t parity) {
    termios t{};
    if (tcgetattr(h, &t) != 0) return false;
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR | CSTOPB);
    switch (parity) {
    case 1:
        t.c_cflag |= PARENB | PARODD;
        break;
    case 2:
        t.c_cflag |= PARENB;
        break;
    case 3:
        t.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case 4:
        t.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    return tcsetattr(h, TCSANOW, &t) == 0;
}

ByteRead ReadComByte(Handle h, std::uint32_t timeoutMs) {
    const auto start = Clock::now();
    const auto limit = std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = limit - (Clock::now() - start);
        if (left <= Clock::duration::zero()) break;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        pollfd p{h, POLLIN, 0};
        const int r = ppoll(&p, 1, &ts, nullptr);
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (r == 0) continue; // the loop head decides whether time is up
        if ((p.revents & POLLIN) != 0) {
            std::uint8_t b = 0;
            const ssize_t n = ::read(h, &b, 1);
            if (n == 1) {
                if (Clock::now() - start < limit) return {b, false};
                break; // it came, but only once the time was up: the read failed
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            break; // 0 is end of file, EIO a hang-up
        }
        break; // POLLHUP, POLLERR or POLLNVAL without data
    }
    return {0, true};
}

InputWaiting ComInputWaiting(Handle h) {
    int n = 0;
    if (ioctl(h, FIONREAD, &n) != 0 || n < 0) return {0, true};
    return {static_cast<std::uint32_t>(n), false};
}

bool WriteComByte(Handle h, std::uint8_t b) {
    for (;;) {
        const ssize_t n = ::write(h, &b, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

void PrimeComPort(const std::string& name) {
    OpenResult opened = OpenComDevice(name);
    if (!opened) return;
    const Handle h = opened.port.handle();
    SetComParity(h, 0);
    SetComSpeed(h, 9600);
    ModemLines(h, TIOCM_DTR, true);
    (void)tcflush(h, TCIOFLUSH);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    CloseComPort(opened.port);
}

} // namespace rs232
