// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <CLI/CLI.hpp>

#include "base/file_kind.h"
#include "base/i18n.h"
#include "cli/stop_signals.h"
#include "cli/unattended.h"

namespace srs::cli {

Command::Command(std::string commandName, std::string commandDescription)
    : name(std::move(commandName)), description(std::move(commandDescription)) {}

void Command::AddTo(CLI::App& program) {
    parser_ = program.add_subcommand(name, description);
    if (description.empty())
        parser_->group("");
    else
        // TRANSLATORS: srsdiag-cli --help: the heading above the commands.
        parser_->group(srs::tr("Commands"));
    AddOptions(*parser_);
}

void PrintError(const std::string& text) {
    std::fprintf(stderr, "srsdiag-cli: %s\n", text.c_str());
}

int UsageError(const std::string& command, const std::string& what) {
    PrintError((command.empty() ? "" : command + ": ") + what);
    // TRANSLATORS: Second line of a usage error.
    std::fprintf(stderr, "%s\n", srs::tr("Run 'srsdiag-cli --help' for more."));
    return ExitUsage;
}

int Interrupted() {
    const int signal = srs::cli::StopSignal();
    if (signal == 0 && !srs::cli::HungUp()) return ExitFailed;
    const char* const name = signal == SIGTERM ? "SIGTERM" : signal != 0 ? "SIGINT" : "SIGHUP";
    PrintError(srs::Format(
        // TRANSLATORS: After "srsdiag-cli: ". %s is the signal's name, SIGINT,
        // SIGTERM or SIGHUP.
        srs::tr("stopped by %s before the read was done"), name));
    return signal != 0 ? srs::cli::StopExitStatus(signal) : srs::cli::HangUpExitStatus;
}

std::string InUse(const srs::PortInUse& use) {
    const std::string from =
        use.choice.source == srs::PortSource::Saved
            // TRANSLATORS: Where the port choice came from, in srsdiag-cli port: %s is the
            // settings file.
            ? srs::Format(srs::tr("saved in %s"), srs::PathText(use.settingsPath).c_str())
            : srs::SourceText(use.choice.source);
    return use.choice.value + " (" + from + ")";
}

bool ParseYear(const std::string& s, int& year) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < srs::FirstYear || v > LastYear) return false;
    year = static_cast<int>(v);
    return true;
}

CLI::Validator ModelYear() {
    return {[](std::string& s) -> std::string {
                int y = 0;
                return ParseYear(s, y) ? ""
                                       // TRANSLATORS: Usage error: the value given, the first and
                                       // the last model year.
                                       : srs::Format(srs::tr("'%s' is no model year (%d to %d)"),
                                                     s.c_str(), srs::FirstYear, LastYear);
            },
            ""};
}

} // namespace srs::cli
