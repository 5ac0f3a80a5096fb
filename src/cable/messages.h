// SPDX-License-Identifier: GPL-3.0-or-later
// What the cable link says to the user, and the titles of every message
// box. The fault read and the update keep their own texts beside their
// code (faults/messages.h, update/messages.h). The texts are the program's
// own words, odd spellings and spacing included ("Can`t open COM1 port !"):
// the manuals and support scripts quote them as they are, so they are not
// corrected. A '\r' breaks a text into two lines. They are the keys of the
// catalogues: each is shown through tr().
#pragma once

#include "base/i18n.h"
#include "cable/outcome.h"

namespace srs::msg {

// Titles.
// TRANSLATORS: Title of every error message box.
inline constexpr const char* Error = N_("Error");
// TRANSLATORS: The brand: the main window's caption and the title of the vehicle warning. The
// same in every language.
inline constexpr const char* Opel = N_("Opel");
// TRANSLATORS: Title of the message box that reports a finished update.
inline constexpr const char* Info = N_("Info");

// Any exchange.
// TRANSLATORS: Message box. It names COM1 whichever port is in use.
inline constexpr const char* CantOpenCom1 = N_("Can`t open COM1 port !");
// A reply refused: during the fault read and at the update's start.
// TRANSLATORS: Message box.
inline constexpr const char* NoCommunication = N_("No communication !");

// Unit identity.
// TRANSLATORS: Message box: the cable did not answer the identity query.
inline constexpr const char* IdentityNoReply = N_("No communication. Turn power OFF/ON !");

// What each message of the identity read stands for.
inline constexpr MessageOutcome IdentityOutcomes[] = {
    {CantOpenCom1, Outcome::PortRefused},
    {IdentityNoReply, Outcome::NoAnswer},
};

} // namespace srs::msg
