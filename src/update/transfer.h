// SPDX-License-Identifier: GPL-3.0-or-later
// Sending a loaded firmware image to the cable, block by block.
#pragma once

#include <cstdint>
#include <string>

#include "cable/frame.h"
#include "cable/link.h"
#include "cable/outcome.h"
#include "update/update_io.h"

namespace srs {

// What the main window keeps for the update: the file chosen, its image, and
// the position of a running transfer.
struct UpdateState {
    std::string RomFileName;   // full path of the chosen file
    Bytes RomImage;            // the whole file, read at each Start
    std::uint8_t LinkLost = 0; // 1 when the last restart did not bring the cable back
    std::uint16_t BlockOffset = 0;
    std::uint8_t BlocksLeft = 0;
};

// What the update hands back: Done, or why and where it stopped.
struct UpdateRun : LinkOutcome {
    int block = 0;           // the block it stopped at, once a block frame went out
    bool incomplete = false; // the cable's firmware is now incomplete
};

// Wakes the cable, asks whether it takes an update, and sends every block of
// s.RomImage: an opening frame, 16 data frames and a commit. A failed frame
// restarts communication and sends the whole block again; a block the cable
// keeps rejecting ends the update. Shows the outcome itself; the port stays
// open for the caller to close. The image must have passed CheckRomImage.
// A stop requested through the UserIO ends it before the next frame with
// "Update interrupted !". Every stop after the first block frame went out
// gives as detail the block where it stopped and the way back.
// ui is the link's.
UpdateRun StartFlashing(CableLink& link, UpdateIO& ui, UpdateState& s);

} // namespace srs
