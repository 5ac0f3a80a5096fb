// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-sim: a virtual interface cable on a pseudo-terminal, for the tests
// and for a demo without hardware.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "base/std_streams.h"
#include "sim/pty_cable.h"
#include "vcable/demo.h"
#include "vcable/scenario.h"

namespace {

volatile int stopFlag = 0;
volatile int offOnFlag = 0;

void OnSignal(int signal) {
    // SIGHUP, as for a daemon that starts afresh: the cable is switched off and on.
    if (signal == SIGHUP)
        offOnFlag = 1;
    else
        stopFlag = 1;
}

void Usage(std::FILE* to) {
    std::fputs(
        "usage: srsdiag-sim --link PATH [--id TEXT] [--demo] [--scenario FILE] [-e LINE]...\n"
        "                   [--strict MS] [--log FILE] [--firmware-out FILE]\n"
        "                   [--adapter-latency off|1|16] [--adapter-echo]\n"
        "       srsdiag-sim --help | --version\n"
        "Plays the interface cable on a pseudo-terminal and links it at PATH;\n"
        "point SRSDIAG_COM1 at PATH. The scenario language is described in\n"
        "srsdiag-sim(1). --demo plays the demo car, --strict MS is -e \"strict MS\".\n"
        "--adapter-latency puts a USB serial adapter's latency timer between the\n"
        "cable and the line: the cable's bytes wait until it runs out or 62 wait.\n"
        "--adapter-echo hands every byte written back through it, as a K-line does.\n"
        "SIGHUP switches the cable off and on; SIGTERM and SIGINT end the program.\n",
        to);
}

} // namespace

int main(int argc, char** argv) {
    srs::CheckStandardStreamsAtExit("srsdiag-sim");
    srs::vcable::Scenario scenario;
    std::string link, logPath, firmwareOut;
    srs::vcable::AdapterOptions adapter;
    auto apply = [&](const std::string& text, const std::string& where) {
        if (auto err = srs::vcable::ApplyText(scenario, text)) {
            std::fprintf(stderr, "srsdiag-sim: %s: %s\n", where.c_str(), err->c_str());
            std::exit(2);
        }
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("srsdiag-sim %s\n", SRSDIAG_VERSION);
            return 0;
        } else if (a == "--link" && hasValue) {
            link = argv[++i];
        } else if (a == "--log" && hasValue) {
            logPath = argv[++i];
        } else if (a == "--firmware-out" && hasValue) {
            firmwareOut = argv[++i];
        } else if (a == "--id" && hasValue) {
            const std::string id = argv[++i];
            if (id.size() > srs::vcable::MaxFrameData) {
                std::fprintf(stderr,
                             "srsdiag-sim: --id: %zu bytes is longer than a frame carries (%zu)\n",
                             id.size(), srs::vcable::MaxFrameData);
                return 2;
            }
            scenario.id.assign(id.begin(), id.end());
        } else if (a == "--scenario" && hasValue) {
            std::ifstream f(argv[++i]);
            if (!f) {
                std::fprintf(stderr, "srsdiag-sim: cannot read %s: %s\n", argv[i],
                             std::strerror(errno));
                return 2;
            }
            std::stringstream ss;
            ss << f.rdbuf();
            apply(ss.str(), argv[i]);
        } else if (a == "-e" && hasValue) {
            apply(argv[++i], "-e");
        } else if (a == "--strict" && hasValue) {
            apply(std::string("strict ") + argv[++i], "--strict");
        } else if (a == "--adapter-latency" && hasValue) {
            if (!srs::vcable::ParseLatency(argv[++i], adapter.latency)) {
                std::fprintf(stderr, "srsdiag-sim: --adapter-latency: %s is not off, 1 or 16\n",
                             argv[i]);
                return 2;
            }
        } else if (a == "--adapter-echo") {
            adapter.echo = true;
        } else if (a == "--demo") {
            apply(srs::vcable::DemoScenarioText(), "--demo");
        } else {
            Usage(stderr);
            return 2;
        }
    }
    if (link.empty()) {
        Usage(stderr);
        return 2;
    }

    std::FILE* log = nullptr;
    if (!logPath.empty()) {
        log = logPath == "-" ? stderr : std::fopen(logPath.c_str(), "w");
        if (log == nullptr) {
            std::fprintf(stderr, "srsdiag-sim: cannot write %s: %s\n", logPath.c_str(),
                         std::strerror(errno));
            return 2;
        }
    }

    // The signals come only while the cable waits, so none is missed
    // between a look at the flags and the wait.
    sigset_t handled, waitMask;
    sigemptyset(&handled);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGINT);
    sigaddset(&handled, SIGHUP);
    sigprocmask(SIG_BLOCK, &handled, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGHUP);
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    srs::sim::VirtualCable cable(scenario, link, log, logPath == "-" ? "standard error" : logPath,
                                 firmwareOut, adapter);
    const auto failed = [&] {
        std::fprintf(stderr, "srsdiag-sim: %s\n", cable.failure().c_str());
        return 1;
    };
    if (!cable.Plug()) {
        std::fprintf(stderr, "srsdiag-sim: cannot create the line at %s: %s\n", link.c_str(),
                     std::strerror(errno));
        return 1;
    }
    if (!cable.failure().empty()) return failed();
    std::printf("ready %s\n", cable.slavePath().c_str());
    // Whoever waits for that line would wait for ever: the check at the exit says why.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) return 1;
    cable.Run(stopFlag, offOnFlag, &waitMask);
    if (!cable.failure().empty()) return failed();
    if (log != nullptr && log != stderr && std::fclose(log) != 0) {
        std::fprintf(stderr, "srsdiag-sim: cannot write %s: %s\n", logPath.c_str(),
                     std::strerror(errno));
        return 1;
    }
    return 0;
}
