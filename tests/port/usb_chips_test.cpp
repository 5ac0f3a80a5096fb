// SPDX-License-Identifier: GPL-3.0-or-later
// The USB serial chip table: ids to chips, the system's facts to known
// trouble, and what it makes of missing or absurd values.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rs232/ports.h"
#include "rs232/usb_chips.h"

namespace rs232 {
namespace {

using O16 = std::optional<std::uint16_t>;
constexpr O16 None = std::nullopt;

UsbIds Ids(O16 vid, O16 pid, O16 bcd = None, std::optional<std::uint8_t> cls = std::nullopt) {
    UsbIds ids;
    ids.vid = vid;
    ids.pid = pid;
    ids.bcdDevice = bcd;
    ids.interfaceClass = cls;
    return ids;
}

TEST(UsbChips, IdsToChips) {
    const struct {
        UsbIds ids;
        const char* family;
        const char* name;
        bool oldPl2303;
        bool pidZero;
    } cases[] = {
        {Ids(0x0403, 0x6001, 0x0600), "ftdi", "FTDI FT232R", false, false},
        {Ids(0x0403, 0x6001, 0x0400), "ftdi", "FTDI FT232BM", false, false},
        // The release unknown, unreadable or of no variant: the family's name.
        {Ids(0x0403, 0x6001), "ftdi", "FTDI FT232", false, false},
        {Ids(0x0403, 0x6001, 0xffff), "ftdi", "FTDI FT232", false, false},
        {Ids(0x0403, 0x6001, 0x0000), "ftdi", "FTDI FT232", false, false},
        {Ids(0x0403, 0x6001, 0x1234), "ftdi", "FTDI FT232", false, false},
        {Ids(0x0403, 0x6015, 0x1000), "ftdi", "FTDI FT231X", false, false},
        {Ids(0x0403, 0x6014, 0x0900), "ftdi", "FTDI FT232H", false, false},
        {Ids(0x0403, 0x6010, 0x0700), "ftdi", "FTDI FT2232H", false, false},
        {Ids(0x0403, 0x0000, 0x0600), "ftdi", "FTDI (product id 0000)", false, true},
        {Ids(0x1a86, 0x7523, 0x0254), "ch34x", "WCH CH340", false, false},
        {Ids(0x1a86, 0x5523), "ch34x", "WCH CH341", false, false},
        {Ids(0x067b, 0x2303, 0x0300), "pl2303", "Prolific PL2303HXA/TA", true, false},
        {Ids(0x067b, 0x2303, 0x0400), "pl2303", "Prolific PL2303HXD", false, false},
        {Ids(0x067b, 0x2303, 0x0500), "pl2303", "Prolific PL2303TB", false, false},
        // Without its release a PL2303 is not said to be old.
        {Ids(0x067b, 0x2303), "pl2303", "Prolific PL2303", false, false},
        {Ids(0x067b, 0x23a3, 0x0100), "pl2303", "Prolific PL2303GC", false, false},
        {Ids(0x067b, 0x23c3), "pl2303", "Prolific PL2303GT", false, false},
        {Ids(0x10c4, 0xea60, 0x0100), "cp210x", "Silicon Labs CP210x", false, false},
        {Ids(0x10c4, 0xea70), "cp210x", "Silicon Labs CP2105", false, false},
        // The class names a chip that the table does not; ids it knows win.
        {Ids(0x2341, 0x0043, 0x0001, 0x02), "cdc-acm", "USB CDC-ACM", false, false},
        {Ids(None, None, None, 0x02), "cdc-acm", "USB CDC-ACM", false, false},
        {Ids(0x0403, 0x6001, 0x0600, 0x02), "ftdi", "FTDI FT232R", false, false},
        {Ids(0x2341, 0x0043, None, 0xff), "", "", false, false},
        // Missing and absurd ids.
        {Ids(None, None), "", "", false, false},
        {Ids(0x0403, None, 0x0600), "", "", false, false},
        {Ids(None, 0x6001, 0x0600), "", "", false, false},
        {Ids(0xffff, 0xffff), "", "", false, false},
        {Ids(0x0403, 0xffff), "", "", false, false},
        {Ids(0x0000, 0x0000), "", "", false, false},
        {Ids(0x1a86, 0x0000), "", "", false, false},
        {Ids(0x0403, 0x1234), "", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.ids.vid.value_or(0xdead)) + ":" +
                     std::to_string(c.ids.pid.value_or(0xdead)));
        const UsbChip chip = IdentifyUsbChip(c.ids);
        EXPECT_EQ(FamilyKey(chip.family), c.family);
        EXPECT_EQ(chip.name, c.name);
        EXPECT_EQ(chip.oldPl2303, c.oldPl2303);
        EXPECT_EQ(chip.ftdiPidZero, c.pidZero);
    }
}

TEST(UsbChips, KnownTroubleDependsOnTheSystem) {
    const UsbChip ftdiZero = IdentifyUsbChip(Ids(0x0403, 0x0000));
    const UsbChip oldPl = IdentifyUsbChip(Ids(0x067b, 0x2303, 0x0300));
    const UsbChip newPl = IdentifyUsbChip(Ids(0x067b, 0x23c3));
    const UsbChip ch340 = IdentifyUsbChip(Ids(0x1a86, 0x7523));
    const UsbChip acm = IdentifyUsbChip(Ids(0x2341, 0x0043, None, 0x02));
    const UsbChip ft232r = IdentifyUsbChip(Ids(0x0403, 0x6001, 0x0600));
    const SystemFacts linux{HostSystem::Linux, false, false};
    const SystemFacts linuxBoth{HostSystem::Linux, true, true};
    const SystemFacts windows{HostSystem::Windows, true, true};
    const SystemFacts browser{HostSystem::Browser, false, false};
    const struct {
        const char* what;
        UsbChip chip;
        SystemFacts system;
        std::vector<std::string_view> trouble;
    } cases[] = {
        {"clone, Linux", ftdiZero, linux, {"ftdi-pid-0000"}},
        {"clone, Windows", ftdiZero, windows, {"ftdi-pid-0000"}},
        {"clone, page", ftdiZero, browser, {"ftdi-pid-0000"}},
        {"old PL2303, Windows", oldPl, windows, {"old-pl2303-windows"}},
        {"old PL2303, Linux", oldPl, linuxBoth, {}},
        {"new PL2303, Windows", newPl, windows, {}},
        {"CH340, brltty", ch340, linuxBoth, {"brltty-ch340"}},
        {"CH340, no brltty", ch340, linux, {}},
        // The facts of a Linux say nothing about Windows.
        {"CH340, Windows", ch340, windows, {}},
        {"ACM, ModemManager", acm, linuxBoth, {"modemmanager-acm"}},
        {"ACM, no ModemManager", acm, linux, {}},
        {"ACM, Windows", acm, windows, {}},
        {"FT232R, everything running", ft232r, linuxBoth, {}},
        {"nothing known", UsbChip{}, linuxBoth, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string_view> keys;
        for (const AdapterTrouble t : KnownTrouble(c.chip, c.system))
            keys.push_back(TroubleKey(t));
        EXPECT_EQ(keys, c.trouble);
    }
}

TEST(UsbChips, UsableValues) {
    const std::pair<std::optional<long long>, std::optional<int>> latencies[] = {
        {1, 1},
        {16, 16},
        {254, 254},
        {0, std::nullopt},
        {255, std::nullopt},
        {-1, std::nullopt},
        {100000, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [in, out] : latencies)
        EXPECT_EQ(UsableLatencyMs(in), out) << in.value_or(-999);

    const std::pair<const char*, std::optional<std::uint16_t>> hex[] = {
        {"0403", 0x0403}, {"EA60", 0xea60}, {"ea60", 0xea60}, {"ffff", 0xffff}, {"403", None},
        {"04030", None},  {"04g3", None},   {"", None},       {"+403", None},   {" 403", None},
    };
    for (const auto& [in, out] : hex)
        EXPECT_EQ(ParseHex16(in), out) << in;

    EXPECT_EQ(UsableVendorId(0x0403u), O16(0x0403));
    EXPECT_EQ(UsableVendorId(0xffffu), None);
    EXPECT_EQ(UsableVendorId(0x10000u), None);
    EXPECT_EQ(UsableVendorId(0u), None);
    EXPECT_EQ(UsableProductId(O16(0x0403), 0u), O16(0));
    EXPECT_EQ(UsableProductId(O16(0x1a86), 0u), None);
    EXPECT_EQ(UsableProductId(None, 0u), None);
    EXPECT_EQ(UsableProductId(O16(0x0403), 0x1ffffu), None);
}

// Every entry is found by its own ids, no two entries share ids, and every
// variant names a chip of its family.
TEST(UsbChips, TheTableHoldsTogether) {
    std::set<std::pair<int, int>> seen;
    for (const ChipEntry& e : ChipTable()) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(seen.insert({e.vid, e.pid}).second);
        EXPECT_FALSE(FamilyKey(e.family).empty());
        EXPECT_EQ(IdentifyUsbChip(Ids(e.vid, e.pid)).name, e.name);
        for (const ChipVariant& v : e.variants) {
            const UsbChip chip = IdentifyUsbChip(Ids(e.vid, e.pid, v.bcdDevice));
            EXPECT_EQ(chip.name, v.name);
            EXPECT_EQ(chip.family, e.family);
        }
    }
}

TEST(UsbChips, WindowsHardwareIds) {
    const struct {
        std::vector<std::string> ids;
        O16 vid, pid, rev;
        std::optional<std::uint8_t> cls;
        const char* chip;
    } cases[] = {
        {{"USB\\VID_0403&PID_6001&REV_0600", "USB\\VID_0403&PID_6001"},
         0x0403,
         0x6001,
         0x0600,
         std::nullopt,
         "FTDI FT232R"},
        {{"FTDIBUS\\COMPORT&VID_0403&PID_6001"}, 0x0403, 0x6001, None, std::nullopt, "FTDI FT232"},
        {{"usb\\vid_1a86&pid_7523&rev_0264"}, 0x1a86, 0x7523, 0x0264, std::nullopt, "WCH CH340"},
        {{"USB\\VID_067B&PID_2303&REV_0300"},
         0x067b,
         0x2303,
         0x0300,
         std::nullopt,
         "Prolific PL2303HXA/TA"},
        {{"USB\\VID_2341&PID_0043&REV_0001&MI_00", "USB\\Class_02&SubClass_02&Prot_01",
          "USB\\Class_02"},
         0x2341,
         0x0043,
         0x0001,
         0x02,
         "USB CDC-ACM"},
        // The first id that names both ids counts.
        {{"USB\\VID_0403", "USB\\VID_10C4&PID_EA60", "USB\\VID_0403&PID_6001"},
         0x10c4,
         0xea60,
         None,
         std::nullopt,
         "Silicon Labs CP210x"},
        {{"USB\\VID_FFFF&PID_FFFF&REV_0100"}, None, None, 0x0100, std::nullopt, ""},
        {{"USB\\VID_0403&PID_0000"}, 0x0403, 0x0000, None, std::nullopt, "FTDI (product id 0000)"},
        {{"USB\\VID_04033&PID_6001", "USB\\VID_&PID_", "ACPI\\PNP0501", ""},
         None,
         None,
         None,
         std::nullopt,
         ""},
        {{"USB\\Class_2&SubClass_02"}, None, None, None, std::nullopt, ""},
        {{}, None, None, None, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ids.empty() ? std::string("(none)") : c.ids[0]);
        const UsbIds ids = UsbIdsOfHardwareIds(c.ids);
        EXPECT_EQ(ids.vid, c.vid);
        EXPECT_EQ(ids.pid, c.pid);
        EXPECT_EQ(ids.bcdDevice, c.rev);
        EXPECT_EQ(ids.interfaceClass, c.cls);
        EXPECT_EQ(IdentifyUsbChip(ids).name, c.chip);
    }

    const std::pair<const char*, const char*> serials[] = {
        {"USB\\VID_0403&PID_6001\\A50285BI", "A50285BI"},
        {"usb\\vid_0403&pid_6001\\a50285bi", "a50285bi"},
        // Made up by Windows, for a device without one.
        {"USB\\VID_1A86&PID_7523\\5&2A3B4C5D&0&1", ""},
        {"USB\\VID_2341&PID_0043&MI_00\\6&1234&0&0000", ""},
        {"USB\\VID_2341&PID_0043&MI_00\\75833353035351B0A0F1", ""},
        {"FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000", ""},
        {"USB\\ROOT_HUB30\\4&1&0", ""},
        {"USB\\VID_0403&PID_6001\\", ""},
        {"USB\\VID_0403&PID_6001", ""},
        {"", ""},
    };
    for (const auto& [id, serial] : serials)
        EXPECT_EQ(SerialOfInstanceId(id), serial) << id;
}

TEST(UsbChips, AdapterLabel) {
    SerialPortInfo p;
    p.value = "/dev/ttyUSB0";
    p.name = "ttyUSB0";
    p.friendly = "USB serial port (ttyUSB0)";
    EXPECT_EQ(AdapterLabel(p), "USB serial port (ttyUSB0)");
    p.adapter = AdapterOf(Ids(0x0403, 0x6001, 0x0600));
    EXPECT_EQ(AdapterLabel(p), "FTDI FT232R, ttyUSB0");
    EXPECT_EQ(p.value, "/dev/ttyUSB0");
    p.adapter = AdapterOf(Ids(0xffff, 0xffff, 0xffff));
    EXPECT_EQ(AdapterLabel(p), "USB serial port (ttyUSB0)");
    EXPECT_FALSE(p.adapter.ids.vid || p.adapter.ids.pid || p.adapter.ids.bcdDevice);
    p.adapter = AdapterOf(Ids(0x1a86, 0x0000, 0x0000));
    EXPECT_FALSE(p.adapter.ids.pid || p.adapter.ids.bcdDevice);
    EXPECT_EQ(AdapterOf(Ids(0x0403, 0x0000)).ids.pid, O16(0));
    p.friendly.clear();
    EXPECT_EQ(AdapterLabel(p), "/dev/ttyUSB0");
}

} // namespace
} // namespace rs232
