// SPDX-License-Identifier: GPL-3.0-or-later
// What the fault read says to the user, besides the link's texts
// (cable/messages.h), as the manuals quote it.
#pragma once

#include "cable/messages.h"

namespace srs::msg {

// TRANSLATORS: Message box (title "Opel"): no model year or model chosen.
inline constexpr const char* SelectVehicle = N_("Select vehicle type !");
// TRANSLATORS: Message box: the SRS control module did not answer.
inline constexpr const char* NoModule = N_("No communication, power OFF/ON !");

// What each message of the fault read stands for.
inline constexpr MessageOutcome FaultReadOutcomes[] = {
    {SelectVehicle, Outcome::NoVehicle},
    {CantOpenCom1, Outcome::PortRefused},
    {NoModule, Outcome::NoAnswer},
    {NoCommunication, Outcome::RefusedReply},
};

} // namespace srs::msg
