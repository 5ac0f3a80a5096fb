// SPDX-License-Identifier: GPL-3.0-or-later
// USB serial chips: which chip an adapter carries, from what its USB
// descriptors say, and the trouble each is known for. The same table serves
// every system and the page (web/chips_main.cpp writes it out as JSON). It
// reads nothing: what it needs to know about the system comes in as values.
//
// Every fact is optional. A missing or absurd one (an id of 0000 or ffff, a
// latency of 0 or 255 ms) counts as unknown: the table then says less, never
// something wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rs232 {

// The chip families whose drivers differ; a page's own drivers and the
// JSON name them by FamilyKey().
enum class ChipFamily { Unknown, Ftdi, Ch34x, Pl2303, Cp210x, CdcAcm };

// "ftdi", "ch34x", "pl2303", "cp210x", "cdc-acm"; "" for Unknown.
std::string_view FamilyKey(ChipFamily family);

// What an adapter's descriptors tell, as far as they are known.
struct UsbIds {
    std::optional<std::uint16_t> vid;
    std::optional<std::uint16_t> pid;
    std::optional<std::uint16_t> bcdDevice;        // the chip's release: tells variants apart
    std::optional<std::uint8_t> interfaceClass;    // of the port's interface: 0x02 CDC
    std::optional<std::uint8_t> interfaceSubClass; // 0x02 ACM
};

// The chip, as far as the ids tell. name is for users ("FTDI FT232R"), ""
// when nothing is known; a family without its variant is named by the
// family ("Prolific PL2303").
struct UsbChip {
    ChipFamily family = ChipFamily::Unknown;
    std::string name;
    // Prolific's current Windows driver refuses it (Code 10): the PL2303HXA
    // and the chips before it, and the TA of the same release.
    bool oldPl2303 = false;
    // An FTDI whose product id reads 0000: a clone that a driver disabled.
    bool ftdiPidZero = false;
};

UsbChip IdentifyUsbChip(const UsbIds& ids);

// An id as descriptors give it: 0000 and ffff are what a missing or
// unreadable one reads as, so they are unknown. A product id of 0000 is kept
// only for FTDI's vendor id, where it is the known sign of a disabled clone.
std::optional<std::uint16_t> UsableVendorId(std::optional<std::uint32_t> vid);
std::optional<std::uint16_t> UsableProductId(std::optional<std::uint16_t> vid,
                                             std::optional<std::uint32_t> pid);

// A latency timer in ms from a driver (sysfs latency_timer, the FTDI
// driver's LatencyTimer): 1 to 254, anything else unknown.
std::optional<int> UsableLatencyMs(std::optional<long long> ms);

// Four hexadecimal digits, any case, as in "0403" or "VID_0403": the value,
// or nothing for anything else.
std::optional<std::uint16_t> ParseHex16(std::string_view s);

// What the trouble rules need to know of the system the adapter is on.
enum class HostSystem { Unknown, Linux, Windows, MacOS, Browser };
struct SystemFacts {
    HostSystem system = HostSystem::Unknown;
    bool brlttyRunning = false;       // Linux: brltty takes CH340s as braille displays
    bool modemManagerRunning = false; // Linux: it probes new ttyACM ports as modems
};

enum class AdapterTrouble {
    FtdiPidZero,        // any system: the clone's PID was set to 0000
    OldPl2303OnWindows, // Code 10 with Prolific's current driver
    BrlttyTakesCh340,   // the port vanishes as brltty claims it
    ModemManagerProbes, // AT commands on the line for the first seconds
};

// Stable names for logs and JSON: "ftdi-pid-0000", "old-pl2303-windows",
// "brltty-ch340", "modemmanager-acm".
std::string_view TroubleKey(AdapterTrouble trouble);

// The known trouble for this chip on this system, most serious first.
std::vector<AdapterTrouble> KnownTrouble(const UsbChip& chip, const SystemFacts& system);

// The table itself, for the page and for tests: one entry for each vendor
// and product id, with the variants that its release number tells apart.
struct ChipVariant {
    std::uint16_t bcdDevice;
    const char* name;
    bool oldPl2303;
};
struct ChipEntry {
    std::uint16_t vid;
    std::uint16_t pid;
    ChipFamily family;
    const char* name; // when no variant matches, or the release is unknown
    std::span<const ChipVariant> variants;
};
std::span<const ChipEntry> ChipTable();

} // namespace rs232
