// SPDX-License-Identifier: GPL-3.0-or-later
// The ids are those of the chip makers' own defaults, as the Linux drivers
// (ftdi_sio, ch341, pl2303, cp210x) list them; the release numbers are the
// ones the makers' datasheets and those drivers tell variants apart by.
#include "rs232/usb_chips.h"

#include <algorithm>

#include "base/text.h"

namespace rs232 {

namespace {

constexpr std::uint16_t FtdiVid = 0x0403;

constexpr ChipVariant Ft232Variants[] = {
    {0x0200, "FTDI FT232AM", false},
    {0x0400, "FTDI FT232BM", false},
    {0x0600, "FTDI FT232R", false},
};
constexpr ChipVariant Ft2232Variants[] = {
    {0x0500, "FTDI FT2232C", false},
    {0x0700, "FTDI FT2232H", false},
};
// 0x0300 is the HXA (and the TA, its USB 2.0 successor of the same
// release); 0x0400 the HXD, 0x0500 the TB.
constexpr ChipVariant Pl2303Variants[] = {
    {0x0300, "Prolific PL2303HXA/TA", true},
    {0x0400, "Prolific PL2303HXD", false},
    {0x0500, "Prolific PL2303TB", false},
};

constexpr ChipEntry Table[] = {
    // A clone that FTDI's Windows driver found and set to product id 0000.
    {FtdiVid, 0x0000, ChipFamily::Ftdi, "FTDI (product id 0000)", {}},
    {FtdiVid, 0x6001, ChipFamily::Ftdi, "FTDI FT232", Ft232Variants},
    {FtdiVid, 0x6010, ChipFamily::Ftdi, "FTDI FT2232", Ft2232Variants},
    {FtdiVid, 0x6011, ChipFamily::Ftdi, "FTDI FT4232H", {}},
    {FtdiVid, 0x6014, ChipFamily::Ftdi, "FTDI FT232H", {}},
    // The whole FT-X series shares it; FT231X is the one with every line.
    {FtdiVid, 0x6015, ChipFamily::Ftdi, "FTDI FT231X", {}},
    {0x1a86, 0x7523, ChipFamily::Ch34x, "WCH CH340", {}},
    {0x1a86, 0x7522, ChipFamily::Ch34x, "WCH CH340", {}},
    {0x1a86, 0x5523, ChipFamily::Ch34x, "WCH CH341", {}},
    {0x4348, 0x5523, ChipFamily::Ch34x, "WCH CH341", {}},
    {0x9986, 0x7523, ChipFamily::Ch34x, "WCH CH340", {}},
    {0x067b, 0x2303, ChipFamily::Pl2303, "Prolific PL2303", Pl2303Variants},
    {0x067b, 0x2304, ChipFamily::Pl2303, "Prolific PL2303TB", {}},
    {0x067b, 0x23a3, ChipFamily::Pl2303, "Prolific PL2303GC", {}},
    {0x067b, 0x23b3, ChipFamily::Pl2303, "Prolific PL2303GB", {}},
    {0x067b, 0x23c3, ChipFamily::Pl2303, "Prolific PL2303GT", {}},
    {0x067b, 0x23d3, ChipFamily::Pl2303, "Prolific PL2303GL", {}},
    {0x067b, 0x23e3, ChipFamily::Pl2303, "Prolific PL2303GE", {}},
    {0x067b, 0x23f3, ChipFamily::Pl2303, "Prolific PL2303GS", {}},
    // CP2102, CP2102N, CP2104 and others share ea60.
    {0x10c4, 0xea60, ChipFamily::Cp210x, "Silicon Labs CP210x", {}},
    {0x10c4, 0xea70, ChipFamily::Cp210x, "Silicon Labs CP2105", {}},
    {0x10c4, 0xea71, ChipFamily::Cp210x, "Silicon Labs CP2108", {}},
};

constexpr const char* CdcAcmName = "USB CDC-ACM";

bool HexDigit(char c) {
    const char u = srs::text::AsciiUpper(c);
    return (c >= '0' && c <= '9') || (u >= 'A' && u <= 'F');
}

} // namespace

std::string_view FamilyKey(ChipFamily family) {
    switch (family) {
    case ChipFamily::Ftdi:
        return "ftdi";
    case ChipFamily::Ch34x:
        return "ch34x";
    case ChipFamily::Pl2303:
        return "pl2303";
    case ChipFamily::Cp210x:
        return "cp210x";
    case ChipFamily::CdcAcm:
        return "cdc-acm";
    case ChipFamily::Unknown:
        break;
    }
    return "";
}

std::span<const ChipEntry> ChipTable() {
    return Table;
}

std::optional<std::uint16_t> UsableVendorId(std::optional<std::uint32_t> vid) {
    if (!vid || *vid == 0 || *vid >= 0xffff) return std::nullopt;
    return static_cast<std::uint16_t>(*vid);
}

std::optional<std::uint16_t> UsableProductId(std::optional<std::uint16_t> vid,
                                             std::optional<std::uint32_t> pid) {
    if (!pid || *pid >= 0xffff) return std::nullopt;
    if (*pid == 0 && vid != FtdiVid) return std::nullopt;
    return static_cast<std::uint16_t>(*pid);
}

std::optional<int> UsableLatencyMs(std::optional<long long> ms) {
    if (!ms || *ms < 1 || *ms > 254) return std::nullopt;
    return static_cast<int>(*ms);
}

std::optional<std::uint16_t> ParseHex16(std::string_view s) {
    if (s.size() != 4 || !std::all_of(s.begin(), s.end(), HexDigit)) return std::nullopt;
    unsigned v = 0;
    for (const char c : s) {
        const char u = srs::text::AsciiUpper(c);
        v = v * 16 + static_cast<unsigned>(u <= '9' ? u - '0' : u - 'A' + 10);
    }
    return static_cast<std::uint16_t>(v);
}

UsbChip IdentifyUsbChip(const UsbIds& given) {
    const std::optional<std::uint16_t> vid = UsableVendorId(given.vid);
    const std::optional<std::uint16_t> pid = UsableProductId(vid, given.pid);
    UsbChip chip;
    if (vid && pid) {
        for (const ChipEntry& e : Table) {
            if (e.vid != *vid || e.pid != *pid) continue;
            chip.family = e.family;
            chip.name = e.name;
            chip.ftdiPidZero = e.vid == FtdiVid && e.pid == 0;
            // 0000 and ffff are what an unreadable release reads as.
            if (given.bcdDevice && *given.bcdDevice != 0 && *given.bcdDevice != 0xffff)
                for (const ChipVariant& v : e.variants)
                    if (v.bcdDevice == *given.bcdDevice) {
                        chip.name = v.name;
                        chip.oldPl2303 = v.oldPl2303;
                    }
            return chip;
        }
    }
    // Any maker's chip that follows the USB class: its ids name no chip.
    if (given.interfaceClass == 0x02 && given.interfaceSubClass.value_or(0x02) == 0x02) {
        chip.family = ChipFamily::CdcAcm;
        chip.name = CdcAcmName;
    }
    return chip;
}

std::string_view TroubleKey(AdapterTrouble trouble) {
    switch (trouble) {
    case AdapterTrouble::FtdiPidZero:
        return "ftdi-pid-0000";
    case AdapterTrouble::OldPl2303OnWindows:
        return "old-pl2303-windows";
    case AdapterTrouble::BrlttyTakesCh340:
        return "brltty-ch340";
    case AdapterTrouble::ModemManagerProbes:
        break;
    }
    return "modemmanager-acm";
}

std::vector<AdapterTrouble> KnownTrouble(const UsbChip& chip, const SystemFacts& system) {
    std::vector<AdapterTrouble> out;
    if (chip.ftdiPidZero) out.push_back(AdapterTrouble::FtdiPidZero);
    if (chip.oldPl2303 && system.system == HostSystem::Windows)
        out.push_back(AdapterTrouble::OldPl2303OnWindows);
    if (system.system == HostSystem::Linux) {
        if (chip.family == ChipFamily::Ch34x && system.brlttyRunning)
            out.push_back(AdapterTrouble::BrlttyTakesCh340);
        if (chip.family == ChipFamily::CdcAcm && system.modemManagerRunning)
            out.push_back(AdapterTrouble::ModemManagerProbes);
    }
    return out;
}

} // namespace rs232
