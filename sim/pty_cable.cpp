// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/pty_cable.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace srs::sim {

VirtualCable::VirtualCable(vcable::Scenario scenario, std::string link, std::FILE* log,
                           std::string logName, std::string firmwareOut,
                           vcable::AdapterOptions adapter)
    : link_(std::move(link)), logName_(std::move(logName)), firmwareOut_(std::move(firmwareOut)),
      log_(log), model_(std::move(scenario), [this](const std::string& line) { Log(line); }),
      adapter_(adapter) {}

VirtualCable::~VirtualCable() {
    if (master_ >= 0) close(master_);
    if (slaveFd_ >= 0) close(slaveFd_);
    unlink(link_.c_str());
}

vcable::Time VirtualCable::Now() {
    return std::chrono::duration_cast<vcable::Time>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// A log or a firmware file that lost bytes would tell a test something
// that did not happen: the cable stops instead.
void VirtualCable::Failed(const std::string& file, int error) {
    if (failure_.empty())
        failure_ = "cannot write " + file + ": " + std::strerror(error != 0 ? error : EIO);
}

void VirtualCable::Log(const std::string& line) {
    if (log_ == nullptr || !failure_.empty()) return;
    errno = 0;
    std::fputs(line.c_str(), log_);
    std::fputc('\n', log_);
    if (std::fflush(log_) != 0 || std::ferror(log_) != 0) Failed(logName_, errno);
}

bool OpenLinkedPty(const std::string& link, int& master, int& slave, std::string& slavePath) {
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return false;
    slavePath = name;
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    int one = 1;
    ioctl(master, TIOCPKT, &one);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    const std::string tmp = link + ".new";
    unlink(tmp.c_str());
    return symlink(name, tmp.c_str()) == 0 && rename(tmp.c_str(), link.c_str()) == 0;
}

bool VirtualCable::Plug() {
    if (!OpenLinkedPty(link_, master_, slaveFd_, slave_)) return false;
    adapter_.Restart(Now());
    Log("plug " + slave_);
    return true;
}

void VirtualCable::Unplug() {
    close(master_);
    close(slaveFd_);
    master_ = slaveFd_ = -1;
    unlink(link_.c_str());
}

void VirtualCable::Run(const volatile int& stop, volatile int& offOn, const sigset_t* waitMask) {
    while (stop == 0 && failure_.empty()) {
        if (offOn != 0) {
            offOn = 0;
            model_.SwitchOffAndOn(Now());
            Pump(Now());
        }
        timespec timeout{};
        timespec* wait = nullptr;
        auto wake = model_.NextWake();
        if (const auto held = adapter_.NextWake()) wake = wake ? std::min(*wake, *held) : held;
        if (wake) {
            const auto left = std::max(*wake - Now(), vcable::Time::zero());
            timeout.tv_sec = static_cast<time_t>(left / std::chrono::seconds(1));
            timeout.tv_nsec = static_cast<long>((left % std::chrono::seconds(1)).count());
            wait = &timeout;
        }
        pollfd p{master_, POLLIN, 0};
        const int r = ppoll(&p, master_ >= 0 ? 1 : 0, wait, waitMask);
        if (r < 0 && errno != EINTR) break;
        if (r > 0 && (p.revents & POLLIN) != 0) ReadInput();
        Pump(Now());
    }
}

void VirtualCable::ReadInput() {
    std::uint8_t buf[512];
    while (master_ >= 0) {
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return;
        const auto now = Now();
        if (buf[0] != TIOCPKT_DATA) {
            if ((buf[0] & TIOCPKT_FLUSHREAD) != 0) model_.Purge(now);
        } else {
            // The purge above reaches the host's buffers only: what the
            // adapter holds still comes.
            for (ssize_t i = 1; i < n; ++i) {
                model_.Receive(now, buf[i]);
                adapter_.FromProgram(now, buf[i]);
            }
        }
        Pump(now);
    }
}

// Carries out what the cable did up to now: bytes onto the line, through
// the adapter, the line pulled out or put back. The firmware file is written
// before the reply that tells the program a block was taken.
void VirtualCable::Pump(vcable::Time now) {
    model_.AdvanceTo(now);
    SaveFirmware();
    for (const vcable::Output& o : model_.TakeOutput()) {
        switch (o.kind) {
        case vcable::Output::Kind::Byte:
            adapter_.FromCable(o.due, o.byte);
            break;
        case vcable::Output::Kind::Unplug:
            // What the adapter held goes with it.
            adapter_.AdvanceTo(o.due);
            Write(adapter_.TakeOutput());
            Unplug();
            break;
        case vcable::Output::Kind::Replug:
            if (!Plug()) Log("error replug failed");
            break;
        }
    }
    adapter_.AdvanceTo(now);
    Write(adapter_.TakeOutput());
}

void VirtualCable::Write(const Bytes& bytes) {
    if (master_ < 0) return;
    std::size_t off = 0;
    while (off < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + off, bytes.size() - off);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            Log("error write dropped " + std::to_string(bytes.size() - off) + " bytes");
            return;
        }
        off += static_cast<std::size_t>(n);
    }
}

// Also after a switch off and on, which empties it.
void VirtualCable::SaveFirmware() {
    if (firmwareOut_.empty() || model_.AcceptedBlocks() == saved_) return;
    saved_ = model_.AcceptedBlocks();
    const Bytes f = model_.Firmware();
    std::FILE* out = std::fopen(firmwareOut_.c_str(), "wb");
    if (out == nullptr) return Failed(firmwareOut_, errno);
    errno = 0;
    // An emptied cable leaves an empty file, and fwrite takes no null buffer.
    const bool written = f.empty() || std::fwrite(f.data(), 1, f.size(), out) == f.size();
    const int error = errno;
    if (std::fclose(out) != 0 || !written) Failed(firmwareOut_, written ? errno : error);
}

} // namespace srs::sim
