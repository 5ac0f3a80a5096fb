// SPDX-License-Identifier: GPL-3.0-or-later
// What a procedure hands back to its caller: what happened, and what the
// line did meanwhile. Callers decide by this, never by what was shown.
#pragma once

#include <cstddef>
#include <string_view>

#include "cable/link.h"

namespace srs {

enum class Outcome {
    Done,             // the procedure got to its end
    NotDecoded,       // a fault read whose module type the decoder does not know
    PortRefused,      // the port would not open
    NoAnswer,         // the cable or the module stayed silent
    RefusedReply,     // a reply came that the exchange cannot go on with
    FileRefused,      // no firmware file, or one that is not sent
    FlashingDisabled, // the cable does not take an update
    NoVehicle,        // no vehicle type chosen, or one without a module type
    BlockCrcError,    // the cable kept rejecting a block
    Stopped,          // a stop was asked for
};

// The outcome a message box stands for: each text a procedure shows is in
// its procedure's table once, so the caller learns nothing more from the box.
struct MessageOutcome {
    const char* text; // the English text, as shown through tr()
    Outcome outcome;
};

// A text the table misses is never taken for Done: it counts as a reply
// the exchange could not go on with.
template <std::size_t N>
constexpr Outcome OutcomeOf(const MessageOutcome (&table)[N], std::string_view text) {
    for (const MessageOutcome& m : table)
        if (text == m.text) return m.outcome;
    return Outcome::RefusedReply;
}

// What every procedure that talks to the cable returns.
struct LinkOutcome {
    Outcome outcome = Outcome::Done;
    LineRecord line; // as the link saw it; empty when no port was opened
};

} // namespace srs
