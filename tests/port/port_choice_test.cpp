// SPDX-License-Identifier: GPL-3.0-or-later
// Which port the cable is on: the order of the sources, the automatic
// choice, and what a chosen value opens.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cable/port_choice.h"
#include "rs232/rs232.h"

namespace srs {

// Names in failure messages instead of the enum's bytes.
void PrintTo(PortSource s, std::ostream* os) {
    *os << SourceText(s);
}

namespace {

using Opt = std::optional<std::string>;
// A source that is not set at all, unlike an empty string, which is set but names nothing. The
// rows check both, and both pass the choice on to the next source.
const Opt None = std::nullopt;
const std::string Com1 = "/dev/ttyS0";
const std::string Usb0 = "/dev/ttyUSB0";
const std::string Usb1 = "/dev/ttyUSB1";

// Rows fill this by position, so the order of the fields must match the tables below.
struct RuleCase {
    const char* name;
    // In order of precedence: the first that names a port wins.
    Opt device, env, saved;
    bool com1Uart;
    // Decides only when COM1 has no UART and there is exactly one entry.
    std::vector<std::string> adapters;
    // A named port comes back as it was written, so "Demo" keeps its capital, while "auto" gives
    // way to the port it leads to.
    std::string value;
    PortSource source;
};

// An empty source is passed over, but "auto" ends the search. With "auto" in the environment, Usb1
// saved and Usb0 as the one adapter, the result is Usb0 and the saved port is not used.
TEST(PortRule, FirstSourceThatNamesAPortWinsThenAutomatic) {
    using S = PortSource;
    // clang-format off
    const RuleCase cases[] = {
        // Automatic: COM1 with a UART, else the one adapter, else COM1.
        {"nothing anywhere", None, None, None, false, {}, Com1, S::AutoDefault},
        {"COM1 has a UART", None, None, None, true, {}, Com1, S::AutoCom1},
        {"COM1 before the one adapter", None, None, None, true, {Usb0}, Com1, S::AutoCom1},
        {"the one adapter", None, None, None, false, {Usb0}, Usb0, S::AutoAdapter},
        {"two adapters: which is unknown", None, None, None, false, {Usb0, Usb1}, Com1,
         S::AutoDefault},
        {"two adapters and COM1", None, None, None, true, {Usb0, Usb1}, Com1, S::AutoCom1},
        // The saved choice beats automatic, present or not.
        {"saved", None, None, Usb1, true, {Usb0}, Usb1, S::Saved},
        {"saved port that has gone", None, None, "/dev/ttyUSB7", false, {Usb0}, "/dev/ttyUSB7",
         S::Saved},
        {"saved demo", None, None, "demo", false, {}, "demo", S::Saved},
        {"saved auto", None, None, "auto", false, {Usb0}, Usb0, S::AutoAdapter},
        {"saved empty", None, None, "", true, {}, Com1, S::AutoCom1},
        // The environment beats the saved choice.
        {"environment", None, "/dev/ttyACM0", Usb1, false, {Usb0}, "/dev/ttyACM0", S::Environment},
        {"environment empty", None, "", Usb1, false, {}, Usb1, S::Saved},
        {"environment demo", None, "demo", Usb1, false, {}, "demo", S::Environment},
        {"environment auto passes over the saved port", None, "auto", Usb1, false, {Usb0}, Usb0,
         S::AutoAdapter},
        // --device beats everything.
        {"device option", "COM7", "/dev/ttyACM0", Usb1, true, {Usb0}, "COM7", S::DeviceOption},
        {"device option alone", "/tmp/link", None, None, false, {}, "/tmp/link", S::DeviceOption},
        {"device option empty", "", "/dev/ttyACM0", None, false, {}, "/dev/ttyACM0",
         S::Environment},
        {"device option AUTO", "AUTO", "/dev/ttyACM0", Usb1, false, {Usb0}, Usb0, S::AutoAdapter},
        {"device option demo", "Demo", None, Usb1, false, {}, "Demo", S::DeviceOption},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each row, so no source carries over from the one before.
        PortSources s;
        s.deviceOption = c.device;
        s.environment = c.env;
        s.saved = c.saved;
        s.automatic = {c.com1Uart, c.adapters};
        s.com1 = Com1;
        const PortChoice got = ChoosePort(s);
        EXPECT_EQ(got.value, c.value);
        // The value alone would not tell the cases apart: Com1 is the answer both when it has a
        // UART and when nothing better is found.
        EXPECT_EQ(got.source, c.source);
    }
}

// Value and device are the same here, and the remaining fields keep their defaults.
rs232::SerialPortInfo Port(const std::string& value, bool usb) {
    rs232::SerialPortInfo p;
    p.value = p.device = value;
    p.usb = usb;
    return p;
}

// Checks how a listing is reduced to the two facts that the automatic choice above works from.
TEST(PortRule, WhatAutomaticSeesInAListing) {
    const struct {
        const char* name;
        std::vector<rs232::SerialPortInfo> ports;
        std::string com1;
        bool com1Uart;
        // In the order listed, each once and without COM1. A duplicate would matter: the rule
        // takes two adapters as unknown and falls back to COM1, though only one is plugged in.
        std::vector<std::string> adapters;
    } cases[] = {
        {"nothing plugged in", {}, Com1, false, {}},
        {"COM1 and an adapter", {Port(Com1, false), Port(Usb0, true)}, Com1, true, {Usb0}},
        {"another machine port is not COM1", {Port("/dev/ttyS1", false)}, Com1, false, {}},
        {"two adapters",
         {Port("/dev/ttyACM0", true), Port(Usb0, true)},
         Com1,
         false,
         {"/dev/ttyACM0", Usb0}},
        // A USB adapter renumbered as COM1 in the Device Manager is COM1.
        {"adapter as COM1", {Port("COM1", true), Port("COM7", true)}, "COM1", true, {"COM7"}},
        {"one adapter listed twice", {Port(Usb0, true), Port(Usb0, true)}, Com1, false, {Usb0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AutoView v = SeeAutomatic(c.ports, c.com1);
        EXPECT_EQ(v.com1HasUart, c.com1Uart);
        EXPECT_EQ(v.usbAdapters, c.adapters);
    }
}

TEST(PortRule, ValueToThePortOpened) {
    // Its line maker returns an empty pointer, which is enough because the test looks only at the
    // device name and the kind of port and never opens the line.
    const auto demo = [] { return CablePort{"demo", [] { return std::unique_ptr<Line>(); }}; };
#ifdef _WIN32
    const std::string com7 = "\\\\.\\COM7";
#else
    // Counted from 0, so COM7 is ttyS6.
    const std::string com7 = "/dev/ttyS6";
#endif
    const struct {
        std::string value;
        // When false, an empty function is passed, and "demo" is then treated as a device name.
        bool withDemo;
        std::string device; // the device opened for it
        bool inProcess;
    } cases[] = {
        {"demo", true, "demo", true},
        {"DEMO", true, "demo", true},
        {"demo", false, "demo", false}, // no cable model: a name like any other
        {"/dev/ttyUSB0", true, "/dev/ttyUSB0", false},
        {"COM7", true, com7, false},
        {"demolition", true, "demolition", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Naming the function type in one branch lets the lambda in the other convert to it; the
        // two would otherwise have no common type.
        const CablePort p = PortOfValue(c.value, c.withDemo ? demo : std::function<CablePort()>());
        // The path is resolved before comparing, so the row holds whether the port keeps the name
        // as typed or the device behind it.
        EXPECT_EQ(rs232::DevicePathOf(p.device), c.device);
        EXPECT_EQ(p.IsInProcess(), c.inProcess);
    }
}

} // namespace
} // namespace srs
