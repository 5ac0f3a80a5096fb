// SPDX-License-Identifier: GPL-3.0-or-later
// Shell completion for srsdiag-cli, written from the same table of commands
// and options that parses its arguments, so that the two cannot drift:
// `srsdiag-cli completion bash|zsh|fish` prints it, and the build installs
// what it prints where each shell looks.
#pragma once

#include <string>
#include <vector>

namespace srs::cli {

// What a shell may offer for a value: these words, and files when asked.
struct Completions {
    std::vector<std::string> words;
    bool files = false;
};

struct CompletedOption {
    std::vector<std::string> names; // "-h", "--help"
    std::string help;
    bool takesValue = false;
    Completions values;
};

struct CompletedCommand {
    std::string name; // "" for the program itself
    std::string help;
    std::vector<CompletedOption> options;
    bool takesArguments = false; // words that are no option (decode's HEX, flash's FILE)
    Completions arguments;
    std::vector<CompletedCommand> commands;
};

// The scripts for the program's table; the program's own options hold for
// every command too, as they may stand after it.
std::string BashCompletion(const CompletedCommand& program);
std::string ZshCompletion(const CompletedCommand& program);
std::string FishCompletion(const CompletedCommand& program);

} // namespace srs::cli
