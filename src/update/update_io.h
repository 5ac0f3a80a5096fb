// SPDX-License-Identifier: GPL-3.0-or-later
// What the firmware update tells besides what every exchange does: that it
// holds the cable, and how far it is.
#pragma once

#include "cable/userio.h"

namespace srs {

class UpdateIO : public virtual UserIO {
public:
    // true: the update holds the cable, and nothing else may use it or
    // change the file meanwhile; false: it has let it go.
    virtual void UpdateHoldsCable(bool /*holds*/) {}
    // The update's bar: its range (the block count), then its position.
    virtual void SetFlashRange(int /*maximum*/) {}
    virtual void SetFlashPosition(int /*position*/) {}
    // The bar was just set while the transfer holds the program: nothing
    // else runs until the next block (a window paints itself here).
    virtual void UpdateProgressed() {}
    // Once per update, just before its first block frame goes out: from
    // there on a stop leaves the cable's firmware incomplete, so a front end
    // may let the update run to its end where nobody asked for a stop (the
    // command line after a hang-up).
    virtual void BlockFramesBegin() {}
};

} // namespace srs
