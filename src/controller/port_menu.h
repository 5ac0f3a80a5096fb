// SPDX-License-Identifier: GPL-3.0-or-later
// The "Cable port" submenu and the "About srsdiag" text, the same in both
// windows: each builds its native menu from these entries.
#pragma once

#include <string>
#include <vector>

#include "rs232/ports.h"
#include "settings/port_in_use.h"

namespace srs {

inline constexpr const char* PortMenuTitle = "Cable port";
inline constexpr const char* AboutMenuTitle = "About srsdiag";

struct PortMenuEntry {
    std::string label; // what the menu shows
    std::string value; // what choosing it saves: a port value, "auto" or "demo"
    bool checked = false;
    bool enabled = true;
};

// "Automatic", every port that exists now by its friendly name, the port in
// use when it is none of those (a saved port that has gone, a path), and
// "Demo cable (no hardware)". The one in use is checked. While SRSDIAG_COM1
// names the port, a first, disabled entry says so: a choice would not count.
std::vector<PortMenuEntry> PortMenu(const PortInUse& use,
                                    const std::vector<rs232::SerialPortInfo>& ports);

// Version, licence and the port in use, one item a line.
std::string AboutText(const PortInUse& use);

} // namespace srs
