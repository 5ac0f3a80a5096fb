// SPDX-License-Identifier: GPL-3.0-or-later
// The port a front end talks to, found the same way by the windows and by
// srsdiag-cli: the rule of cable/port_choice.h fed from what the program's
// start found (--device, SRSDIAG_COM1), the settings file and, only when the
// rule gets that far, the ports plugged in.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cable/port.h"
#include "cable/port_choice.h"
#include "rs232/ports.h"
#include "settings/environment.h"

namespace srs {

struct PortInUse {
    // A saved value that is no port name is shown escaped in choice.value,
    // and port refuses it.
    PortChoice choice;
    CablePort port; // what the procedures open for choice.value
    std::filesystem::path settingsPath;
    std::vector<std::string> warnings; // the settings file's; srsdiag-cli prints them
    bool settingsUnreadable = false;   // the file is there but could not be read
};

// The serial ports that exist now; tests stand in for the machine's.
using ListPorts = std::function<std::vector<rs232::SerialPortInfo>()>;
inline std::vector<rs232::SerialPortInfo> MachinePorts() {
    return rs232::ListSerialPorts();
}

// deviceOption is --device; the windows pass none.
PortInUse FindPortInUse(const std::optional<std::string>& deviceOption, const Environment& env,
                        const ListPorts& listPorts = MachinePorts);

// The cable that a port value stands for: "demo" is DemoCable(), "auto"
// what the automatic choice finds now.
CablePort CablePortOf(const std::string& value, const ListPorts& listPorts = MachinePorts);

// The cable model that runs inside the program, for "demo".
CablePort DemoCable();

} // namespace srs
