// SPDX-License-Identifier: GPL-3.0-or-later
// One command of srsdiag-cli: its name and description, its options on the
// program's parser, and its run. Each command lives in a file of its own
// (command_*.cpp, made by commands.h); main() adds them all to the parser,
// parses, and runs the one given. What several commands share is here.
#pragma once

#include <string>

#include "cable/port.h"
#include "faults/catalogue.h"
#include "settings/environment.h"
#include "settings/port_in_use.h"

namespace CLI {
class App;
class Validator;
} // namespace CLI

namespace srs::cli {

// What a script may rely on.
constexpr int ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitNotDecoded = 3;

// What every command is given: the program's own options and what the
// start found.
struct Args {
    srs::Environment env; // what the start found in the environment
    srs::PortInUse use;   // the port in use and where that choice came from
    srs::CablePort port;
    bool trace = false;
};

class Command {
public:
    // A command without a description is left out of the help.
    Command(std::string commandName, std::string commandDescription);
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // Adds the command and its options to the program's parser.
    void AddTo(CLI::App& program);
    // Its own parser, once added.
    const CLI::App* Parser() const { return parser_; }

    // Whether the port in use is found (and its warnings shown) before Run.
    virtual bool ChoosesPort() const { return true; }
    // Runs the command as parsed: the exit status.
    virtual int Run(const Args& a) = 0;

    const std::string name, description;

protected:
    // The command's own options and commands, on its parser.
    virtual void AddOptions(CLI::App& /*command*/) {}

private:
    CLI::App* parser_ = nullptr;
};

// "srsdiag-cli: TEXT" on stderr: an error, or a warning that says so.
void PrintError(const std::string& text);

// One line saying what is wrong and one saying where to look.
int UsageError(const std::string& command, const std::string& what);

// A read that a signal or a hang-up stopped before its end: said on
// stderr, and the status a shell gives a program that the signal ended. A
// read that stopped as its output had no reader failed; the trace says why.
int Interrupted();

// "/dev/ttyUSB0 (saved in ...)": the port and where the choice came from.
std::string InUse(const srs::PortInUse& use);

constexpr int LastYear = srs::FirstYear + static_cast<int>(srs::YearCount) - 1;

bool ParseYear(const std::string& s, int& year);

// Checks on a model year's text before CLI11 converts it. Its description
// stays empty: the help names the range itself.
CLI::Validator ModelYear();

} // namespace srs::cli
