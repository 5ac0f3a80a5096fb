// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark's roads: each procedure against a cable that answers without
// delay, its wall time beside the least time the protocol allows, and the
// CPU it used. Shared by srsdiag-bench on Linux and srsdiag-bench.exe, which
// runs one road under Wine on the cable that the Linux side puts on COM1.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cable/port.h"
#include "faults/fault_io.h"
#include "rs232/timing.h"
#include "update/update_io.h"

namespace srs::bench {

class BenchIO final : public FaultReadIO, public UpdateIO {
public:
    void ShowMessage(const std::string& text, const std::string&, Icon icon,
                     const std::string&) override {
        if (icon != Icon::Information) failure = text;
    }
    void Pause(unsigned ms) override { rs232::SleepMs(ms); }
    void SetUnitId(const std::string& t) override { unitId = t; }
    void SetFaultCount(const std::string& c) override { count = c; }
    std::string failure, unitId, count;
};

struct Road {
    std::string name;
    double minMs;                   // the protocol's least time
    std::vector<std::string> cable; // srsdiag-sim's arguments
    int runs;                       // the median of this many runs is kept
    std::function<std::string(BenchIO&, const CablePort&)> body;
    // What the browser page does for it (bench/web.mjs): "identity",
    // "update FILE", or "" where the page is not measured.
    std::string web = {};
    // A road through a USB adapter's latency timer (the sim's adapter
    // stage) is set beside the road of this name on a direct line. With a
    // target it is judged by its time against that road's, at most target
    // times it, instead of by its minimum; without one (0) it is only shown.
    std::string beside = {};
    double targetOfDirect = 0;
};

struct Result {
    std::string road;
    double wallMs = 0, minMs = 0, cpuMs = 0;
    double waitMs = 0; // runnable, but kept from a processor by other work
    std::string outcome;

    double Ratio() const { return wallMs / minMs; }
    // What the program made of the time it got: the wait for a processor,
    // which no program can avoid on a busy machine, added to the minimum.
    double NetRatio() const { return wallMs / (minMs + waitMs); }
    double CpuPercent() const { return 100 * cpuMs / wallMs; }
    bool Failed() const { return outcome.rfind("FAILED", 0) == 0; }
};

// The roads; the update's firmware files are written into dir.
std::vector<Road> Roads(bool longRun, const std::string& dir);

// Runs a road on the cable at port and keeps the median run.
Result Measure(const Road& road, const CablePort& port);

// User and system time of this process so far.
double CpuMs();

// How long this thread has been runnable but not running so far: the time
// the system kept it waiting for a processor. 0 where the system does not
// tell.
double WaitMs();

// A result as one line of text and back, for the run under Wine.
std::string ToLine(const Result& r);
bool FromLine(const std::string& line, Result& r);

} // namespace srs::bench
