// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the cable's unit identity code.
#pragma once

#include <string>

#include "cable/link.h"
#include "cable/outcome.h"
#include "cable/port.h"

namespace srs {

// What the identity read hands back: Done with the identity text, or why not.
struct IdentityRead : LinkOutcome {
    std::string unitId; // as shown, set only when Done
};

// The Read button: standard set-up, wake-up, identity query, and the reply's
// data shown as the unit identity, or a message. Closes what it opened.
IdentityRead ReadUnitId(const CablePort& port, UserIO& ui);

// The exchange alone, on a port that is open and set up. A stop requested
// before a frame ends it (Stopped) without a result or a message.
IdentityRead UnitIdExchange(CableLink& link);

// Reply bytes as text that is safe to show anywhere: printable ASCII as it
// is, bytes from 0xA0 as their Latin-1 letters, anything else as U+FFFD.
std::string DisplayText(const Bytes& bytes);

} // namespace srs
