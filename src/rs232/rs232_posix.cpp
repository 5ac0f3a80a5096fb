// SPDX-License-Identifier: GPL-3.0-or-later
#include "rs232/rs232.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace rs232 {

namespace {

int lastOpenError = 0;
std::string lastOpenPath;

using Clock = std::chrono::steady_clock;

speed_t SpeedCode(unsigned baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    default:
        return B9600;
    }
}

// Drops or raises modem lines. Devices without them (pseudo-terminals) answer
// ENOTTY or EINVAL, which is fine: there is nothing to drive.
void ModemLines(Handle h, int lines, bool raise) {
    (void)ioctl(h, raise ? TIOCMBIS : TIOCMBIC, &lines);
}

// Opens a device exclusively. Shared by the handlers' open and the priming.
Handle OpenExclusive(const std::string& path) {
    lastOpenPath = path;
    if (path.empty()) {
        lastOpenError = ENOENT;
        return InvalidHandle;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        lastOpenError = errno;
        return InvalidHandle;
    }
    if (!isatty(fd)) {
        lastOpenError = ENOTTY;
        ::close(fd);
        return InvalidHandle;
    }
    // flock catches a second open by root, which TIOCEXCL lets through.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        lastOpenError = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return InvalidHandle;
    }
    (void)ioctl(fd, TIOCEXCL);
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    lastOpenError = 0;
    return fd;
}

} // namespace

std::string ComDevicePath(int port) {
    if (port < 1 || port > 4) return {};
    const std::string var = "SRSDIAG_COM" + std::to_string(port);
    if (const char* v = std::getenv(var.c_str()); v != nullptr && *v != '\0') return v;
    return "/dev/ttyS" + std::to_string(port - 1);
}

std::string DevicePathOf(const std::string& name) {
    return name;
}

Handle OpenComDevice(const std::string& device) {
    return OpenExclusive(device);
}

Handle OpenComPort(int port) {
    return OpenExclusive(ComDevicePath(port));
}

int LastOpenError() {
    return lastOpenError;
}
const std::string& LastOpenPath() {
    return lastOpenPath;
}

std::string LastOpenReason() {
    return std::strerror(lastOpenError);
}

OpenFailure LastOpenFailure() {
    switch (lastOpenError) {
    case 0:
        return OpenFailure::None;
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

void CloseComPort(Handle h) {
    if (h < 0) return;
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

void SetComSpeed(Handle h, std::uint16_t baud) {
    termios t{};
    if (tcgetattr(h, &t) != 0) return;
    cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNPAR);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, SpeedCode(baud));
    cfsetospeed(&t, SpeedCode(baud));
    (void)tcsetattr(h, TCSANOW, &t);
    ModemLines(h, TIOCM_DTR | TIOCM_RTS, false);
}

void SetComParity(Handle h, std::uint8_t parity) {
    termios t{};
    if (tcgetattr(h, &t) != 0) return;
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
    (void)tcsetattr(h, TCSANOW, &t);
}

std::uint8_t ReadComByte(Handle h, std::uint32_t timeoutMs) {
    ComError = 0;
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
                if (Clock::now() - start < limit) return b;
                break; // arrived, but too late: lost like the original's
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            break; // 0 is end of file, EIO a hang-up
        }
        break; // POLLHUP, POLLERR or POLLNVAL without data
    }
    ComError = 1;
    return 0;
}

void WriteComByte(Handle h, std::uint8_t b) {
    for (;;) {
        const ssize_t n = ::write(h, &b, 1);
        if (n == 1) return;
        if (n < 0 && errno == EINTR) continue;
        ComError = 1;
        return;
    }
}

void PrimeComPort(const std::string& device) {
    const Handle h = OpenExclusive(device);
    if (h == InvalidHandle) return;
    SetComParity(h, 0);
    SetComSpeed(h, 9600);
    ModemLines(h, TIOCM_DTR, true);
    (void)tcflush(h, TCIOFLUSH);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    CloseComPort(h);
}

} // namespace rs232
