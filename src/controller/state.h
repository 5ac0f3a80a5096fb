// SPDX-License-Identifier: GPL-3.0-or-later
// What both main windows keep between two user actions, under the names
// support and older documents know, and the port in use.
#pragma once

#include "cable/port.h"
#include "faults/decoder.h"
#include "rs232/rs232.h"
#include "update/transfer.h"

namespace srs {

struct MainState {
    rs232::Handle ComHandle = rs232::InvalidHandle; // meaningful only while a handler runs
    FaultBuffer FaultData{};                        // the last fault read's bytes
    UpdateState Rom;             // RomFileName, RomImage, LinkLost, BlockOffset, BlocksLeft
    CablePort Port = Com1Port(); // the cable's port, handed to every procedure
};

} // namespace srs
