// Sending a loaded firmware image to the cable, block by block.
#pragma once

#include "link.h"
#include "state.h"

namespace srs {

// Wakes the cable, asks whether it takes an update, and sends every block of
// s.RomImage: an opening frame, 16 data frames and a commit. A failed frame
// restarts communication and sends the whole block again; a block the cable
// keeps rejecting ends the update. Shows the outcome itself; the port stays
// open for the caller to close. The image must have passed CheckRomImage.
void StartFlashing(CableLink& link, MainState& s);

} // namespace srs
