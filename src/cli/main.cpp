// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli: the same reads and the update as the window, without one.
// The program's own options and the table of commands (commands.h); each
// command's options and its run are in its own file.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#ifdef _WIN32
#include "base/win32.h"
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "base/i18n.h"
#include "base/std_streams.h"
#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/parser_text.h"
#include "cli/unattended.h"
#include "settings/environment.h"
#include "settings/port_in_use.h"
#include "settings/settings.h"
#ifdef SRSDIAG_CLI_PDF
#include <QByteArray>
#include <QtGlobal>
#endif

namespace {

using srs::cli::ExitFailed;
using srs::cli::UsageError;

const char* const Footer =
    // TRANSLATORS: Foot of srsdiag-cli --help. Keep lines under 80 characters, the exit codes,
    // the signals' and the commands' names; COMMAND as translated on its own.
    N_("Options may come before or after the command; 'srsdiag-cli COMMAND --help'\n"
       "tells a command's own.\n"
       "\n"
       "Exit status:\n"
       "  0  done; for faults and decode, the fault bytes were decoded (with faults\n"
       "     or without)\n"
       "  1  failed; the message is on stderr\n"
       "  2  usage error\n"
       "  3  the fault bytes were read but could not be decoded (module types 2, 3\n"
       "     and 6): they follow the caption in hex\n"
       "  129  stopped by a hang-up (SIGHUP) before the work was done, between two\n"
       "     frames; an update that has sent a block runs to its end\n"
       "  130, 143  stopped by SIGINT (Ctrl+C) or SIGTERM before the work was done;\n"
       "     the work ends between two frames, and a second Ctrl+C ends it at once\n");

// The width of the terminal that the progress line goes to: its window's,
// else COLUMNS, else 0 for none known.
int TerminalColumns() {
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) != 0)
        return info.srWindow.Right - info.srWindow.Left + 1;
#else
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
    const char* columns = std::getenv("COLUMNS");
    return columns != nullptr ? std::atoi(columns) : 0;
}

// --lang's value wherever it stands ("--lang de" or "--lang=de"), or "".
std::string LangOption(int argc, char** argv) {
    std::string value;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        if (arg == "--lang" && i + 1 < argc) value = argv[++i];
        if (arg.substr(0, 7) == "--lang=") value = arg.substr(7);
    }
    return value;
}

CLI::Validator Language() {
    return {[](std::string& s) -> std::string {
                if (srs::i18n::IsLanguage(s)) return "";
                std::string codes;
                for (const auto& l : srs::i18n::Languages())
                    codes += (codes.empty() ? "" : ", ") + std::string(l.code);
                // TRANSLATORS: Usage error of --lang: the value given, then the languages
                // srsdiag-cli has ("en, de, pl"), which stay as they are.
                return srs::Format(srs::tr("'%s' is not one of %s"), s.c_str(), codes.c_str());
            },
            ""};
}

} // namespace

int main(int argc, char** argv) {
    srs::CheckStandardStreamsAtExit("srsdiag-cli");
    srs::cli::IgnoreBrokenPipes();
    srs::cli::UseUtf8Console();
    srs::cli::SetTerminalColumns(TerminalColumns());
#ifdef SRSDIAG_CLI_PDF
    // A PDF report is laid out without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    srs::cli::Args a;
#ifdef _WIN32
    a.env = srs::ReadEnvironment(std::getenv, _wgetenv, srs::WindowsUiLanguages());
#else
    a.env = srs::ReadEnvironment(std::getenv);
#endif
    // The help is made in the language it is read in: --lang is looked at
    // before anything else, and then checked with the rest.
    const std::string lang = LangOption(argc, argv);
    srs::i18n::SetLanguage(srs::i18n::IsLanguage(lang) ? lang : srs::StartLanguage(a.env));

    // TRANSLATORS: Top of srsdiag-cli --help. Keep lines under 80 characters.
    CLI::App app(srs::tr("srsdiag-cli: the SRS module's faults, the cable's identity and its "
                         "firmware\nupdate, through the interface cable."),
                 "srsdiag-cli");
    // Before any command is added: the commands share it.
    app.formatter(srs::cli::TranslatedFormatter());
    // Global options may follow the command too; anything nobody takes is
    // gathered here and reported below as a usage error.
    app.fallthrough();
    app.allow_extras();
    app.require_subcommand(0, 1);
    app.footer(srs::tr(Footer));
    app.get_formatter()->column_width(24);
    // TRANSLATORS: srsdiag-cli --help: an option's description.
    app.set_help_flag("-h,--help", srs::tr("print this help and exit"));
    app.set_version_flag("--version", std::string("srsdiag-cli ") + SRSDIAG_VERSION,
                         // TRANSLATORS: srsdiag-cli --help: an option's description.
                         srs::tr("print the version and exit"));
    // An option given twice takes its last value, as in most command lines.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    std::string device;
    auto* deviceOption =
        app.add_option("--device", device,
                       // TRANSLATORS: srsdiag-cli --help: --device. Keep COMn, demo, auto and
                       // $SRSDIAG_COM1.
                       srs::tr("the cable's port: a device, COMn, demo or auto (otherwise "
                               "$SRSDIAG_COM1, the saved port, or automatic)"))
            ->type_name("PORT");
    app.add_flag("--trace", a.trace,
                 // TRANSLATORS: srsdiag-cli --help: --trace.
                 srs::tr("write every frame sent and received to stderr"));
    std::string language;
    app.add_option("--lang", language,
                   // TRANSLATORS: srsdiag-cli --help: --lang. Keep en, de and pl.
                   srs::tr("the language of the output: en, de or pl (otherwise the saved one, "
                           "or the system's)"))
        ->type_name("LANG")
        ->check(Language());

    // In the order that --help lists them. completion is not listed: it
    // reads every command's options back from the parser when it runs.
    std::vector<std::unique_ptr<srs::cli::Command>> commands;
    commands.push_back(srs::cli::IdCommand());
    commands.push_back(srs::cli::FaultsCommand());
    commands.push_back(srs::cli::DecodeCommand());
    commands.push_back(srs::cli::ModelsCommand());
    commands.push_back(srs::cli::FlashCommand());
    commands.push_back(srs::cli::PortsCommand());
    commands.push_back(srs::cli::PortCommand());
    commands.push_back(srs::cli::DoctorCommand());
    commands.push_back(srs::cli::CompletionCommand());
    for (const auto& c : commands)
        c->AddTo(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) { // --help, --version
        return app.exit(e, std::cout, std::cerr);
    } catch (const CLI::ParseError& e) {
        return UsageError("", srs::cli::ParseErrorText(e, app, *app.get_formatter()));
    }

    const auto given = app.get_subcommands();
    const auto extra = app.remaining();
    if (given.empty())
        return UsageError("", extra.empty()
                                  // TRANSLATORS: Usage error.
                                  ? std::string(srs::tr("no command"))
                                  // TRANSLATORS: Usage error: the word given.
                                  : srs::Format(srs::tr("unknown command '%s'"), extra[0].c_str()));
    if (!extra.empty())
        return UsageError(srs::cli::CommandPath(app),
                          // TRANSLATORS: Usage error: the word given.
                          srs::Format(srs::tr("unexpected '%s'"), extra[0].c_str()));
    for (const auto& command : commands) {
        if (command->Parser() != given.front()) continue;
        if (command->ChoosesPort()) {
            a.use = srs::FindPortInUse(
                deviceOption->count() > 0 ? std::optional<std::string>(device) : std::nullopt,
                a.env);
            for (const auto& w : a.use.warnings)
                srs::cli::PrintError(srs::Format(
                    // TRANSLATORS: After the program's name: %s is a warning about the
                    // settings file.
                    srs::tr("warning: %s"), w.c_str()));
            a.port = a.use.port;
        }
        return srs::cli::ExitStatus(command->Run(a));
    }
    return ExitFailed;
}
