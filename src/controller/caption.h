// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's caption, which tells which port the cable is on.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "rs232/ports.h"

namespace srs {

// "Opel" alone while the port in use is COM1, the default; otherwise
// "Opel - " and the port's short name: "Opel - ttyUSB0", "Opel - COM7",
// "Opel - demo cable". com1 is COM1's value on this system.
std::string WindowCaption(const std::string& portValue,
                          const std::string& com1 = rs232::Com1Value());

// The caption while an update runs, so that a user who looks at the title
// bar or the taskbar knows how far it is and why the window will not close:
// "Opel - updating, 35 %, 4 min left, do not close".
std::string UpdatingCaption(const std::string& caption, int percent,
                            std::optional<std::chrono::seconds> left);

// The short name alone: COMn, a path's last part, the product of a
// /dev/serial/by-id link, "demo cable"; made printable and not too long.
std::string ShortPortName(const std::string& portValue);

} // namespace srs
