// SPDX-License-Identifier: GPL-3.0-or-later
// What the firmware update says to the user, besides the link's texts
// (cable/messages.h), as the manuals quote it, odd spellings and spacing
// included ("File is to Big !", the two leading spaces of the block error).
#pragma once

#include "cable/messages.h"

namespace srs::msg {

// The firmware file.
inline constexpr const char* OpenFileFirst = "Open file first !";
inline constexpr const char* FileTooBig = "File is to Big !";
inline constexpr const char* UnknownFormat = "Unknown file format !";
inline constexpr const char* FileTooShort = "File is too short !";
inline constexpr const char* CantReadFile = "Can`t read file !";

// The transfer.
inline constexpr const char* FlashingDisabled = "Flashing disabled !";
inline constexpr const char* CommunicationLost = "Communication lost !";
inline constexpr const char* CableSilent = "Cable is silent\rTurn power OFF/ON";
inline constexpr const char* BlockCrcError = "  Block CRC error !\r  File is corrupted.";
inline constexpr const char* UpdateCompleted = "Update completed successfully !";
// A stop asked for from outside (a signal, the session ending).
inline constexpr const char* UpdateInterrupted = "Update interrupted !";

} // namespace srs::msg
