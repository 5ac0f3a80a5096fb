// SPDX-License-Identifier: GPL-3.0-or-later
// What the fault read says to the user, besides the link's texts
// (cable/messages.h), as the manuals quote it.
#pragma once

#include "cable/messages.h"

namespace srs::msg {

inline constexpr const char* SelectVehicle = "Select vehicle type !";
inline constexpr const char* NoModule = "No communication, power OFF/ON !";

} // namespace srs::msg
