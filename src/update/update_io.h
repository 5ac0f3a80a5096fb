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
};

} // namespace srs
