// SPDX-License-Identifier: GPL-3.0-or-later
// The low-latency request as its pure steps: what an open asks the driver
// for, what it concludes from the flags read back, and what the close puts
// back. The calls into the driver are thin; a pseudo-terminal's refusal is
// in tests/link.
#include <gtest/gtest.h>

#include <optional>

#include "rs232/rs232.h"

namespace rs232 {
namespace {

constexpr int Other = 0x0010 | 0x0400; // flags of the driver's own, kept throughout
constexpr int Low = LowLatencyFlag;

TEST(LowLatency, RequestAndRestore) {
    const struct {
        const char* what;
        std::optional<int> before;
        bool write;   // the open writes flags
        int written;  // those flags
        bool writeOk; // the driver took the write
        std::optional<int> after;
        LowLatency state;
        bool restore;
    } cases[] = {
        {"off: asked and granted", Other, true, Other | Low, true, Other | Low, LowLatency::Granted,
         true},
        {"on already: left alone, nothing to undo", Other | Low, false, 0, false, Other | Low,
         LowLatency::Granted, false},
        {"no TIOCGSERIAL (a pseudo-terminal)", std::nullopt, false, 0, false, std::nullopt,
         LowLatency::Refused, false},
        {"the write refused", Other, true, Other | Low, false, Other, LowLatency::Refused, false},
        {"written, but not kept", Other, true, Other | Low, true, Other, LowLatency::Refused,
         false},
        {"written, read back failed", Other, true, Other | Low, true, std::nullopt,
         LowLatency::Refused, false},
        {"nothing else set", 0, true, Low, true, Low, LowLatency::Granted, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LowLatencyPlan plan = PlanLowLatency(c.before);
        EXPECT_EQ(plan.write, c.write);
        if (c.write) {
            EXPECT_EQ(plan.flags, c.written);
        }
        const LowLatencyResult r = LowLatencyOutcome(c.before, plan.write && c.writeOk, c.after);
        EXPECT_EQ(r.state, c.state);
        EXPECT_EQ(r.restoreAtClose, c.restore);
    }
    // The close clears only the flag, over whatever the driver has by then.
    EXPECT_EQ(FlagsToRestore(Other | Low), Other);
    EXPECT_EQ(FlagsToRestore(Other | 0x0001 | Low), Other | 0x0001);
    EXPECT_EQ(FlagsToRestore(Other), Other);
    EXPECT_STREQ(LowLatencyName(LowLatency::Refused), "refused");

    const struct {
        LowLatency state;
        std::optional<int> ms;
        const char* note;
    } notes[] = {
        {LowLatency::Granted, 1, "Port: low latency granted, latency timer 1 ms"},
        {LowLatency::Granted, std::nullopt, "Port: low latency granted"},
        {LowLatency::Refused, 16, "Port: low latency refused by the driver, latency timer 16 ms"},
        // A pseudo-terminal: nothing worth a line in every trace.
        {LowLatency::Refused, std::nullopt, ""},
        {LowLatency::NotAsked, 16, ""},
    };
    for (const auto& n : notes)
        EXPECT_EQ(LowLatencyNote(n.state, n.ms), n.note);
}

} // namespace
} // namespace rs232
