// SPDX-License-Identifier: GPL-3.0-or-later
// The USB serial adapter between the cable and the line: when its latency
// timer lets bytes through, and the core's roads through a 16 ms adapter
// with echo, at every phase of its timer, on a clock that jumps.
#include <gtest/gtest.h>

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
#include "vcable/adapter.h"
#include "vcable/clock.h"
#include "vcable/model_line.h"
#include "vcable/scenario_of.h"

namespace srs::vcable {
namespace {

using std::chrono::milliseconds;

Time Ms(double ms) {
    return std::chrono::duration_cast<Time>(std::chrono::duration<double, std::milli>(ms));
}

// What the host has at each time asked, in the order asked.
std::vector<std::size_t> HandedOver(Adapter& a, const std::vector<double>& bytesAt,
                                    const std::vector<double>& askAt) {
    std::vector<std::pair<double, bool>> events; // time, true for a byte
    for (double t : bytesAt)
        events.push_back({t, true});
    for (double t : askAt)
        events.push_back({t, false});
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::size_t> got;
    std::size_t total = 0;
    for (const auto& [t, byte] : events) {
        if (byte) {
            a.FromCable(Ms(t), 0x55);
        } else {
            a.AdvanceTo(Ms(t));
            total += a.TakeOutput().size();
            got.push_back(total);
        }
    }
    return got;
}

TEST(Adapter, LetsBytesThroughWhenItsTimerRunsOut) {
    const struct {
        const char* name;
        int latencyMs;
        std::vector<double> bytesAt, askAt;
        std::vector<std::size_t> has; // bytes handed over by each ask
    } cases[] = {
        {"off: each byte at once", 0, {0.5, 3.5}, {0.5, 3.5}, {1, 2}},
        {"a byte waits for the end of the period", 16, {2}, {15.9, 16}, {0, 1}},
        // A byte does not start the timer again: bytes 3 ms apart go with
        // the period they came in.
        {"bytes 3 ms apart", 16, {1, 4, 7, 10, 13, 16.5, 19}, {15.9, 16, 31.9, 32}, {0, 5, 5, 7}},
        // An idle adapter hands over status bytes every period: the timer
        // runs from the last of them, not from the byte.
        {"a byte after an idle while", 16, {40}, {47.9, 48}, {0, 1}},
        {"1 ms", 1, {0.2, 0.4, 1.5}, {0.9, 1, 2}, {0, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Adapter a({milliseconds(c.latencyMs), false});
        EXPECT_EQ(HandedOver(a, c.bytesAt, c.askAt), c.has);
    }
}

// A full packet goes at once and starts the next period.
TEST(Adapter, SendsAFullPacketAtOnce) {
    Adapter a({milliseconds(16), false});
    for (std::size_t i = 0; i < Adapter::PacketBytes + 1; ++i)
        a.FromCable(Ms(5), static_cast<std::uint8_t>(i));
    EXPECT_EQ(a.TakeOutput().size(), Adapter::PacketBytes);
    a.AdvanceTo(Ms(20.9));
    EXPECT_TRUE(a.TakeOutput().empty());
    EXPECT_EQ(a.NextWake(), Ms(21));
    a.AdvanceTo(Ms(21));
    EXPECT_EQ(a.TakeOutput(), Bytes{Adapter::PacketBytes});
    EXPECT_EQ(a.NextWake(), std::nullopt);
}

// The echo takes the same way as the cable's bytes, in the order the line
// had them; without echo the program's bytes do not come back. Unplugged,
// it drops what it held.
TEST(Adapter, EchoesThroughTheTimer) {
    Adapter echo({milliseconds(16), true}), plain({milliseconds(16), false});
    for (Adapter* a : {&echo, &plain}) {
        a->FromProgram(Ms(1), 0x2F);
        a->FromCable(Ms(2), 0x06);
        a->AdvanceTo(Ms(15));
        EXPECT_TRUE(a->TakeOutput().empty());
        a->AdvanceTo(Ms(16));
    }
    EXPECT_EQ(echo.TakeOutput(), (Bytes{0x2F, 0x06}));
    EXPECT_EQ(plain.TakeOutput(), Bytes{0x06});
    echo.FromCable(Ms(17), 0x07);
    echo.Restart(Ms(18));
    echo.AdvanceTo(Ms(40));
    EXPECT_TRUE(echo.TakeOutput().empty());
}

TEST(Adapter, ReadsItsLatency) {
    std::chrono::milliseconds l{5};
    EXPECT_TRUE(ParseLatency("off", l));
    EXPECT_EQ(l.count(), 0);
    EXPECT_TRUE(ParseLatency("16", l));
    EXPECT_EQ(l.count(), 16);
    EXPECT_TRUE(ParseLatency("1", l));
    EXPECT_EQ(l.count(), 1);
    for (const char* bad : {"", "2", "016", "16ms", "-1"})
        EXPECT_FALSE(ParseLatency(bad, l)) << bad;
}

enum class Road { Identity, FaultRead, Update };

// Through a 16 ms adapter with echo the echo comes late: the purge after the
// wake-up leaves the end of its echo in the adapter, and that end comes
// ahead of the reply. Every road still ends as it would on a direct line,
// whatever the phase of the adapter's timer when the program starts.
TEST(Adapter, EchoThroughTheTimerIsNoAnswer) {
    const test::TempDir dir;
    const Bytes rom = test::RomOf(1);
    const struct {
        const char* name;
        Road road;
        std::vector<std::string> scenario;
        std::string shown;
    } cases[] = {
        {"identity", Road::Identity, {"id ECHO ID"}, "ECHO ID"},
        // Codes 12 and 32 from a type 1 module.
        {"fault read", Road::FaultRead, {"vehicle 1", "data 1 06 00 00 0C 20"}, "2 errors"},
        {"fault read, a data reply equal to its request",
         Road::FaultRead,
         {"vehicle 1", "data 1 06 00 00", "data 2 4F"},
         "1 error"},
        {"update", Road::Update, {}, ""},
    };
    for (const auto& c : cases) {
        for (int phase = 0; phase < 16; phase += 3) {
            SCOPED_TRACE(std::string(c.name) + ", timer phase " + std::to_string(phase) + " ms");
            CableModel model(ScenarioOf(c.scenario));
            VirtualClock clock(Time{milliseconds(1000)});
            Adapter adapter({milliseconds(16), true}, Time{milliseconds(1000 - phase)});
            test::RecordingIO io({.realTime = false});
            test::ClockedIO clocked(io, clock);
            const CablePort port{"adapter", [&]() -> std::unique_ptr<Line> {
                                     return std::make_unique<ModelLine>(model, clock, &adapter);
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
                ASSERT_EQ(io.messages.size(), 1u);
                EXPECT_EQ(io.messages[0].text, "Update completed successfully !");
                EXPECT_EQ(model.Firmware(), test::AcceptedOf(rom, 1));
                io.messages.clear();
                break;
            }
            }
            EXPECT_TRUE(io.messages.empty()) << io.messages[0].text;
            EXPECT_EQ(shown, c.shown);
        }
    }
}

} // namespace
} // namespace srs::vcable
