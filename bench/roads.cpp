// SPDX-License-Identifier: GPL-3.0-or-later
#include "roads.h"
#include "base/text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "cable/identity.h"
#include "controller/state.h"
#include "faults/read.h"
#include "update/flash.h"

namespace srs::bench {

namespace {

// Byte pacing and pauses that the protocol prescribes, in milliseconds.
constexpr double Gap = 3; // after every byte of a frame but the last
double Frame(int dataBytes) {
    return (dataBytes + 9) * Gap;
} // n + 10 bytes, n + 9 gaps
constexpr double SimAfterPurge = 1; // the sim answers 1 ms after it sees a purge

// Wake-up: frame, 1 ms, purge, 10 ms, then the reply (already in by then).
const double WakeUp = Frame(1) + 1 + 10;

// Identity: wake-up, then the query; the reply comes at once.
const double IdentityMin = WakeUp + Frame(1);

// Fault read: opening, 1 ms and the purge; the sim starts its stream 1 ms after
// the purge and sends each byte a gap apart, then 0x07 and the
// acknowledgement; then three requests, each 1 ms before its reply.
double FaultReadMin(int streamBytes, double streamGap) {
    return Frame(1) + 1 + SimAfterPurge + (streamBytes + 1) * streamGap + 3 * (Frame(1) + 1);
}

// Update: 20 ms, wake-up, status query, then per block 18 frames each 10 ms
// after the last reply: the opening (2 bytes), 16 data frames and the commit.
double UpdateMin(int blocks) {
    const double block = 18 * 10 + Frame(2) + 16 * Frame(16) + Frame(10);
    return 20 + WakeUp + Frame(1) + blocks * block;
}

std::string FirmwareFile(const std::string& dir, int blocks) {
    std::vector<unsigned char> f(16 + 258 * static_cast<std::size_t>(blocks));
    f[0] = 0xCD;
    for (int i = 1; i <= 10; ++i)
        f[static_cast<std::size_t>(i)] = static_cast<unsigned char>(0xA0 + i);
    f[11] = static_cast<unsigned char>(blocks);
    for (std::size_t i = 16; i < f.size(); ++i)
        f[i] = static_cast<unsigned char>(i * 7);
    const std::string path = dir + "/fw" + std::to_string(blocks) + ".bin";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    return path;
}

// A run's outcome as its row shows it: what it got, or the message that
// told why not.
std::string Told(Outcome o, const BenchIO& io, const std::string& got) {
    if (o == Outcome::Done) return got;
    return "FAILED: " + (io.failure.empty() ? std::string("stopped") : io.failure);
}

Road UpdateRoad(int blocks, const std::string& dir) {
    const std::string file = FirmwareFile(dir, blocks);
    return {"update, " + std::to_string(blocks) + " blocks",
            UpdateMin(blocks),
            {},
            1,
            [file](BenchIO& io, const CablePort& port) {
                MainState s;
                s.Port = port;
                s.Rom.RomFileName = file;
                const UpdateRun r = StartUpdate(s.Port, s.Rom, io, text::FileNamePart(file));
                return Told(r.outcome, io, "completed");
            },
            "update " + file};
}

// The same update through an adapter whose timer runs out every latencyMs.
// The sim's timer stands for what the program's request for low latency
// would get from the driver: 1 ms.
Road AdapterUpdateRoad(int blocks, const std::string& dir, const char* latencyMs,
                       double targetOfDirect) {
    Road r = UpdateRoad(blocks, dir);
    const std::string direct = r.name;
    r.name += ", " + std::string(latencyMs) + " ms adapter";
    r.cable = {"--adapter-latency", latencyMs};
    r.web.clear();
    r.beside = direct;
    r.targetOfDirect = targetOfDirect;
    return r;
}

} // namespace

std::vector<Road> Roads(bool longRun, const std::string& dir) {
    std::vector<Road> roads{
        {"identity read",
         IdentityMin,
         {"--id", "BENCH"},
         9,
         [](BenchIO& io, const CablePort& port) {
             MainState s;
             s.Port = port;
             const IdentityRead r = ReadUnitId(s.Port, io);
             return Told(r.outcome, io, "id " + r.unitId);
         },
         "identity"},
        {"fault read, type 1, 30 bytes 10 ms apart",
         FaultReadMin(30, 10),
         {"-e", "vehicle 1", "-e", "stream 30 10", "-e", "data 1 09 00 00 15 C8 59 00"},
         5,
         [](BenchIO& io, const CablePort& port) {
             MainState s;
             s.Port = port;
             const FaultRead r = ReadFaultCodes(s.Port, s.FaultData, io, true, "Astra-F");
             return Told(r.outcome, io, r.report.caption);
         }},
        UpdateRoad(20, dir),
        AdapterUpdateRoad(20, dir, "16", 0),
        AdapterUpdateRoad(20, dir, "1", 1.02),
    };
    if (longRun) roads.push_back(UpdateRoad(253, dir));
    return roads;
}

// Runs a road `runs` times against one cable and keeps the median run, so
// that a short road is not judged by one stray scheduling hiccup.
Result Measure(const Road& road, const CablePort& port) {
    std::vector<Result> all;
    for (int i = 0; i < road.runs; ++i) {
        BenchIO io;
        const double cpu0 = CpuMs(), wait0 = WaitMs();
        const auto t0 = std::chrono::steady_clock::now();
        std::string outcome = road.body(io, port);
        const double wall =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        const double cpu = CpuMs() - cpu0, wait = WaitMs() - wait0;
        all.push_back({road.name, wall, road.minMs, cpu, wait, outcome});
    }
    std::sort(all.begin(), all.end(),
              [](const Result& a, const Result& b) { return a.wallMs < b.wallMs; });
    Result r = all[all.size() / 2];
    if (road.runs > 1) r.road += " (median of " + std::to_string(road.runs) + ")";
    for (const auto& a : all)
        if (a.Failed()) r.outcome = a.outcome;
    return r;
}

std::string ToLine(const Result& r) {
    char figures[128];
    std::snprintf(figures, sizeof figures, "%.3f %.3f %.3f %.3f", r.wallMs, r.minMs, r.cpuMs,
                  r.waitMs);
    return std::string("result ") + figures + " " + r.road + "|" + r.outcome;
}

bool FromLine(const std::string& line, Result& r) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word != "result" || !(in >> r.wallMs >> r.minMs >> r.cpuMs >> r.waitMs))
        return false;
    std::string rest;
    std::getline(in >> std::ws, rest);
    const auto bar = rest.find('|');
    if (bar == std::string::npos) return false;
    r.road = rest.substr(0, bar);
    r.outcome = rest.substr(bar + 1);
    return true;
}

} // namespace srs::bench
