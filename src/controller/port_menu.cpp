// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/port_menu.h"

#include "controller/caption.h"
#include "settings/settings.h"

namespace srs {

std::vector<MenuEntry> PortMenu(const PortInUse& use,
                                const std::vector<rs232::SerialPortInfo>& ports) {
    std::vector<MenuEntry> menu;
    const bool forced = use.choice.source == PortSource::Environment ||
                        use.choice.source == PortSource::DeviceOption;
    if (forced)
        // TRANSLATORS: Greyed entry of the Cable port submenu: the first %s is --device or
        // SRSDIAG_COM1 (not translated), the second the port.
        menu.push_back({Format(tr("Set by %s: %s"), SourceText(use.choice.source).c_str(),
                               use.choice.value.c_str()),
                        "", true, false});
    const bool automatic = IsAutomatic(use.choice.source);
    // TRANSLATORS: Entry of the Cable port submenu.
    menu.push_back({tr("Automatic"), "auto", !forced && automatic, !forced});
    bool listed = automatic || IsDemoValue(use.choice.value);
    for (const auto& p : ports) {
        const bool inUse = !forced && !automatic && rs232::SamePort(p.value, use.choice.value);
        listed = listed || inUse;
        // The label names the adapter; the value saved stays the port's own.
        menu.push_back({rs232::AdapterLabel(p), p.value, inUse, !forced});
    }
    if (!listed && !forced)
        // TRANSLATORS: Entry of the Cable port submenu: a saved port that is not there now. %s is
        // its short name.
        menu.push_back({Format(tr("%s (not found)"), ShortPortName(use.choice.value).c_str()),
                        use.choice.value, true, true});
    // TRANSLATORS: Entry of the Cable port submenu and a line of srsdiag-cli ports: the cable
    // simulated inside the program.
    menu.push_back({tr("Demo cable (no hardware)"), "demo",
                    !forced && IsDemoValue(use.choice.value), !forced});
    return menu;
}

std::vector<MenuEntry> LanguageMenu(const std::string& saved) {
    // TRANSLATORS: The Language submenu's entry that follows the system's language.
    std::vector<MenuEntry> menu{{tr("System"), SystemLanguage, saved == SystemLanguage, true}};
    for (const auto& l : i18n::Languages())
        menu.push_back({std::string(l.name), std::string(l.code), saved == l.code, true});
    return menu;
}

std::string AboutText(const PortInUse& use, const std::vector<rs232::SerialPortInfo>& ports) {
    const std::string adapter = rs232::AdapterLabelFor(use.choice.value, ports);
    return std::string("srsdiag ") + SRSDIAG_VERSION + "\r" +
           // TRANSLATORS: A line of the About box.
           tr("SRS diagnostics for Opel cars and vans, 1993 to 2003.") + "\r" +
           // TRANSLATORS: A line of the About box.
           tr("Licence: GNU GPL version 3 or later.") + "\r" +
           // TRANSLATORS: Last line of the About box: the port in use, then where that choice came
           // from ("saved", "automatic: ...").
           Format(tr("Cable port: %s (%s)"),
                  adapter.empty() ? use.choice.value.c_str() : adapter.c_str(),
                  SourceText(use.choice.source).c_str());
}

} // namespace srs
