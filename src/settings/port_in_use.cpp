// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/port_in_use.h"

#include "base/file_kind.h"
#include "base/i18n.h"
#include "settings/settings.h"

namespace srs {

PortInUse FindPortInUse(const std::optional<std::string>& deviceOption, const Environment& env,
                        const ListPorts& listPorts) {
    PortInUse in;
    PortSources sources;
    sources.deviceOption = deviceOption;
    sources.environment = env.com1;
    in.settingsPath = env.settingsFile;
    SettingsRead saved = LoadSettings(in.settingsPath);
    sources.saved = saved.settings.port;
    in.warnings = std::move(saved.warnings);
    in.settingsUnreadable = saved.unreadable;
    in.choice = ChoosePort(sources);
    // Listing opens the machine's ttyS ports to ask for their UART: only
    // when the automatic choice is the one that counts.
    if (IsAutomatic(in.choice.source)) {
        sources.automatic = SeeAutomatic(listPorts());
        in.choice = ChoosePort(sources);
    }
    if (in.choice.source == PortSource::Saved && !saved.settings.portProblem.empty()) {
        // As a saved port that has gone: refused by name, never swapped for another.
        in.choice.value = ShownValue(in.choice.value);
        in.port.device = in.choice.value;
        in.port.refusal = DeviceAndReason(
            in.choice.value,
            // TRANSLATORS: The reason in the detail of "Can`t open COM1 port !" when the saved port
            // is no port name: the settings file's path, then why ("it is empty").
            Format(tr("the port saved in %s is not a port name: %s."),
                   PathText(in.settingsPath).c_str(), saved.settings.portProblem.c_str()));
        return in;
    }
    in.port = CablePortOf(in.choice.value, listPorts);
    return in;
}

CablePort CablePortOf(const std::string& value, const ListPorts& listPorts) {
    if (IsAutoValue(value)) {
        PortSources automatic;
        automatic.automatic = SeeAutomatic(listPorts());
        return PortOfValue(ChoosePort(automatic).value, DemoCable);
    }
    return PortOfValue(value, DemoCable);
}

} // namespace srs
