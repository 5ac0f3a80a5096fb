// SPDX-License-Identifier: GPL-3.0-or-later
// What the cable link says to the user, and the titles of every message
// box. The fault read and the update keep their own texts beside their
// code (faults/messages.h, update/messages.h). The texts are the program's
// own words, odd spellings and spacing included ("Can`t open COM1 port !"):
// the manuals and support scripts quote them as they are, so they are not
// corrected. A '\r' breaks a text into two lines.
#pragma once

namespace srs::msg {

// Titles.
inline constexpr const char* Error = "Error";
inline constexpr const char* Opel = "Opel";
inline constexpr const char* Info = "Info";

// Any exchange.
inline constexpr const char* CantOpenCom1 = "Can`t open COM1 port !";
// A reply refused: during the fault read and at the update's start.
inline constexpr const char* NoCommunication = "No communication !";

// Unit identity.
inline constexpr const char* IdentityNoReply = "No communication. Turn power OFF/ON !";

} // namespace srs::msg
