// SPDX-License-Identifier: GPL-3.0-or-later
// The "Cable port" submenu every window builds from: the entries for each
// way the port was decided.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controller/port_menu.h"

namespace srs {
namespace {

std::vector<rs232::SerialPortInfo> Plugged() {
    rs232::SerialPortInfo usb;
    usb.value = usb.device = "/dev/ttyUSB0";
    usb.name = "ttyUSB0";
    usb.friendly = "FTDI FT232R USB UART (ttyUSB0)";
    usb.usb = true;
    rs232::SerialPortInfo bare; // no friendly name known
    bare.value = bare.device = "/dev/ttyS0";
    bare.name = "ttyS0";
    return {usb, bare};
}

PortInUse Using(const std::string& value, PortSource source) {
    PortInUse use;
    use.choice = {value, source};
    return use;
}

// "*" marks the checked entry, "-" a greyed one.
std::vector<std::string> Shown(const std::vector<MenuEntry>& menu) {
    std::vector<std::string> shown;
    for (const auto& e : menu)
        shown.push_back((e.checked ? "*" : "") + std::string(e.enabled ? "" : "-") + e.label);
    return shown;
}

TEST(PortMenu, EntriesForEachWayThePortWasDecided) {
    const std::string Fx = "FTDI FT232R USB UART (ttyUSB0)";
    const std::string Demo = "Demo cable (no hardware)";
    const struct {
        const char* name;
        PortInUse use;
        std::vector<std::string> shown;
    } cases[] = {
        {"automatic",
         Using("/dev/ttyUSB0", PortSource::AutoAdapter),
         {"*Automatic", Fx, "/dev/ttyS0", Demo}},
        {"a saved port that is plugged in",
         Using("/dev/ttyUSB0", PortSource::Saved),
         {"Automatic", "*" + Fx, "/dev/ttyS0", Demo}},
        {"a saved port that has gone",
         Using("/dev/ttyUSB9", PortSource::Saved),
         {"Automatic", Fx, "/dev/ttyS0", "*ttyUSB9 (not found)", Demo}},
        {"the demo", Using("demo", PortSource::Saved), {"Automatic", Fx, "/dev/ttyS0", "*" + Demo}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto menu = PortMenu(c.use, Plugged());
        EXPECT_EQ(Shown(menu), c.shown);
        EXPECT_EQ(menu.back().value, "demo");
    }

    // Set from outside: nothing here would count, so all is greyed under a
    // first entry that says why.
    for (const auto source : {PortSource::Environment, PortSource::DeviceOption}) {
        const auto shown = Shown(PortMenu(Using("/dev/ttyUSB0", source), Plugged()));
        ASSERT_EQ(shown.size(), 5u);
        EXPECT_EQ(shown[0].rfind("*-Set by ", 0), 0u) << shown[0];
        EXPECT_NE(shown[0].find("/dev/ttyUSB0"), std::string::npos) << shown[0];
        EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()),
                  (std::vector<std::string>{"-Automatic", "-" + Fx, "-/dev/ttyS0", "-" + Demo}));
    }
}

// A port whose chip is known is named by it; the value chosen stays the
// port's own, and About names the adapter of the port in use.
TEST(PortMenu, AdapterNamesTheEntry) {
    std::vector<rs232::SerialPortInfo> ports = Plugged();
    rs232::SerialPortInfo ch340;
    ch340.value = ch340.device = "/dev/ttyUSB1";
    ch340.name = "ttyUSB1";
    ch340.friendly = "1a86 USB Serial (ttyUSB1)";
    ch340.usb = true;
    rs232::UsbIds ids;
    ids.vid = 0x1a86;
    ids.pid = 0x7523;
    ch340.adapter = rs232::AdapterOf(ids);
    ports.push_back(ch340);

    const auto menu = PortMenu(Using("/dev/ttyUSB1", PortSource::Saved), ports);
    EXPECT_EQ(Shown(menu),
              (std::vector<std::string>{"Automatic", "FTDI FT232R USB UART (ttyUSB0)", "/dev/ttyS0",
                                        "*WCH CH340, ttyUSB1", "Demo cable (no hardware)"}));
    EXPECT_EQ(menu[3].value, "/dev/ttyUSB1");

    const struct {
        const char* value;
        const char* line;
    } about[] = {
        {"/dev/ttyUSB1", "Cable port: WCH CH340, ttyUSB1 (saved)"},
        // No chip known, or not listed: the value, as before.
        {"/dev/ttyUSB0", "Cable port: /dev/ttyUSB0 (saved)"},
        {"/dev/ttyUSB7", "Cable port: /dev/ttyUSB7 (saved)"},
    };
    for (const auto& a : about) {
        const std::string text = AboutText(Using(a.value, PortSource::Saved), ports);
        EXPECT_EQ(text.substr(text.rfind('\r') + 1), a.line);
    }
}

// A configuration folder of the test's own.
} // namespace
} // namespace srs
