// srsdiag-bench: runs each road against srsdiag-sim answering without delay
// and sets the time it took beside the least time the protocol allows, and
// the CPU it used beside the time it waited. Also times the window's start.
//
//   srsdiag-bench [--long] [--startup-only] [--roads-only]
//
// --long adds an update of 253 blocks, which takes about six minutes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "app/state.h"
#include "cable/identity.h"
#include "faults/read.h"
#include "support/protocol_timing.h"
#include "support/recording_io.h"
#include "support/rom_file.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"
#include "update/flash.h"

namespace {

using srs::test::SimProcess;
namespace timing = srs::test::timing;
// Pauses waited out as the window does; the trace is not kept.
using BenchIO = srs::test::RecordingIO;

// The error a road ended with, or nothing.
std::string Failure(const BenchIO& io) {
    for (const auto& m : io.messages)
        if (m.icon != srs::Icon::Information) return m.text;
    return "";
}

// The least time of each road by the protocol, in milliseconds. The sim
// answers at once; in a fault read it starts its stream 1 ms after the purge
// and sends each byte a gap apart, then 0x07 and the acknowledgement.
constexpr double Ms = 1000;
constexpr double SimAfterPurge = 1;
const double IdentityMin = timing::Identity * Ms;
double FaultReadMin(int streamBytes, double streamGap) {
    return timing::FaultRead(1) * Ms + SimAfterPurge + (streamBytes + 1) * streamGap;
}
double UpdateMin(int blocks) {
    return timing::Update(blocks) * Ms;
}

struct Result {
    std::string road;
    double wallMs = 0, minMs = 0, cpuMs = 0;
    std::string outcome;
};

double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Runs a road `runs` times against one sim and keeps the median run, so that a
// short road is not judged by one stray scheduling hiccup.
Result Measure(const std::string& road, double minMs, const std::vector<std::string>& simArgs,
               const std::function<std::string(BenchIO&)>& body, int runs = 1) {
    SimProcess sim(simArgs);
    sim.useAsCom1();
    std::vector<Result> all;
    for (int i = 0; i < runs; ++i) {
        BenchIO io({.keepTrace = false});
        const double cpu0 = CpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        std::string outcome = body(io);
        const double wall =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        const double cpu = CpuMs() - cpu0;
        if (const std::string failure = Failure(io); !failure.empty())
            outcome = "FAILED: " + failure;
        all.push_back({road, wall, minMs, cpu, outcome});
    }
    std::sort(all.begin(), all.end(),
              [](const Result& a, const Result& b) { return a.wallMs < b.wallMs; });
    Result r = all[all.size() / 2];
    if (runs > 1) r.road += " (median of " + std::to_string(runs) + ")";
    for (const auto& a : all)
        if (a.outcome.rfind("FAILED", 0) == 0) r.outcome = a.outcome;
    return r;
}

Result UpdateRoad(std::uint8_t blocks) {
    srs::test::TempDir dir;
    const std::string file = srs::test::WriteBytes(
        dir.path() + "/fw" + std::to_string(blocks) + ".bin", srs::test::RomOf(blocks));
    return Measure("update, " + std::to_string(blocks) + " blocks", UpdateMin(blocks), {},
                   [&](BenchIO& io) {
                       srs::MainState s;
                       s.Rom.RomFileName = file;
                       srs::StartUpdate(s.Port, s.ComHandle, s.Rom, io, srs::FileNamePart(file));
                       return std::string("completed");
                   });
}

// Start-up of the window: exec to first paint, and peak RSS, for one run.
bool StartupOnce(const std::string& binary, double& ms, double& rssMb) {
    int out[2];
    if (pipe(out) != 0) return false;
    timespec t0{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, STDERR_FILENO); // Qt's notes about the offscreen platform
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("SRSDIAG_FIRST_PAINT_EXIT", "1", 1);
        setenv("SRSDIAG_COM1", "/nonexistent/srsdiag-bench", 1);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string got;
    char buf[128];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        got.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int st = 0;
    rusage u{};
    wait4(pid, &st, 0, &u);
    const auto pos = got.find("first-paint ");
    if (pos == std::string::npos || !WIFEXITED(st) || WEXITSTATUS(st) != 0) return false;
    const double painted = std::strtod(got.c_str() + pos + 12, nullptr); // seconds, monotonic
    ms = (painted - (static_cast<double>(t0.tv_sec) + static_cast<double>(t0.tv_nsec) / 1e9)) * 1e3;
    rssMb = static_cast<double>(u.ru_maxrss) / 1024.0;
    return true;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    bool longRun = false, roads = true, startup = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--long")
            longRun = true;
        else if (a == "--startup-only")
            roads = false;
        else if (a == "--roads-only")
            startup = false;
        else {
            std::fprintf(stderr, "usage: srsdiag-bench [--long] [--startup-only] [--roads-only]\n");
            return 2;
        }
    }
    bool ok = true;
    std::printf("target: overhead ratio <= 1.03, CPU <= 2%% of wall time; start-up <= 250 ms, RSS "
                "<= 60 MB\n\n");

    if (roads) {
        std::vector<Result> results;
        results.push_back(Measure(
            "identity read", IdentityMin, {"--id", "BENCH"},
            [](BenchIO& io) {
                srs::MainState s;
                srs::ReadUnitId(s.Port, s.ComHandle, io);
                return "id " + io.unitId;
            },
            9));
        results.push_back(Measure(
            "fault read, type 1, 30 bytes 10 ms apart", FaultReadMin(30, 10),
            {"-e", "vehicle 1", "-e", "stream 30 10", "-e", "data 1 09 00 00 15 C8 59 00"},
            [](BenchIO& io) {
                srs::MainState s;
                srs::ReadFaultCodes(s.Port, s.ComHandle, s.FaultData, io, true, "Astra-F");
                return io.count;
            },
            5));
        results.push_back(UpdateRoad(20));
        if (longRun) results.push_back(UpdateRoad(253));

        std::printf("%-42s %11s %11s %7s %7s  %s\n", "road", "wall ms", "minimum ms", "ratio",
                    "CPU %", "outcome");
        for (const auto& r : results) {
            const double ratio = r.wallMs / r.minMs, cpu = 100 * r.cpuMs / r.wallMs;
            const bool good = ratio <= 1.03 && cpu <= 2.0 && r.outcome.rfind("FAILED", 0) != 0;
            ok = ok && good;
            std::printf("%-42s %11.1f %11.1f %7.4f %7.2f  %s%s\n", r.road.c_str(), r.wallMs,
                        r.minMs, ratio, cpu, r.outcome.c_str(), good ? "" : "  <-- MISSED");
        }
    }

    if (startup) {
        std::vector<double> times, rss;
        for (int i = 0; i < 10; ++i) {
            double ms = 0, mb = 0;
            if (!StartupOnce(SRSDIAG_GUI_BIN, ms, mb)) {
                std::printf("\nstart-up: srsdiag did not start\n");
                return 1;
            }
            times.push_back(ms);
            rss.push_back(mb);
        }
        const double t = Median(times), m = Median(rss);
        const bool good = t <= 250 && m <= 60;
        ok = ok && good;
        std::printf(
            "\nstart-up of srsdiag (offscreen), median of 10: %.1f ms to first paint (target 250), "
            "peak RSS %.1f MB (target 60)%s\n",
            t, m, good ? "" : "  <-- MISSED");
    }
    std::printf("\n%s\n", ok ? "all targets met" : "some targets missed");
    return ok ? 0 : 1;
}
