// SPDX-License-Identifier: GPL-3.0-or-later
// The window programs' command line: --help and --version print and leave.
// Nothing else is read, so that the window starts the same however it is
// started; the port is chosen in the window or through srsdiag-cli.
#pragma once

#include <string>
#include <string_view>

#include "base/i18n.h"

namespace srs {

enum class WindowStart { Window, Help, Version };

// What the arguments after the program's name ask for.
inline WindowStart ReadWindowArguments(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "-h" || a == "--help") return WindowStart::Help;
        if (a == "--version") return WindowStart::Version;
    }
    return WindowStart::Window;
}

inline std::string WindowVersionText() {
    return std::string("srsdiag ") + SRSDIAG_VERSION + "\n";
}

inline constexpr const char* WindowHelpText =
    // TRANSLATORS: srsdiag --help, the window program's. Keep lines under 80 characters, the
    // options and the program's names; "Cable port" as the menu entry is translated.
    N_("Usage: srsdiag [--help | --version]\n"
       "The window of srsdiag: the SRS module's faults of Opel cars and vans 1993 to\n"
       "2003, the interface cable's identity and its firmware update. It reads no\n"
       "other argument: choose the cable's port in the window (right click, Cable\n"
       "port). srsdiag-cli does the same from a terminal.\n"
       "\n"
       "Options:\n"
       "  -h, --help   print this help and exit\n"
       "  --version    print the version and exit\n");

} // namespace srs
