// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the core says to the user, in one place. The texts are the
// program's own words, odd spellings and spacing included ("File is to
// Big !", "Can`t open COM1 port !", the two leading spaces of the block
// error): the manuals and support scripts quote them as they are, so they
// are not corrected. A '\r' breaks a text into two lines.
#pragma once

namespace srs::msg {

// Titles.
inline constexpr const char* Error = "Error";
inline constexpr const char* Opel = "Opel";
inline constexpr const char* Info = "Info";

// Any exchange.
inline constexpr const char* CantOpenCom1 = "Can`t open COM1 port !";

// Unit identity.
inline constexpr const char* IdentityNoReply = "No communication. Turn power OFF/ON !";

// Fault read.
inline constexpr const char* SelectVehicle = "Select vehicle type !";
inline constexpr const char* NoModule = "No communication, power OFF/ON !";
inline constexpr const char* NoCommunication = "No communication !";

// Firmware file.
inline constexpr const char* OpenFileFirst = "Open file first !";
inline constexpr const char* FileTooBig = "File is to Big !";
inline constexpr const char* UnknownFormat = "Unknown file format !";
inline constexpr const char* FileTooShort = "File is too short !";
inline constexpr const char* CantReadFile = "Can`t read file !";

// Firmware transfer.
inline constexpr const char* FlashingDisabled = "Flashing disabled !";
inline constexpr const char* CommunicationLost = "Communication lost !";
inline constexpr const char* CableSilent = "Cable is silent\rTurn power OFF/ON";
inline constexpr const char* BlockCrcError = "  Block CRC error !\r  File is corrupted.";
inline constexpr const char* UpdateCompleted = "Update completed successfully !";
// A stop asked for from outside (a signal, the session ending).
inline constexpr const char* UpdateInterrupted = "Update interrupted !";

} // namespace srs::msg
