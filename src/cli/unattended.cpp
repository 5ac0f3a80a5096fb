// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/unattended.h"

#include <atomic>
#include <csignal>

#include "base/std_streams.h"
#include "cli/stop_signals.h"

#ifdef _WIN32
#include "base/win32.h"
#else
#include <poll.h>
#endif

namespace srs::cli {

namespace {

// Set by a signal handler or, on Windows, by the console's own thread.
std::atomic<int> hungUp{0};
static_assert(std::atomic<int>::is_always_lock_free);

} // namespace

#ifdef _WIN32

namespace {

BOOL WINAPI OnConsoleEvent(DWORD event) {
    // Ctrl+C and Ctrl+Break go on to the C library's handler (SIGINT).
    if (event != CTRL_CLOSE_EVENT) return FALSE;
    hungUp = 1;
    // Windows ends the program once this returns: the work stops at its
    // next frame boundary meanwhile, and the program ends itself, or Windows
    // ends it after its grace period.
    Sleep(INFINITE);
    return TRUE;
}

} // namespace

void IgnoreBrokenPipes() {} // Windows has no SIGPIPE: the write fails

void CatchHangUp() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

// A closed pipe shows only in a write that fails; the work then goes on to
// its end, as a full disk lets it.
bool OutputClosed() {
    return false;
}

#else

namespace {

void OnHangUp(int) {
    hungUp = 1;
}

} // namespace

void IgnoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

void CatchHangUp() {
    struct sigaction old {};
    sigaction(SIGHUP, nullptr, &old);
    if (old.sa_handler == SIG_IGN) return; // nohup: the user wants it to go on
    struct sigaction sa {};
    sa.sa_handler = OnHangUp;
    // As for the stop signals: a read or write goes on, a frame is never cut.
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGHUP, &sa, nullptr);
}

bool OutputClosed() {
    // With no events asked for, poll tells only an error (a pipe without a
    // reader) or a hang-up; a descriptor that is not open does not count.
    pollfd out[2] = {{1, 0, 0}, {2, 0, 0}};
    if (poll(out, 2, 0) <= 0) return false;
    for (const auto& p : out)
        if ((p.revents & (POLLERR | POLLHUP)) != 0) return true;
    return false;
}

#endif

bool HungUp() {
    return hungUp != 0;
}

int ExitStatus(int work) {
    if (StopSignal() != 0 || HungUp()) KeepExitStatusOnFailedOutput();
    return work;
}

} // namespace srs::cli
