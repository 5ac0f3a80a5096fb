// Reading the fault memory of the vehicle's SRS module.
#pragma once

#include <string>

#include "link.h"
#include "state.h"

namespace srs {

// The Read fault codes button. modelSelected tells whether an item of the
// model list is selected; modelName is that item's text.
void ReadFaultCodes(MainState& s, UserIO& ui, bool modelSelected, const std::string& modelName);

} // namespace srs
