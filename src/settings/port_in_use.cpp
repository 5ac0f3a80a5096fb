// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/port_in_use.h"

#include <cstdlib>

#include "base/file_kind.h"
#include "rs232/ports.h"
#include "settings/settings.h"

namespace srs {

PortInUse FindPortInUse(const std::optional<std::string>& deviceOption) {
    PortInUse in;
    PortSources sources;
    sources.deviceOption = deviceOption;
    if (const char* v = std::getenv("SRSDIAG_COM1"); v != nullptr) sources.environment = v;
    in.settingsPath = SettingsPath();
    SettingsRead saved = LoadSettings(in.settingsPath);
    sources.saved = saved.settings.port;
    in.warnings = std::move(saved.warnings);
    in.choice = ChoosePort(sources);
    // Listing opens the machine's ttyS ports to ask for their UART: only
    // when the automatic choice is the one that counts.
    if (IsAutomatic(in.choice.source)) {
        sources.automatic = SeeAutomatic(rs232::ListSerialPorts());
        in.choice = ChoosePort(sources);
    }
    if (in.choice.source == PortSource::Saved && !saved.settings.portProblem.empty()) {
        // As a saved port that has gone: refused by name, never swapped for another.
        in.choice.value = ShownValue(in.choice.value);
        in.port.device = in.choice.value;
        in.port.refusal = "Device: " + in.choice.value + "\nReason: the port saved in " +
                          PathText(in.settingsPath) +
                          " is not a port name: " + saved.settings.portProblem + ".\n" +
                          ChoosePortHint();
        return in;
    }
    in.port = CablePortOf(in.choice.value);
    return in;
}

CablePort CablePortOf(const std::string& value) {
    if (IsAutoValue(value)) {
        PortSources automatic;
        automatic.automatic = SeeAutomatic(rs232::ListSerialPorts());
        return PortOfValue(ChoosePort(automatic).value, DemoCable);
    }
    return PortOfValue(value, DemoCable);
}

} // namespace srs
