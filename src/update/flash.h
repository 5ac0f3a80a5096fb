// SPDX-License-Identifier: GPL-3.0-or-later
// Updating the cable's firmware from a file.
#pragma once

#include <string>

#include "cable/port.h"
#include "update/transfer.h"

namespace srs {

// The Start button: load and test the file named by s.RomFileName, open the port
// and send the firmware. romfileText is the text of the file name box, which
// only decides whether a file was chosen at all.
UpdateRun StartUpdate(const CablePort& port, UpdateState& s, UpdateIO& ui,
                      const std::string& romfileText);

} // namespace srs
