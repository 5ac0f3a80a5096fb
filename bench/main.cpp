// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-bench: runs each road against srsdiag-sim answering without delay
// and sets the time it took beside the least time the protocol allows, and
// the CPU it used beside the time it waited. Also times the window's start.
//
//   srsdiag-bench [--long] [--startup-only] [--roads-only] [--no-web]
//                 [--wine BENCH_EXE --wine-com1 LINK [--wine-window SRSDIAG_EXE]]
//
// --long adds an update of 253 blocks, which takes about six minutes.
// Where the build made the browser page, the identity read and the updates
// also run in it, in Debian's headless Chromium with the window shown and
// minimised (bench/web.mjs), and the page's size and first paint are timed;
// --no-web leaves the page out. The page's line cannot pass a purge on to
// the sim, which answers some frames only at the purge; so the page runs
// against a cable that answers each frame 3 ms after it, and is set beside
// Linux on that same cable ("Linux 3ms").
// The 20-block update also runs through the sim's adapter stage, as behind
// a USB adapter's latency timer of 16 ms and of 1 ms (low latency granted),
// set beside the update on a direct line.
// Each update also runs through the page's own WebUSB driver for FTDI's
// FT232R at 1 ms latency, against a cable that answers the wake-up 3 ms
// after it (after the page's purge) and every other frame at once, so that
// its mark is the protocol's minimum.
// --wine also runs each road in srsdiag-bench.exe under Wine, whose prefix
// maps COM1 to LINK (bench/run --wine sets it up), and times the start of
// srsdiag.exe there when a display is set.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "roads.h"
#include "support/sim_process.h"

namespace srs::bench {

double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The second figure of schedstat: nanoseconds spent on a run queue.
double WaitMs() {
    std::ifstream stat("/proc/thread-self/schedstat");
    double running = 0, waiting = 0;
    return stat >> running >> waiting ? waiting / 1e6 : 0;
}

} // namespace srs::bench

namespace {

using srs::bench::Result;
using srs::test::SimProcess;

double Seconds(const timespec& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Start-up of a window: exec to first paint, and peak RSS, for one run. The
// program prints "first-paint" when it painted, with the monotonic time when
// it can tell it; otherwise the line's arrival counts.
bool StartupOnce(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 double& ms, double& rssMb) {
    int out[2];
    if (pipe(out) != 0) return false;
    timespec t0{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, STDERR_FILENO); // the toolkit's notes
        for (const auto& e : env)
            putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    std::string got;
    double arrived = 0;
    char buf[128];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
        got.append(buf, static_cast<std::size_t>(n));
        if (arrived == 0 && got.find("first-paint") != std::string::npos) {
            timespec t{};
            clock_gettime(CLOCK_MONOTONIC, &t);
            arrived = Seconds(t);
        }
    }
    close(out[0]);
    int st = 0;
    rusage u{};
    wait4(pid, &st, 0, &u);
    const auto pos = got.find("first-paint");
    if (pos == std::string::npos || !WIFEXITED(st) || WEXITSTATUS(st) != 0) return false;
    const double painted = got.compare(pos, 12, "first-paint ") == 0
                               ? std::strtod(got.c_str() + pos + 12, nullptr) // seconds, monotonic
                               : arrived;
    ms = (painted - Seconds(t0)) * 1e3;
    rssMb = static_cast<double>(u.ru_maxrss) / 1024.0;
    return true;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Points the Wine prefix's COM1 at this sim; the rename makes the switch atomic.
void UseAsWineCom1(const SimProcess& sim, const std::string& com1) {
    const std::string tmp = com1 + ".new";
    std::filesystem::remove(tmp);
    std::filesystem::create_symlink(sim.link(), tmp);
    std::filesystem::rename(tmp, com1);
}

const char* Wine() {
    const char* w = std::getenv("SRSDIAG_WINE");
    return w != nullptr && *w != '\0' ? w : "/usr/lib/wine/wine64";
}

Result UnderWine(const std::string& exe, std::size_t road, bool longRun, const std::string& name) {
    std::vector<std::string> argv{Wine(), exe, "--road", std::to_string(road)};
    if (longRun) argv.emplace_back("--long");
    const srs::test::RunResult run = srs::test::Run(argv, {"SRSDIAG_COM1="});
    Result r;
    for (std::size_t at = 0; at < run.out.size();) {
        const auto end = run.out.find('\n', at);
        std::string line = run.out.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (srs::bench::FromLine(line, r)) return r;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    r.road = name;
    r.outcome = "FAILED: srsdiag-bench.exe said: " + run.out + run.err;
    return r;
}

// The cable of a road for the page, and for Linux beside it.
constexpr const char* WebCableTiming = "strict 3";
// The cable of the WebUSB runs, and their adapter.
constexpr const char* UsbCableTiming = "wake-delay 3";
constexpr const char* UsbChip = "FT232R";

// The page's run of a road, against a mark, linuxMs: Linux's time on the
// same cable, or over WebUSB the protocol's minimum. Its result line, or the
// failure. usbChip: the run goes through the page's WebUSB driver to the USB
// stand-in's chip.
Result InBrowser(const srs::bench::Road& road, double linuxMs, bool hidden,
                 const char* usbChip = nullptr) {
    std::vector<std::string> argv{SRSDIAG_NODE,
                                  SRSDIAG_WEB_BENCH,
                                  "road",
                                  SRSDIAG_WEB_PAGE,
                                  SRSDIAG_SIM_BIN,
                                  road.name,
                                  std::to_string(linuxMs),
                                  std::to_string(road.runs),
                                  road.web};
    if (hidden) argv.emplace_back("--hidden");
    if (usbChip) argv.insert(argv.end(), {"--usb", usbChip});
    argv.emplace_back("--");
    argv.insert(argv.end(), road.cable.begin(), road.cable.end());
    argv.insert(argv.end(), {"-e", usbChip ? UsbCableTiming : WebCableTiming});
    const srs::test::RunResult run = srs::test::Run(argv);
    Result r;
    const auto at = run.out.rfind("result ");
    if (at != std::string::npos &&
        srs::bench::FromLine(run.out.substr(at, run.out.find('\n', at) - at), r))
        return r;
    r.road = road.name;
    r.outcome = "FAILED: bench/web.mjs said: " + run.out + run.err;
    return r;
}

// The page's size and first paint, against its budgets.
bool PrintPage() {
    const srs::test::RunResult run =
        srs::test::Run({SRSDIAG_NODE, SRSDIAG_WEB_BENCH, "paint", SRSDIAG_WEB_PAGE, "7"});
    double bytes = 0, medianMs = 0, worstMs = 0;
    int rounds = 0;
    if (std::sscanf(run.out.c_str(), "page %lf %lf %lf %d", &bytes, &medianMs, &worstMs, &rounds) !=
        4) {
        std::printf("\nbrowser page: bench/web.mjs said: %s%s\n", run.out.c_str(), run.err.c_str());
        return false;
    }
    const bool good = bytes <= 2 * 1024 * 1024 && medianMs <= 500;
    std::printf("\nbrowser page: %.0f bytes (target 2 MB), first paint opened from disk: median "
                "%.0f ms (target 500), worst %.0f ms of %d%s\n",
                bytes, medianMs, worstMs, rounds, good ? "" : "  <-- MISSED");
    return good;
}

bool PrintStartup(const char* what, const std::vector<std::string>& argv,
                  const std::vector<std::string>& env) {
    std::vector<double> times, rss;
    for (int i = 0; i < 10; ++i) {
        double ms = 0, mb = 0;
        if (!StartupOnce(argv, env, ms, mb)) {
            std::printf("\nstart-up: %s did not start\n", what);
            return false;
        }
        times.push_back(ms);
        rss.push_back(mb);
    }
    const double t = Median(times), m = Median(rss);
    const bool good = t <= 250 && m <= 60;
    std::printf("\nstart-up of %s, median of 10: %.1f ms to first paint (target 250), "
                "peak RSS %.1f MB (target 60)%s\n",
                what, t, m, good ? "" : "  <-- MISSED");
    return good;
}

} // namespace

int main(int argc, char** argv) {
    bool longRun = false, roads = true, startup = true;
    bool web = std::strlen(SRSDIAG_WEB_PAGE) > 0;
    std::string wineExe, wineCom1, wineWindow;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--long") {
            longRun = true;
        } else if (a == "--startup-only") {
            roads = false;
        } else if (a == "--roads-only") {
            startup = false;
        } else if (a == "--no-web") {
            web = false;
        } else if (a == "--wine" && hasValue) {
            wineExe = argv[++i];
        } else if (a == "--wine-com1" && hasValue) {
            wineCom1 = argv[++i];
        } else if (a == "--wine-window" && hasValue) {
            wineWindow = argv[++i];
        } else {
            std::fprintf(stderr, "usage: srsdiag-bench [--long] [--startup-only] [--roads-only] "
                                 "[--no-web]\n"
                                 "       [--wine BENCH_EXE --wine-com1 LINK "
                                 "[--wine-window SRSDIAG_EXE]]\n");
            return 2;
        }
    }
    if (!wineExe.empty() && wineCom1.empty()) {
        std::fprintf(stderr, "srsdiag-bench: --wine needs --wine-com1\n");
        return 2;
    }
    const bool wine = !wineExe.empty();
    bool ok = true;
    std::printf(
        "target: net ratio <= 1.03, CPU <= 2%% of wall time; start-up <= 250 ms, RSS <= 60 "
        "MB;\nthe browser page: ratio to Linux 3ms <= 1.03 for the identity read and 1.05 for\n"
        "the updates (over WebUSB: ratio to the minimum <= 1.05), size <= 2 MB, first paint\n"
        "<= 500 ms\n"
        "ratio: wall / minimum; net: wall / (minimum + wait), where wait is the time the\n"
        "program was ready to run but the system gave the processors to other work\n\n");

    if (roads) {
        srs::test::TempDir dir;
        const auto all = srs::bench::Roads(longRun, dir.path());
        struct Row {
            const char* place;
            Result result;
            const srs::bench::Road* road;
        };
        std::vector<Row> results;
        for (std::size_t i = 0; i < all.size(); ++i) {
            SimProcess sim(all[i].cable);
            results.push_back({"Linux", srs::bench::Measure(all[i], sim.port()), &all[i]});
            if (wine) {
                SimProcess wineSim(all[i].cable);
                UseAsWineCom1(wineSim, wineCom1);
                results.push_back({"Wine", UnderWine(wineExe, i, longRun, all[i].name), &all[i]});
            }
            if (web && !all[i].web.empty()) {
                srs::bench::Road strict = all[i];
                strict.cable.insert(strict.cable.end(), {"-e", WebCableTiming});
                SimProcess webSim(strict.cable);
                const Result linux = srs::bench::Measure(strict, webSim.port());
                results.push_back({"Linux 3ms", linux, &all[i]});
                results.push_back({"Chromium", InBrowser(all[i], linux.wallMs, false), &all[i]});
                results.push_back({"Chromium", InBrowser(all[i], linux.wallMs, true), &all[i]});
                if (all[i].web.rfind("update", 0) == 0)
                    results.push_back(
                        {"Chromium", InBrowser(all[i], all[i].minMs, false, UsbChip), &all[i]});
            }
        }
        // The same place's run of the road that an adapter's road is set beside.
        const auto directOf = [&](const Row& row) -> const Result* {
            for (const auto& other : results)
                if (std::strcmp(other.place, row.place) == 0 &&
                    other.road->name == row.road->beside)
                    return &other.result;
            return nullptr;
        };

        const bool where = wine || web;
        std::printf("%-42s %s%11s %11s %9s %7s %7s %7s  %s\n", "road", where ? "where     " : "",
                    "wall ms", "minimum ms", "wait ms", "ratio", "net", "CPU %", "outcome");
        for (const auto& [place, r, road] : results) {
            // The browser's own waits and CPU are not seen from here: the
            // page is judged by its ratio to Linux on its cable alone,
            // against a target of its own; that Linux run only sets the mark.
            // An adapter's road is judged below, beside the direct one.
            const bool browser = std::strcmp(place, "Chromium") == 0;
            const bool mark = std::strcmp(place, "Linux 3ms") == 0;
            bool good = !r.Failed();
            if (browser)
                good = good && r.Ratio() <= road->webRatio;
            else if (!mark && road->beside.empty())
                good = good && r.NetRatio() <= 1.03 && r.CpuPercent() <= 2.0;
            else if (!mark)
                good = good && r.CpuPercent() <= 2.0;
            ok = ok && good;
            std::printf("%-42s ", r.road.c_str());
            if (where) std::printf("%-9s ", place);
            if (browser)
                std::printf("%11.1f %11.1f %9s %7.4f %7s %7s  %s%s\n", r.wallMs, r.minMs, "-",
                            r.Ratio(), "-", "-", r.outcome.c_str(), good ? "" : "  <-- MISSED");
            else
                std::printf("%11.1f %11.1f %9.1f %7.4f %7.4f %7.2f  %s%s\n", r.wallMs, r.minMs,
                            r.waitMs, r.Ratio(), r.NetRatio(), r.CpuPercent(), r.outcome.c_str(),
                            good ? "" : "  <-- MISSED");
        }

        bool header = false;
        for (const auto& row : results) {
            if (row.road->beside.empty()) continue;
            const Result* direct = directOf(row);
            if (direct == nullptr || direct->Failed() || row.result.Failed()) continue;
            if (!header) {
                std::printf("\nthrough a USB adapter's latency timer, beside the direct line "
                            "(1 ms stands for low latency granted):\n%-42s %s%11s %11s %9s  %s\n",
                            "road", where ? "where     " : "", "wall ms", "direct ms", "of direct",
                            "target");
                header = true;
            }
            const double of = row.result.wallMs / direct->wallMs;
            const double target = row.road->targetOfDirect;
            const bool good = target == 0 || of <= target;
            ok = ok && good;
            std::printf("%-42s ", row.result.road.c_str());
            if (where) std::printf("%-9s ", row.place);
            char targetText[16] = "-";
            if (target != 0) std::snprintf(targetText, sizeof targetText, "%.2f", target);
            std::printf("%11.1f %11.1f %9.4f  %s%s\n", row.result.wallMs, direct->wallMs, of,
                        targetText, good ? "" : "  <-- MISSED");
        }
    }

    if (web) ok = PrintPage() && ok;
    if (startup) {
        ok = PrintStartup("srsdiag (offscreen)", {SRSDIAG_GUI_BIN},
                          {"QT_QPA_PLATFORM=offscreen", "SRSDIAG_FIRST_PAINT_EXIT=1",
                           "SRSDIAG_COM1=/nonexistent/srsdiag-bench"}) &&
             ok;
        const char* display = std::getenv("DISPLAY");
        if (!wineWindow.empty() && display != nullptr && *display != '\0')
            ok = PrintStartup("srsdiag.exe under Wine", {Wine(), wineWindow},
                              {"SRSDIAG_FIRST_PAINT_EXIT=1", "SRSDIAG_COM1=COM9"}) &&
                 ok;
    }
    std::printf("\n%s\n", ok ? "all targets met" : "some targets missed");
    return ok ? 0 : 1;
}
