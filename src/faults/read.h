// Reading the fault memory of the vehicle's SRS module.
#pragma once

#include <string>

#include "link.h"
#include "state.h"

namespace srs {

// The Read fault codes button. modelSelected tells whether an item of the
// model list is selected; modelName is that item's text.
void ReadFaultCodes(MainState& s, UserIO& ui, bool modelSelected, const std::string& modelName);

// From the opening command for a module type (1..6) to the decoded report,
// on a port that is open and set up. Shows its own messages; leaves the wait
// window to the caller to hide.
void FaultExchange(CableLink& link, MainState& s, std::uint8_t moduleType);

} // namespace srs
