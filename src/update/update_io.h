// SPDX-License-Identifier: GPL-3.0-or-later
// What the firmware update shows besides what every exchange does: the
// buttons it holds off and the progress bar.
#pragma once

#include "cable/userio.h"

namespace srs {

class UpdateIO : public virtual UserIO {
public:
    // Read, Open and Start.
    virtual void SetCableButtonsEnabled(bool /*enabled*/) {}
    // The update's bar: its range (the block count), then its position.
    virtual void SetFlashRange(int /*maximum*/) {}
    virtual void SetFlashPosition(int /*position*/) {}
    // Once per update, just before its first block frame goes out: from
    // there on a stop leaves the cable's firmware incomplete, so a front end
    // may let the update run to its end where nobody asked for a stop (the
    // command line after a hang-up).
    virtual void BlockFramesBegin() {}
};

} // namespace srs
