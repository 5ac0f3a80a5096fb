// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window keeps between two user actions: the port's handle,
// the last fault read's bytes, the firmware
// update's file and position, and the port the procedures open.
#pragma once

#include "cable/port.h"
#include "faults/decoder.h"
#include "rs232/rs232.h"
#include "update/transfer.h"

namespace srs {

struct MainState {
    // InvalidHandle between actions; each procedure opens, uses and closes
    // its own port, and hands back what happened instead of the handle.
    rs232::Handle ComHandle = rs232::InvalidHandle;
    FaultBuffer FaultData{};     // the last fault read's bytes
    UpdateState Rom;             // RomFileName, RomImage, LinkLost, BlockOffset, BlocksLeft
    CablePort Port = Com1Port(); // the cable's port, handed to every procedure
};

} // namespace srs
