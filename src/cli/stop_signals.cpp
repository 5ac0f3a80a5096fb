// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/stop_signals.h"
#include "cli/unattended.h"

#include <csignal>
#include <cstdlib>

namespace srs::cli {

namespace {

// The one thing a handler may share with the program.
volatile std::sig_atomic_t stopSignal = 0;

void OnStop(int signal) {
    if (stopSignal != 0) std::_Exit(StopExitStatus(signal)); // asked twice: at once
    stopSignal = signal;
#ifdef _WIN32
    // Windows resets the handler before it calls it.
    std::signal(signal, OnStop);
#endif
}

} // namespace

void CatchStopSignals() {
    CatchHangUp();
#ifdef _WIN32
    std::signal(SIGINT, OnStop);
    std::signal(SIGTERM, OnStop);
#else
    struct sigaction sa {};
    sa.sa_handler = OnStop;
    // A read or write that the signal interrupts goes on: a frame is never cut.
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
#endif
}

int StopSignal() {
    return stopSignal;
}

int StopExitStatus(int signal) {
    return 128 + signal;
}

} // namespace srs::cli
