// SPDX-License-Identifier: GPL-3.0-or-later
// What the firmware update says to the user, besides the link's texts
// (cable/messages.h), as the manuals quote it, odd spellings and spacing
// included ("File is to Big !", the two leading spaces of the block error).
#pragma once

#include "cable/messages.h"

namespace srs::msg {

// The firmware file.
// TRANSLATORS: Message box: Start was pressed before a firmware file was opened.
inline constexpr const char* OpenFileFirst = N_("Open file first !");
// TRANSLATORS: Message box: the firmware file is too large.
inline constexpr const char* FileTooBig = N_("File is to Big !");
// TRANSLATORS: Message box: not a firmware file.
inline constexpr const char* UnknownFormat = N_("Unknown file format !");
// TRANSLATORS: Message box: the firmware file is cut short.
inline constexpr const char* FileTooShort = N_("File is too short !");
// TRANSLATORS: Message box; the reason follows on the next line.
inline constexpr const char* CantReadFile = N_("Can`t read file !");

// The transfer.
// TRANSLATORS: Message box: the cable refuses a firmware update.
inline constexpr const char* FlashingDisabled = N_("Flashing disabled !");
// TRANSLATORS: Message box.
inline constexpr const char* CommunicationLost = N_("Communication lost !");
// TRANSLATORS: Message box; \r starts a new line on screen.
inline constexpr const char* CableSilent = N_("Cable is silent\rTurn power OFF/ON");
// TRANSLATORS: Message box; \r starts a new line on screen. Both lines start with two spaces.
inline constexpr const char* BlockCrcError = N_("  Block CRC error !\r  File is corrupted.");
// TRANSLATORS: Message box (title "Info").
inline constexpr const char* UpdateCompleted = N_("Update completed successfully !");
// A stop asked for from outside (a signal, the session ending).
// TRANSLATORS: Message box: the update was stopped from outside (a signal, the end of the
// desktop session); where it stopped follows.
inline constexpr const char* UpdateInterrupted = N_("Update interrupted !");

// What each message of the update stands for.
inline constexpr MessageOutcome UpdateOutcomes[] = {
    {OpenFileFirst, Outcome::FileRefused},    {FileTooBig, Outcome::FileRefused},
    {UnknownFormat, Outcome::FileRefused},    {FileTooShort, Outcome::FileRefused},
    {CantReadFile, Outcome::FileRefused},     {CantOpenCom1, Outcome::PortRefused},
    {NoCommunication, Outcome::RefusedReply}, {FlashingDisabled, Outcome::FlashingDisabled},
    {CommunicationLost, Outcome::NoAnswer},   {CableSilent, Outcome::NoAnswer},
    {BlockCrcError, Outcome::BlockCrcError},  {UpdateCompleted, Outcome::Done},
    {UpdateInterrupted, Outcome::Stopped},
};

} // namespace srs::msg
