// SPDX-License-Identifier: GPL-3.0-or-later
// An echo is not an answer, nor is a cable's second copy of one: each road
// through the core's procedures over a line that hands back every byte sent
// (a loopback plug, a K-line adapter with echo), with and without a cable
// answering behind the echo, and with a cable that answers twice; and a real
// answer that looks just like the echo is still the answer. On the cable
// model with a clock that jumps, so the echo comes exactly where a real line
// puts it: each byte a millisecond after it was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cable/identity.h"
#include "faults/read.h"
#include "support/clocked_io.h"
#include "support/recording_io.h"
#include "support/rom_file.h"
#include "support/temp_dir.h"
#include "update/flash.h"
#include "vcable/clock.h"
#include "vcable/model_line.h"
#include "vcable/scenario_of.h"

namespace srs::vcable {
namespace {

enum class Road { Identity, FaultRead, Update };

struct EchoCase {
    const char* name;
    Road road;
    std::vector<std::string> scenario;
    std::string message; // the one message shown
    std::string shown;   // the identity or the fault count afterwards
    std::size_t echoes;  // frames dropped as the line's echo
    std::string fault;   // a line the fault read's report holds; "" for none asked
};

// Frames that meet their echo: each one sent without a purge after it. A
// wake-up's or an opening's echo goes with the purge that follows them.
constexpr std::size_t IdentityFrames = 1;    // the query
constexpr std::size_t FaultFrames = 3;       // the data requests
constexpr std::size_t UpdateFrames = 1 + 18; // the status query, one block

// The second data reply of a type 1 module holding code 79 alone is the
// request byte for byte: reply code 0x45, the one data byte 'O'.
const std::vector<std::string> Code79{"vehicle 1", "data 1 06 00 00", "data 2 4F"};
const char* const Code79Line = "79 - Front side crash sensor, driver side";

std::vector<std::string> WithEcho(std::vector<std::string> scenario) {
    scenario.insert(scenario.begin(), "echo");
    return scenario;
}

const EchoCase Cases[] = {
    {"identity, a line that only echoes",
     Road::Identity,
     {"echo only"},
     "No communication. Turn power OFF/ON !",
     "(unchanged)",
     IdentityFrames,
     ""},
    {"identity, an answer behind the echo",
     Road::Identity,
     {"echo", "id ECHO ID"},
     "",
     "ECHO ID",
     IdentityFrames,
     ""},
    {"fault read, a line that only echoes",
     Road::FaultRead,
     {"echo only"},
     "No communication, power OFF/ON !",
     "",
     0,
     ""},
    // Codes 12 and 32 from a type 1 module.
    {"fault read, answers behind the echoes",
     Road::FaultRead,
     {"echo", "vehicle 1", "data 1 06 00 00 0C 20"},
     "",
     "2 errors",
     FaultFrames,
     ""},
    {"fault read, a data reply equal to its request", Road::FaultRead, Code79, "", "1 error", 0,
     Code79Line},
    {"fault read, the same reply behind the echoes", Road::FaultRead, WithEcho(Code79), "",
     "1 error", FaultFrames, Code79Line},
    {"update, a line that only echoes",
     Road::Update,
     {"echo only"},
     "No communication !",
     "",
     0,
     ""},
    {"update, answers behind the echoes",
     Road::Update,
     {"echo"},
     "Update completed successfully !",
     "",
     UpdateFrames,
     ""},
    // A cable that answers twice: the copy is no answer either, nor the
    // echo's, whenever it comes before the next frame is out.
    {"identity, answered twice behind the echo",
     Road::Identity,
     {"echo", "twice", "id TWICE"},
     "",
     "TWICE",
     IdentityFrames,
     ""},
    {"update, answered twice behind the echoes",
     Road::Update,
     {"echo", "twice"},
     "Update completed successfully !",
     "",
     UpdateFrames,
     ""},
    {"update, a commit refused once, answered twice",
     Road::Update,
     {"twice", "commit 1 15"},
     "Update completed successfully !",
     "",
     0,
     ""},
    {"update, a commit refused once, answered twice a byte gap apart",
     Road::Update,
     {"twice gap", "commit 1 15"},
     "Update completed successfully !",
     "",
     0,
     ""},
    {"update, a commit refused once, answered twice, the copy late",
     Road::Update,
     {"twice late", "commit 1 15"},
     "Update completed successfully !",
     "",
     0,
     ""},
};

std::size_t EchoesIn(const std::vector<std::string>& trace) {
    return static_cast<std::size_t>(std::count_if(trace.begin(), trace.end(), [](const auto& l) {
        return l.size() > 8 && l.compare(l.size() - 8, 8, "  [echo]") == 0;
    }));
}

TEST(Echo, IsNoAnswer) {
    const test::TempDir dir;
    const Bytes rom = test::RomOf(1);
    for (const EchoCase& c : Cases) {
        SCOPED_TRACE(c.name);
        CableModel model(ScenarioOf(c.scenario));
        VirtualClock clock;
        test::RecordingIO io({.realTime = false});
        test::ClockedIO clocked(io, clock);
        const CablePort port{"echo", [&]() -> std::unique_ptr<Line> {
                                 return std::make_unique<ModelLine>(model, clock);
                             }};
        std::string shown;
        switch (c.road) {
        case Road::Identity:
            ReadUnitId(port, clocked);
            shown = io.unitId;
            break;
        case Road::FaultRead: {
            FaultBuffer FaultData{};
            ReadFaultCodes(port, FaultData, clocked, true, "Astra-F");
            shown = io.count;
            break;
        }
        case Road::Update: {
            UpdateState s;
            s.RomFileName = test::WriteBytes(dir.path() + "/fw.bin", rom);
            StartUpdate(port, s, clocked, "fw.bin");
            const bool completed = c.message == "Update completed successfully !";
            EXPECT_EQ(model.Firmware(), completed ? test::AcceptedOf(rom, 1) : Bytes{});
            break;
        }
        }
        ASSERT_EQ(io.messages.size(), c.message.empty() ? 0u : 1u);
        if (!c.message.empty()) {
            EXPECT_EQ(io.messages[0].text, c.message);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(EchoesIn(io.trace), c.echoes);
        if (!c.fault.empty()) {
            EXPECT_NE(std::find(io.report.begin(), io.report.end(), c.fault), io.report.end());
        }
    }
}

} // namespace
} // namespace srs::vcable
