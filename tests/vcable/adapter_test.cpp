// SPDX-License-Identifier: GPL-3.0-or-later
// The USB serial adapter between the cable and the line: when its latency
// timer lets bytes through.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "vcable/adapter.h"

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

} // namespace
} // namespace srs::vcable
