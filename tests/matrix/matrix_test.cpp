// SPDX-License-Identifier: GPL-3.0-or-later
// Every road through the program against every fault a cable or a port can
// show, end to end: srsdiag-cli against srsdiag-sim, one row per pair. Each
// row checks the message and the exit code, the time against what the
// time-outs and retries allow, that the port is free afterwards, and for the
// update that success is only ever reported when the cable holds the whole
// firmware. The rows run side by side, each with its own cable and folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cable/frame.h"
#include "rs232/rs232.h"
#include "support/protocol_timing.h"
#include "support/rom_file.h"
#include "support/sim_process.h"

namespace srs::test {
namespace {

enum class Road { Id, Faults1, Faults4, Faults5, Flash };

enum class Inject {
    None,
    Silent,   // the reply never comes
    BadSum,   // checksum byte wrong
    BadXor,   // data XOR byte wrong
    Preamble, // third preamble byte wrong
    Cut,      // only the first half of the reply
    Stall,    // 8 bytes, then 400 ms of nothing, longer than any time-out
    Unplug,   // the cable goes, and comes back after 300 ms
    Gone,     // the cable goes for good
    Missing,  // no device where COM1 points
    Held,     // another program holds the port
};

const char* const NoCommId = "No communication. Turn power OFF/ON !\n";
const char* const NoComm = "No communication !\n";
const char* const CantOpen = "Can`t open COM1 port !\n";
const char* const Lost = "Communication lost !\n";

struct Row {
    Road road;
    Inject inject;
    int exitCode;
    const char* err; // the whole of stderr; for a port that cannot be opened, its first line
};

// What a road makes of a fault: its exit code and stderr.
struct Outcome {
    int exitCode;
    const char* err; // nullptr: the pair is not run
};
constexpr Outcome Done{0, ""};
constexpr Outcome NotRun{-1, nullptr};

// Every fault with what each road makes of it. The fault read goes the same
// way for every module type, so its roads share one column.
struct Fault {
    Inject inject;
    Outcome identity, faultRead, update;
};

// The injection hits the frame where it matters: the identity reply (the
// wake-up's reply is not tested), the second fault data reply, and a data
// frame of block 2, after block 1 was accepted. A failed data frame restarts
// communication and sends block 2 again.
const Fault Faults[] = {
    {Inject::None, Done, Done, Done},
    {Inject::Silent, {1, NoCommId}, {1, NoComm}, Done},
    {Inject::BadSum, {1, NoCommId}, {1, NoComm}, Done},
    {Inject::BadXor, {1, NoCommId}, {1, NoComm}, Done},
    {Inject::Preamble, {1, NoCommId}, {1, NoComm}, Done},
    {Inject::Cut, {1, NoCommId}, {1, NoComm}, Done},
    {Inject::Stall, {1, NoCommId}, {1, NoComm}, Done},
    // The port's handle dies with the cable: a cable that comes back is a
    // new device, which the running update does not open again.
    {Inject::Unplug, {1, NoCommId}, {1, NoComm}, {1, Lost}},
    {Inject::Gone, NotRun, NotRun, {1, Lost}},
    {Inject::Missing, {1, CantOpen}, {1, CantOpen}, {1, CantOpen}},
    {Inject::Held, {1, CantOpen}, {1, CantOpen}, {1, CantOpen}},
};

const Road Roads[] = {Road::Id, Road::Faults1, Road::Faults4, Road::Faults5, Road::Flash};

// One row per road and fault, road by road.
const std::vector<Row>& Matrix() {
    static const std::vector<Row> rows = [] {
        std::vector<Row> out;
        for (const Road road : Roads) {
            for (const Fault& f : Faults) {
                const Outcome& o = road == Road::Id      ? f.identity
                                   : road == Road::Flash ? f.update
                                                         : f.faultRead;
                if (o.err != nullptr) out.push_back({road, f.inject, o.exitCode, o.err});
            }
        }
        return out;
    }();
    return rows;
}

const char* Name(Road r) {
    switch (r) {
    case Road::Id:
        return "identity";
    case Road::Faults1:
        return "faults, type 1";
    case Road::Faults4:
        return "faults, type 4";
    case Road::Faults5:
        return "faults, type 5";
    case Road::Flash:
        return "update, 2 blocks";
    }
    return "?";
}

const char* Name(Inject i) {
    switch (i) {
    case Inject::None:
        return "none";
    case Inject::Silent:
        return "silent";
    case Inject::BadSum:
        return "badsum";
    case Inject::BadXor:
        return "badxor";
    case Inject::Preamble:
        return "preamble";
    case Inject::Cut:
        return "cut";
    case Inject::Stall:
        return "stall";
    case Inject::Unplug:
        return "unplug";
    case Inject::Gone:
        return "unplug, never back";
    case Inject::Missing:
        return "device missing";
    case Inject::Held:
        return "device held";
    }
    return "?";
}

bool OpensPort(Inject i) {
    return i != Inject::Missing && i != Inject::Held;
}

// --- What the pacing, time-outs and retries allow, in seconds ------------------

// How long a failed receive waited before it failed.
double Waited(Inject i) {
    switch (i) {
    case Inject::Silent:
        return timing::PreambleWait;
    case Inject::Cut:
    case Inject::Stall:
        return timing::GapWait;
    default:
        return 0;
    }
}

// The update's injection hits block 2's 9th data frame, its 10th frame.
constexpr int FailedBlock = 2, FailedFrame = 10;

timing::Bounds Timing(const Row& row) {
    const Inject i = row.inject;
    if (!OpensPort(i)) return {};
    const bool failed = i != Inject::None;
    switch (row.road) {
    case Road::Id:
        return timing::IdentityRoad(Waited(i));
    case Road::Faults1:
        return timing::FaultReadRoad(1, failed ? 2 : 0, Waited(i));
    case Road::Faults4:
        return timing::FaultReadRoad(4, failed ? 2 : 0, Waited(i));
    case Road::Faults5:
        return timing::FaultReadRoad(5, failed ? 2 : 0, Waited(i));
    case Road::Flash:
        if (i == Inject::Unplug || i == Inject::Gone)
            return timing::UpdateLost(FailedBlock, FailedFrame);
        if (!failed) return timing::UpdateRoad(2);
        // The stalled reply's tail comes in late and spoils the next receive.
        return timing::UpdateRecovered(2, FailedFrame, Waited(i), i == Inject::Stall ? 2 : 1);
    }
    return {};
}

// --- The roads --------------------------------------------------------------------

struct RoadSetup {
    std::vector<std::string> cli;      // after the program's name
    std::vector<std::string> scenario; // lines for the cable
    std::string inject;                // the injection line, KIND appended
    std::string out;                   // stdout on success: the whole, or its last line
    std::string shows;                 // ... and one line it must hold
};

RoadSetup Setup(Road r, const std::string& firmware) {
    switch (r) {
    case Road::Id:
        return {{"id"}, {"id MATRIX ID 7"}, "inject reply 2 ", "MATRIX ID 7\n", ""};
    case Road::Faults1:
        // Spread over the three replies: the read must gather them in order.
        return {{"faults", "--year", "1998", "--model", "Astra-F"},
                {"vehicle 1", "data 1 0C 00 00 15 2C", "data 2 59 38", "data 3 00"},
                "inject reply 3 ",
                "5 errors\n",
                "21 - Driver airbag - short circuit to earth\n"};
    case Road::Faults4:
        return {{"faults", "--year", "2002", "--model", "Agila"},
                {"vehicle 4", "data 1 0D 90 15 00 90 01 00", "data 2 86 70 00 90 88 00"},
                "inject reply 3 ",
                "2 errors\n",
                "B0088   Side airbag, passenger side - short circuit to positive\n"};
    case Road::Faults5:
        return {{"faults", "--year", "2002", "--model", "Corsa-C"},
                {"vehicle 5", "data 1 0A 86 70 00 90 00 00 A0 50 00"},
                "inject reply 3 ",
                "3 errors\n",
                "B1000   SRS control module/crash data stored\n"};
    case Road::Flash:
        return {{"flash", firmware},
                {},
                "inject block " + std::to_string(FailedBlock) + " data " +
                    std::to_string(FailedFrame - 1) + " ",
                "Update completed successfully !\n",
                ""};
    }
    return {};
}

std::string InjectionLine(const RoadSetup& road, Inject i) {
    switch (i) {
    case Inject::None:
    case Inject::Missing:
    case Inject::Held:
        return "";
    case Inject::Gone:
        return road.inject + "unplug";
    default:
        return road.inject + Name(i);
    }
}

// --- Running the rows -----------------------------------------------------------

struct Case {
    const Row* row = nullptr;
    std::unique_ptr<SimProcess> sim;
    std::string device; // what COM1 points to
    std::string firmware;
    Bytes file;
    RoadSetup road;
    rs232::ComPort holder; // held by "another program"
    RunResult result;
    bool portFree = false;
};

std::unique_ptr<Case> Prepare(const Row& row, int n) {
    auto c = std::make_unique<Case>();
    c->row = &row;
    c->file = RomOf(2);
    // The file is written into the cable's folder, which exists once it runs.
    std::vector<std::string> args{"-e", "replug " +
                                            std::string(row.inject == Inject::Gone ? "-1" : "300")};
    const RoadSetup proto = Setup(row.road, "");
    for (const auto& l : proto.scenario) {
        args.push_back("-e");
        args.push_back(l);
    }
    if (const std::string inj = InjectionLine(proto, row.inject); !inj.empty()) {
        args.push_back("-e");
        args.push_back(inj);
    }
    c->sim = std::make_unique<SimProcess>(args);
    c->firmware = WriteBytes(c->sim->dir() + "/fw" + std::to_string(n) + ".bin", c->file);
    c->road = Setup(row.road, c->firmware);
    c->device = row.inject == Inject::Missing ? c->sim->dir() + "/no-such-port" : c->sim->link();
    return c;
}

// The link of an unplugged cable comes back after its replug delay.
bool PortFreeAfterwards(const std::string& link) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        if (rs232::OpenComDevice(link)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void RunCli(Case& c) {
    std::vector<std::string> argv{SimProcess::CliBinary()};
    argv.insert(argv.end(), c.road.cli.begin(), c.road.cli.end());
    c.result = test::Run(argv, {"SRSDIAG_COM1=" + c.device});
}

// The cable answers 150 ms after a frame at the latest, purge or not. When the
// program was kept off the processor longer than that between a frame and
// its purge, the purge dropped the answer: the row tells nothing about the
// program, and it runs again.
// stderr without the update's "block N of M" lines, which a log of a flash
// gets where stderr is no terminal: the matrix looks at the outcome.
std::string WithoutProgress(const std::string& err) {
    std::string out;
    std::size_t at = 0;
    while (at < err.size()) {
        std::size_t end = err.find('\n', at);
        end = end == std::string::npos ? err.size() : end + 1;
        const std::string line = err.substr(at, end - at);
        if (line.rfind("block ", 0) != 0 || line.find(" of ") == std::string::npos) out += line;
        at = end;
    }
    return out;
}

bool Inconclusive(const Case& c) {
    const bool asExpected = c.result.exitCode == c.row->exitCode &&
                            WithoutProgress(c.result.err).rfind(c.row->err, 0) == 0;
    return !asExpected && c.sim->log().find("no purge seen") != std::string::npos;
}

TEST(Matrix, EveryRoadAgainstEveryFault) {
    std::vector<std::unique_ptr<Case>> cases;
    int n = 0;
    for (const Row& row : Matrix())
        cases.push_back(Prepare(row, n++));

    // Held for the whole run, exclusively, as another program would.
    for (auto& c : cases) {
        if (c->row->inject != Inject::Held) continue;
        rs232::OpenResult held = rs232::OpenComDevice(c->device);
        ASSERT_TRUE(held) << held.error.reason;
        c->holder = std::move(held.port);
    }

    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t k = next++; k < cases.size(); k = next++)
            RunCli(*cases[k]);
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < 8; ++t)
        pool.emplace_back(worker);
    for (auto& t : pool)
        t.join();

    for (auto& c : cases) {
        rs232::CloseComPort(c->holder);
        for (int again = 0; again < 2 && Inconclusive(*c); ++again) {
            std::printf("rerun %s / %s: the cable answered before the purge\n", Name(c->row->road),
                        Name(c->row->inject));
            c = Prepare(*c->row, n++);
            RunCli(*c);
        }
        if (c->row->inject != Inject::Gone) c->portFree = PortFreeAfterwards(c->sim->link());
    }

    std::printf("| road | injection | exit | stderr | seconds | least | bound | allowed |\n"
                "|---|---|---|---|---|---|---|---|\n");
    for (const auto& cp : cases) {
        const Case& c = *cp;
        const Row& row = *c.row;
        RunResult r = c.result;
        r.err = WithoutProgress(r.err);
        const timing::Bounds b = Timing(row);
        const double allowed = b.Allowed();
        const std::string firstLine = r.err.substr(0, r.err.find('\n'));
        std::printf("| %s | %s | %d | %s | %.2f | %.2f | %.2f | %.2f |\n", Name(row.road),
                    Name(row.inject), r.exitCode, firstLine.c_str(), r.seconds, b.least, b.most,
                    allowed);

        SCOPED_TRACE(std::string(Name(row.road)) + " / " + Name(row.inject));
        EXPECT_LT(r.exitCode, 128) << "crashed";
        EXPECT_EQ(r.exitCode, row.exitCode) << r.err << "the cable's log:\n" << c.sim->log();
        if (OpensPort(row.inject)) {
            std::string err = row.err;
            // An update stopped after a block frame went out says where, and the way back.
            if (row.road == Road::Flash && row.exitCode != 0)
                err += WayBack(FailedBlock, 2, c.firmware) + "\n";
            EXPECT_EQ(r.err, err);
        } else {
            EXPECT_EQ(r.err.rfind(row.err, 0), 0u) << r.err;
            const int reason = row.inject == Inject::Missing ? ENOENT : EBUSY;
            EXPECT_NE(r.err.find("Device: " + c.device + "\nReason: " + std::strerror(reason)),
                      std::string::npos)
                << r.err;
        }
        if (row.exitCode == 0) {
            EXPECT_GE(r.out.size(), c.road.out.size());
            EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), c.road.out.size())),
                      c.road.out);
            EXPECT_NE(r.out.find(c.road.shows), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.out, "");
        }

        EXPECT_GE(r.seconds, b.least);
        EXPECT_LE(r.seconds, allowed);

        if (row.inject == Inject::Gone)
            EXPECT_FALSE(std::filesystem::exists(c.sim->link())) << "the cable came back";
        else
            EXPECT_TRUE(c.portFree) << "the port is not free afterwards";

        if (row.road == Road::Flash) {
            // The cable holds the header and whole blocks of the file, in
            // order, never anything else; all of them exactly on success.
            const Bytes got = ReadBytes(c.sim->firmwarePath());
            if (row.exitCode == 0)
                EXPECT_EQ(got, AcceptedOf(c.file, 2));
            else
                EXPECT_TRUE(got == AcceptedOf(c.file, 0) || got == AcceptedOf(c.file, 1));
            EXPECT_EQ(c.sim->log().find("violation"), std::string::npos) << c.sim->log();
        }
    }
}

} // namespace
} // namespace srs::test
