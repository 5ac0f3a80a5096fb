// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli's commands, one a file, in the order that --help lists them.
#pragma once

#include <memory>

#include "cli/command.h"

namespace srs::cli {

std::unique_ptr<Command> IdCommand();
std::unique_ptr<Command> FaultsCommand();
std::unique_ptr<Command> DecodeCommand();
std::unique_ptr<Command> ModelsCommand();
std::unique_ptr<Command> FlashCommand();
std::unique_ptr<Command> PortsCommand();
std::unique_ptr<Command> PortCommand(); // and port set
std::unique_ptr<Command> DoctorCommand();
// Not in the help: the shells' completion, from every command's options as
// the parser holds them.
std::unique_ptr<Command> CompletionCommand();

} // namespace srs::cli
