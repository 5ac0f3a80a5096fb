// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own menu, the same in both windows: the "Cable port" and
// "Language" submenus and the "About srsdiag" text. Each window builds its
// native menu from these entries, in the language in use.
#pragma once

#include <string>
#include <vector>

#include "base/i18n.h"
#include "rs232/ports.h"
#include "settings/port_in_use.h"

namespace srs {

// TRANSLATORS: Submenu of the window's context menu and of its system menu: where the cable is
// plugged in.
inline constexpr const char* PortMenuTitle = N_("Cable port");
// TRANSLATORS: Submenu of the window's context menu and of its system menu. Its entries are
// System and the languages' own names.
inline constexpr const char* LanguageMenuTitle = N_("Language");
// TRANSLATORS: Menu entry and the title of its message box.
inline constexpr const char* AboutMenuTitle = N_("About srsdiag");

struct MenuEntry {
    std::string label; // what the menu shows
    std::string value; // what choosing it saves: a port value, "auto" or "demo"; a language
    bool checked = false;
    bool enabled = true;
};

// "Automatic", every port that exists now by its AdapterLabel, the port in
// use when it is none of those (a saved port that has gone, a path), and
// "Demo cable (no hardware)". The one in use is checked. While SRSDIAG_COM1
// names the port, a first, disabled entry says so: a choice would not count.
std::vector<MenuEntry> PortMenu(const PortInUse& use,
                                const std::vector<rs232::SerialPortInfo>& ports);

// "System", then every language by its own name ("Deutsch"), whatever the
// language in use: a user who cannot read it still finds their own. The
// choice saved is checked; values are the settings' ("system", "de").
std::vector<MenuEntry> LanguageMenu(const std::string& saved);

// Version, licence and the port in use, one item a line; the port by its
// adapter ("FTDI FT232R, ttyUSB0") where ports know it.
std::string AboutText(const PortInUse& use, const std::vector<rs232::SerialPortInfo>& ports = {});

} // namespace srs
