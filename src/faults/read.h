// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the fault memory of the vehicle's SRS module.
#pragma once

#include <string>

#include "cable/link.h"
#include "cable/outcome.h"
#include "cable/port.h"
#include "faults/decoder.h"
#include "faults/fault_io.h"

namespace srs {

// What the fault read hands back: Done or NotDecoded with what was read and
// how it was decoded, or why there is none. NoVehicle without a message
// when no model was chosen at all.
struct FaultRead : LinkOutcome {
    FaultBuffer bytes{}; // the fault bytes read, when Done or NotDecoded
    FaultReport report;  // their decoding: the lines and the count shown
};

// The Read fault codes button. modelSelected tells whether an item of the
// model list is selected; modelName is that item's text. It empties the
// report and the count at its start; only a read that got its data sets
// them again. FaultData keeps the bytes of the last read that reached its
// data phase.
FaultRead ReadFaultCodes(const CablePort& port, FaultBuffer& FaultData, FaultReadIO& ui,
                         bool modelSelected, const std::string& modelName);

// From the opening command for a module type (1..6) to the decoded report,
// on a port that is open and set up. Shows its own messages; leaves the wait
// window to the caller to hide. A stop requested before a frame or a poll
// ends it (Stopped) without a report or a message.
// ui is the link's.
FaultRead FaultExchange(CableLink& link, FaultReadIO& ui, FaultBuffer& FaultData,
                        std::uint8_t moduleType);

} // namespace srs
