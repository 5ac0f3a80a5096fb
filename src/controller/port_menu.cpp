// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/port_menu.h"

#include "controller/caption.h"

namespace srs {

std::vector<PortMenuEntry> PortMenu(const PortInUse& use,
                                    const std::vector<rs232::SerialPortInfo>& ports) {
    std::vector<PortMenuEntry> menu;
    const bool forced = use.choice.source == PortSource::Environment ||
                        use.choice.source == PortSource::DeviceOption;
    if (forced)
        menu.push_back(
            {"Set by " + SourceText(use.choice.source) + ": " + use.choice.value, "", true, false});
    const bool automatic = IsAutomatic(use.choice.source);
    menu.push_back({"Automatic", "auto", !forced && automatic, !forced});
    bool listed = automatic || IsDemoValue(use.choice.value);
    for (const auto& p : ports) {
        const bool inUse = !forced && !automatic && rs232::SamePort(p.value, use.choice.value);
        listed = listed || inUse;
        menu.push_back({p.friendly.empty() ? p.value : p.friendly, p.value, inUse, !forced});
    }
    if (!listed && !forced)
        menu.push_back(
            {ShortPortName(use.choice.value) + " (not found)", use.choice.value, true, true});
    menu.push_back(
        {"Demo cable (no hardware)", "demo", !forced && IsDemoValue(use.choice.value), !forced});
    return menu;
}

std::string AboutText(const PortInUse& use) {
    return std::string("srsdiag ") + SRSDIAG_VERSION +
           "\rSRS diagnostics for Opel cars and vans, 1993 to 2003."
           "\rLicence: GNU GPL version 3 or later.\rCable port: " +
           use.choice.value + " (" + SourceText(use.choice.source) + ")";
}

} // namespace srs
