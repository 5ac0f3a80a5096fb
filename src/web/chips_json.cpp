// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/chips_json.h"

#include <string>

#include "rs232/usb_chips.h"

namespace srs::web {

nlohmann::json ChipTableJson() {
    nlohmann::json chips = nlohmann::json::array();
    for (const rs232::ChipEntry& e : rs232::ChipTable()) {
        nlohmann::json variants = nlohmann::json::array();
        for (const rs232::ChipVariant& v : e.variants)
            variants.push_back(
                {{"bcdDevice", v.bcdDevice}, {"name", v.name}, {"oldPl2303", v.oldPl2303}});
        chips.push_back({{"vid", e.vid},
                         {"pid", e.pid},
                         {"family", std::string(rs232::FamilyKey(e.family))},
                         {"name", e.name},
                         {"variants", variants}});
    }
    rs232::UsbIds acm;
    acm.interfaceClass = 0x02;
    acm.interfaceSubClass = 0x02;
    const rs232::UsbChip chip = rs232::IdentifyUsbChip(acm);
    return {
        {"chips", chips},
        {"cdcAcm", {{"family", std::string(rs232::FamilyKey(chip.family))}, {"name", chip.name}}}};
}

} // namespace srs::web
