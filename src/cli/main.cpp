// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli: the same reads and the update as the window, without one.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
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

#include "base/file_kind.h"
#include "base/i18n.h"
#include "base/std_streams.h"
#include "base/text.h"
#include "cable/hex.h"
#include "cable/identity.h"
#include "cli/cli_io.h"
#include "cli/completion.h"
#include "cli/stop_signals.h"
#include "cli/unattended.h"
#include "report/report_file.h"
#include "settings/environment.h"
#include "settings/port_in_use.h"
#include "settings/settings.h"
#include "supportlog/supportlog.h"
#ifdef SRSDIAG_CLI_PDF
#include <QtGlobal>

#include "report/report_pdf.h"
#endif
#include "faults/catalogue.h"
#include "faults/decoder.h"
#include "faults/read.h"
#include "rs232/ports.h"
#include "update/flash.h"

namespace {

// The PDF writer of this build, if it has one.
#ifdef SRSDIAG_CLI_PDF
const srs::report::PdfWriter Pdf = srs::report::PdfBytes;
#else
const srs::report::PdfWriter Pdf;
#endif

// What a script may rely on.
constexpr int ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitNotDecoded = 3;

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

constexpr int LastYear = srs::FirstYear + static_cast<int>(srs::YearCount) - 1;

// One line saying what is wrong and one saying where to look.
int UsageError(const std::string& command, const std::string& what) {
    std::fprintf(stderr, "srsdiag-cli: %s%s\n%s\n", command.empty() ? "" : (command + ": ").c_str(),
                 what.c_str(),
                 // TRANSLATORS: Second line of a usage error.
                 srs::tr("Run 'srsdiag-cli --help' for more."));
    return ExitUsage;
}

bool ParseYear(const std::string& s, int& year) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < srs::FirstYear || v > LastYear) return false;
    year = static_cast<int>(v);
    return true;
}

// Checks on an option's text before CLI11 converts it. Their descriptions
// stay empty: the help names the ranges itself.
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

CLI::Validator ModuleType() {
    return {[](std::string& s) -> std::string {
                char* end = nullptr;
                const long v = std::strtol(s.c_str(), &end, 10);
                return !s.empty() && *end == '\0' && v >= 1 && v <= 6
                           ? ""
                           // TRANSLATORS: Usage error: the value given.
                           : srs::Format(srs::tr("'%s' is no module type (1 to 6)"), s.c_str());
            },
            ""};
}

bool ParseHexByte(const std::string& s, std::uint8_t& byte) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(s.c_str(), &end, 16);
    if (s.empty() || s.size() > 4 || *end != '\0' || v > 0xFF) return false;
    byte = static_cast<std::uint8_t>(v);
    return true;
}

CLI::Validator HexByte() {
    return {[](std::string& s) -> std::string {
                std::uint8_t b = 0;
                return ParseHexByte(s, b) ? ""
                                          : srs::Format(
                                                // TRANSLATORS: Usage error: the value given.
                                                srs::tr("'%s' is not a hex byte"), s.c_str());
            },
            ""};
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

// CLI11's help in the language in use: its own framing words ("Usage",
// "REQUIRED"), the groups' headings and the names of the arguments.
class TranslatedFormatter final : public CLI::Formatter {
public:
    TranslatedFormatter() {
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: "Usage: srsdiag-cli
        // [OPTIONS] [COMMAND]".
        label("Usage", srs::tr("Usage"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: in "Usage: srsdiag-cli
        // [OPTIONS] [COMMAND]".
        label("OPTIONS", srs::tr("OPTIONS"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: in "Usage: srsdiag-cli
        // [OPTIONS] [COMMAND]"; the footer uses it too.
        label("SUBCOMMAND", srs::tr("COMMAND"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: the heading above the
        // arguments that are no options.
        label("Positionals", srs::tr("Positionals"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: after an option that must
        // be given.
        label("REQUIRED", srs::tr("REQUIRED"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: the value of --device.
        label("PORT", srs::tr("PORT"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: the value of --lang.
        label("LANG", srs::tr("LANG"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: a model year, the value of
        // --year.
        label("Y", srs::tr("Y"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: a model's name, the value
        // of --model.
        label("NAME", srs::tr("NAME"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: a file's name; the
        // descriptions of --report and flash use it too.
        label("FILE", srs::tr("FILE"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: a module type, the value of
        // --type.
        label("T", srs::tr("T"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: decode's fault bytes in hex.
        label("HEX", srs::tr("HEX"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: port set's port.
        label("VALUE", srs::tr("VALUE"));
    }

    // Every option is in CLI11's group "Options", the commands' help flags
    // too: the heading is translated where it is shown.
    std::string make_group(std::string group, bool positional,
                           std::vector<const CLI::Option*> opts) const override {
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: the heading above the
        // options.
        if (group == "Options") group = srs::tr("Options");
        return Formatter::make_group(std::move(group), positional, std::move(opts));
    }

    // An argument that is no option by its name in the language in use:
    // HEX, FILE, VALUE.
    std::string make_option_name(const CLI::Option* opt, bool positional) const override {
        if (!positional) return Formatter::make_option_name(opt, positional);
        return get_label(opt->get_name(true, false));
    }

    // The program's list of commands names a command's own commands too
    // ("port set VALUE"); a command's help lists them anyway.
    std::string make_subcommand(const CLI::App* sub) const override {
        std::string out = Formatter::make_subcommand(sub);
        for (const CLI::App* nested : sub->get_subcommands({})) {
            std::string name = sub->get_name() + " " + nested->get_name();
            for (const CLI::Option* o :
                 nested->get_options([](const CLI::Option* o) { return o->get_positional(); }))
                name += " " + get_label(o->get_name(true, false));
            std::stringstream line;
            CLI::detail::format_help(line, name, nested->get_description(), column_width_);
            out += line.str();
        }
        return out;
    }
};

// The completion table from the parser's own: every command that --help
// lists, and every option; what a value may be, by the name the help gives
// it.
srs::cli::CompletedCommand CompletionTable(const CLI::App& app) {
    srs::cli::CompletedCommand c;
    c.name = app.get_name();
    c.help = app.get_description();
    const auto valuesOf = [](const std::string& type) {
        srs::cli::Completions v;
        if (type == "PORT" || type == "VALUE") {
            v.words = {"demo", "auto"};
            v.files = true;
        } else if (type == "LANG") {
            for (const auto& l : srs::i18n::Languages())
                v.words.emplace_back(l.code);
        } else if (type == "Y") {
            for (int y = srs::FirstYear; y <= LastYear; ++y)
                v.words.push_back(std::to_string(y));
        } else if (type == "T") {
            v.words = {"1", "2", "3", "4", "5", "6"};
        } else if (type == "NAME") {
            std::set<std::string> names;
            for (int y = srs::FirstYear; y <= LastYear; ++y)
                for (const auto& m : srs::ModelsOfYear(y))
                    names.insert(m);
            v.words.assign(names.begin(), names.end());
        } else if (type == "FILE") {
            v.files = true;
        }
        return v;
    };
    for (const CLI::Option* o : app.get_options()) {
        // A positional's name is its own; the help shows it in the language in use.
        const std::string type =
            o->get_positional() ? o->get_name(true, false) : o->get_type_name();
        if (o->get_positional()) {
            c.takesArguments = true;
            c.arguments = valuesOf(type);
            continue;
        }
        srs::cli::CompletedOption option;
        for (const auto& s : o->get_snames())
            option.names.push_back("-" + s);
        for (const auto& l : o->get_lnames())
            option.names.push_back("--" + l);
        option.help = o->get_description();
        option.takesValue = o->get_items_expected_min() > 0;
        if (option.takesValue) option.values = valuesOf(type);
        c.options.push_back(std::move(option));
    }
    for (const CLI::App* sub : app.get_subcommands({}))
        if (!sub->get_group().empty()) c.commands.push_back(CompletionTable(*sub));
    return c;
}

// The command given, with the command it belongs to: "port set"; "" for none.
std::string CommandPath(const CLI::App& app) {
    std::string command;
    for (const CLI::App* sub = &app; !sub->get_subcommands().empty();) {
        sub = sub->get_subcommands().front();
        command += (command.empty() ? "" : " ") + sub->get_name();
    }
    return command;
}

// CLI11's own words for a mistake, in the language in use, with what it is
// about in front: the command ("port set: VALUE is required"), or nothing
// for the program's own options, wherever they stand ("--lang: ...").
std::string ParseErrorText(const CLI::ParseError& e, const CLI::App& app,
                           const CLI::FormatterBase& words) {
    const std::string what = e.what();
    const std::size_t colon = what.find(": ");
    std::string name = colon == std::string::npos ? std::string() : what.substr(0, colon);
    std::string text = what;
    const std::string required = " is required";
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr && what.size() > required.size() &&
        what.compare(what.size() - required.size(), required.size(), required) == 0) {
        name = what.substr(0, what.size() - required.size());
        // TRANSLATORS: Usage error: an option (--model) or an argument (FILE) that must be given.
        text = srs::Format(srs::tr("%s is required"), words.get_label(name).c_str());
    } else if (const std::size_t missing = what.rfind(" missing");
               dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr &&
               missing == what.size() - 8 && what.find(" required ") != std::string::npos) {
        // "--device: 1 required PORT missing"
        const std::size_t type = what.find(" required ") + 10;
        text = srs::Format(
            // TRANSLATORS: Usage error: an option given without its value; the option, then the
            // value's name as the help shows it (PORT).
            srs::tr("%s needs a value (%s)"), name.c_str(),
            words.get_label(what.substr(type, missing - type)).c_str());
    } else if (const std::string convert = "Could not convert: ";
               dynamic_cast<const CLI::ConversionError*>(&e) != nullptr &&
               what.rfind(convert, 0) == 0 && what.find(" = ") != std::string::npos) {
        // "Could not convert: --trace = abc": a value given to a flag.
        const std::size_t equals = what.find(" = ");
        name = what.substr(convert.size(), equals - convert.size());
        text = srs::Format(
            // TRANSLATORS: Usage error: the value given, then an option that takes none (--trace).
            srs::tr("'%s' is no value for %s"), what.substr(equals + 3).c_str(), name.c_str());
    } else if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr && !name.empty()) {
        // Our own checks' words, after the argument's name as the help shows it.
        text = words.get_label(name) + what.substr(colon);
    }
    if (!name.empty() && app.get_option_no_throw(name) != nullptr) return text;
    const std::string command = CommandPath(app);
    return command.empty() ? text : command + ": " + text;
}

std::string HexOf(const srs::FaultBuffer& data) {
    return srs::HexBytes(srs::Bytes(data.begin(), data.end()));
}

void PrintReport(const std::vector<std::string>& lines, const std::string& count) {
    for (const auto& l : lines)
        std::printf("%s\n", l.c_str());
    std::printf("%s\n", count.c_str());
}

void PrintRaw(const srs::FaultBuffer& data) {
    // TRANSLATORS: A line of srsdiag-cli's output: the 64 fault bytes in hex.
    std::printf("%s\n", srs::Format(srs::tr("raw: %s"), HexOf(data).c_str()).c_str());
}

// The report, or for a type that is not decoded its caption and the bytes.
int PrintText(std::uint8_t type, const std::vector<std::string>& lines, const std::string& count,
              const srs::FaultBuffer& data, bool raw) {
    const bool decoded = srs::IsDecoded(type);
    if (raw && decoded) PrintRaw(data);
    PrintReport(lines, count);
    if (!decoded) PrintRaw(data);
    return decoded ? ExitOk : ExitNotDecoded;
}

int PrintJson(std::uint8_t type, const srs::FaultBuffer& data) {
    std::printf("%s\n", srs::report::FaultReadJson(type, data).c_str());
    return srs::IsDecoded(type) ? ExitOk : ExitNotDecoded;
}

struct Args {
    srs::Environment env; // what the start found in the environment
    srs::PortInUse use;   // the port in use and where that choice came from
    srs::CablePort port;
    bool trace = false;
    // faults
    int year = 0;
    std::string model;
    bool json = false, raw = false;
    std::string reportFile;
    // decode
    int type = 0;
    std::vector<std::string> hex;
    // models
    std::vector<int> years;
    // flash
    std::string file;
    // port set
    std::string portValue;
};

// A read that a signal or a hang-up stopped before its end: said on
// stderr, and the status a shell gives a program that the signal ended. A
// read that stopped as its output had no reader failed; the trace says why.
int Interrupted() {
    const int signal = srs::cli::StopSignal();
    if (signal == 0 && !srs::cli::HungUp()) return ExitFailed;
    const char* const name = signal == SIGTERM ? "SIGTERM" : signal != 0 ? "SIGINT" : "SIGHUP";
    std::fprintf(stderr, "srsdiag-cli: %s\n",
                 srs::Format(
                     // TRANSLATORS: After "srsdiag-cli: ". %s is the signal's name, SIGINT,
                     // SIGTERM or SIGHUP.
                     srs::tr("stopped by %s before the read was done"), name)
                     .c_str());
    return signal != 0 ? srs::cli::StopExitStatus(signal) : srs::cli::HangUpExitStatus;
}

int CmdId(const Args& a) {
    srs::cli::CliIO io(a.trace, a.port, std::string(srs::exchange::ReadUnitId));
    srs::cli::CatchStopSignals();
    const srs::IdentityRead r = srs::ReadUnitId(a.port, io);
    if (r.outcome == srs::Outcome::Stopped) return Interrupted();
    if (r.outcome != srs::Outcome::Done) return ExitFailed;
    std::printf("%s\n", r.unitId.c_str());
    return ExitOk;
}

int CmdFaults(const Args& a) {
    const auto models = srs::ModelsOfYear(a.year);
    if (std::find(models.begin(), models.end(), a.model) == models.end())
        return UsageError(
            "faults",
            // TRANSLATORS: Usage error: the model given, the year given, the same year again.
            srs::Format(srs::tr("no model '%s' in %d; 'srsdiag-cli models --year %d' lists them"),
                        a.model.c_str(), a.year, a.year));

    srs::cli::CliIO io(a.trace, a.port, srs::exchange::ReadFaults(true, a.year, a.model));
    srs::FaultBuffer data{};
    srs::cli::CatchStopSignals();
    const srs::FaultRead r = srs::ReadFaultCodes(a.port, data, io, true, a.model);
    if (r.outcome == srs::Outcome::Stopped) return Interrupted();
    if (r.outcome != srs::Outcome::Done && r.outcome != srs::Outcome::NotDecoded) return ExitFailed;
    const std::uint8_t type = srs::ModuleTypeOf(a.model);
    // The result first: a report that cannot be written must not cost the read.
    const int printed = a.json ? PrintJson(type, data)
                               : PrintText(type, r.report.lines, r.report.caption, data, a.raw);
    if (!a.reportFile.empty()) {
        srs::report::ReadContext read;
        read.year = a.year;
        read.model = a.model;
        read.when = srs::WallClock::now();
        const std::string why =
            srs::report::WriteReport(srs::report::Build(data, a.port, read), a.reportFile, Pdf);
        if (!why.empty()) {
            std::fflush(stdout);
            // TRANSLATORS: Error of srsdiag-cli faults --report, after "srsdiag-cli: ". %s is the
            // reason.
            std::fprintf(stderr, "srsdiag-cli: %s\n",
                         srs::Format(
                             // TRANSLATORS: Error of srsdiag-cli faults --report, after
                             // "srsdiag-cli: ". %s is the reason.
                             srs::tr("the report was not written: %s"), why.c_str())
                             .c_str());
            return ExitFailed;
        }
    }
    return printed;
}

int CmdDecode(const Args& a) {
    srs::FaultBuffer data{};
    if (a.hex.size() > data.size())
        return UsageError("decode",
                          // TRANSLATORS: Usage error of srsdiag-cli decode: %d is the most fault
                          // bytes it takes (64).
                          srs::Format(srs::trn("at most %d byte", "at most %d bytes", data.size()),
                                      static_cast<int>(data.size())));
    for (std::size_t i = 0; i < a.hex.size(); ++i)
        ParseHexByte(a.hex[i], data[i]);
    const auto type = static_cast<std::uint8_t>(a.type);
    if (a.json) return PrintJson(type, data);
    const auto r = srs::DecodeFaultData(type, data);
    return PrintText(type, r.lines, r.caption, data, false);
}

int CmdModels(const Args& a) {
    std::vector<int> years = a.years;
    if (years.empty())
        for (int y = srs::FirstYear; y <= LastYear; ++y)
            years.push_back(y);
    for (const int y : years) {
        if (years.size() > 1) std::printf("%d\n", y);
        for (const auto& m : srs::ModelsOfYear(y))
            std::printf("%s%s\t%s\n", years.size() > 1 ? "  " : "", m.c_str(),
                        srs::Format(
                            // TRANSLATORS: srsdiag-cli models: after a model's name and a tab,
                            // its SRS module type.
                            srs::tr("module type %d"), srs::ModuleTypeOf(m))
                            .c_str());
    }
    return ExitOk;
}

int CmdFlash(const Args& a) {
    srs::cli::CliIO io(a.trace, a.port, srs::exchange::Update(srs::text::FileNamePart(a.file)));
    srs::UpdateState s;
    s.RomFileName = a.file;
    srs::cli::CatchStopSignals();
    const srs::UpdateRun r = srs::StartUpdate(a.port, s, io, srs::text::FileNamePart(a.file));
    if (r.outcome == srs::Outcome::Done) return ExitOk;
    // Stopped where it said; the port is closed by now.
    if (srs::cli::StopSignal() != 0) return srs::cli::StopExitStatus(srs::cli::StopSignal());
    if (r.outcome == srs::Outcome::Stopped && srs::cli::HungUp()) return srs::cli::HangUpExitStatus;
    return ExitFailed;
}

// "/dev/ttyUSB0 (saved in ...)": the port and where the choice came from.
std::string InUse(const srs::PortInUse& use) {
    const std::string from =
        use.choice.source == srs::PortSource::Saved
            // TRANSLATORS: Where the port choice came from, in srsdiag-cli port: %s is the
            // settings file.
            ? srs::Format(srs::tr("saved in %s"), srs::PathText(use.settingsPath).c_str())
            : srs::SourceText(use.choice.source);
    return use.choice.value + " (" + from + ")";
}

int CmdPort(const Args& a) {
    std::printf("%s\n", InUse(a.use).c_str());
    return ExitOk;
}

int CmdPortSet(const Args& a) {
    if (!srs::IsStorablePortValue(a.portValue))
        return UsageError(
            "port set",
            // TRANSLATORS: Usage error of srsdiag-cli port set: the value given.
            srs::Format(srs::tr("'%s' cannot be kept as a port"), a.portValue.c_str()));
    const auto& path = a.env.settingsFile;
    const std::string why = srs::SavePortChoice(path, a.portValue);
    if (!why.empty()) {
        std::fprintf(stderr, "srsdiag-cli: %s\n",
                     srs::Format(
                         // TRANSLATORS: Error of srsdiag-cli port set, after "srsdiag-cli: ". %s
                         // is the reason.
                         srs::tr("cannot save the port: %s"), why.c_str())
                         .c_str());
        return ExitFailed;
    }
    // TRANSLATORS: srsdiag-cli port set: the port, the settings file.
    std::printf("%s\n", srs::Format(srs::tr("port %s saved in %s"), a.portValue.c_str(),
                                    srs::PathText(path).c_str())
                            .c_str());
    return ExitOk;
}

// Every port that exists now, the demo cable and the automatic choice; the
// one in use is marked with '*'.
int CmdPorts(const Args& a) {
    const auto ports = rs232::ListSerialPorts();
    std::size_t width = 4;
    for (const auto& p : ports)
        width = std::max(width, p.value.size());
    const auto row = [&](const std::string& value, const std::string& text, bool used) {
        std::printf("%c %-*s  %s\n", used ? '*' : ' ', static_cast<int>(width), value.c_str(),
                    text.c_str());
    };
    const bool automatic = srs::IsAutomatic(a.use.choice.source);
    for (const auto& p : ports)
        row(p.value, p.friendly, !automatic && rs232::SamePort(p.value, a.use.choice.value));
    row("demo", srs::tr("Demo cable (no hardware)"), srs::IsDemoValue(a.use.choice.value));
    row("auto",
        srs::Format(
            // TRANSLATORS: A line of srsdiag-cli ports: %s is the port the automatic choice takes
            // now, or "not chosen".
            srs::tr("Automatic, now %s"),
            // TRANSLATORS: Fills "Automatic, now %s" when the port is chosen otherwise.
            automatic ? a.use.choice.value.c_str() : srs::tr("not chosen")),
        automatic);
    // TRANSLATORS: srsdiag-cli ports.
    if (ports.empty()) std::printf("%s\n", srs::tr("(no serial port found)"));
    // TRANSLATORS: Last line of srsdiag-cli ports: the port and where the choice came from.
    std::printf("%s\n", srs::Format(srs::tr("in use: %s"), InUse(a.use).c_str()).c_str());
    return ExitOk;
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
    Args a;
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
    app.formatter(std::make_shared<TranslatedFormatter>());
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

    using Command = int (*)(const Args&);
    std::vector<std::pair<CLI::App*, Command>> commands;

    // TRANSLATORS: srsdiag-cli --help: the command id.
    commands.emplace_back(app.add_subcommand("id", srs::tr("read the cable's unit identity code")),
                          CmdId);

    // TRANSLATORS: srsdiag-cli --help: the command faults.
    auto* faults = app.add_subcommand("faults", srs::tr("read the SRS module's fault codes"));
    // TRANSLATORS: srsdiag-cli --help: --year.
    faults->add_option("--year", a.year, srs::tr("the model year, 1993 to 2003"))
        ->required()
        ->type_name("Y")
        ->check(ModelYear());
    // TRANSLATORS: srsdiag-cli --help: --model.
    faults->add_option("--model", a.model, srs::tr("the model, as 'srsdiag-cli models' names it"))
        ->required()
        ->type_name("NAME");
    // TRANSLATORS: srsdiag-cli --help: --json.
    faults->add_flag("--json", a.json, srs::tr("print the result as one JSON object"));
    faults
        ->add_option("--report", a.reportFile,
                     // TRANSLATORS: srsdiag-cli --help: --report, in a build that writes PDF.
                     // FILE as translated on its own.
                     Pdf ? srs::tr("also write the report to keep to FILE: .txt, .json or .pdf")
                         // TRANSLATORS: srsdiag-cli --help: --report, in a build without PDF.
                         // FILE as translated on its own.
                         : srs::tr("also write the report to keep to FILE: .txt or .json"))
        ->type_name("FILE")
        ->check([](const std::string& f) -> std::string {
            if (Pdf) return {};
            const auto e = std::filesystem::path(f).extension().string();
            return e == ".pdf" || e == ".PDF"
                       // TRANSLATORS: Usage error of --report in a build without PDF.
                       ? srs::tr("this build cannot write PDF: name it .txt or .json")
                       : std::string();
        });
    faults->add_flag("--raw", a.raw,
                     // TRANSLATORS: srsdiag-cli --help: --raw.
                     srs::tr("print the fault bytes in hex before the report (JSON always has "
                             "them)"));
    commands.emplace_back(faults, CmdFaults);

    auto* decode = app.add_subcommand(
        // TRANSLATORS: srsdiag-cli --help: the command decode.
        "decode", srs::tr("decode fault bytes offline (zero-padded to 64)"));
    // TRANSLATORS: srsdiag-cli --help: --type.
    decode->add_option("--type", a.type, srs::tr("the module type, 1 to 6"))
        ->required()
        ->type_name("T")
        ->check(ModuleType());
    // TRANSLATORS: srsdiag-cli --help: decode's HEX.
    decode->add_option("HEX", a.hex, srs::tr("the fault bytes, from position 1"))
        ->type_name("")
        ->check(HexByte());
    decode->add_flag("--json", a.json, srs::tr("print the result as one JSON object"));
    commands.emplace_back(decode, CmdDecode);

    // TRANSLATORS: srsdiag-cli --help: the command models.
    auto* models = app.add_subcommand("models", srs::tr("list the vehicle catalogue"));
    // TRANSLATORS: srsdiag-cli --help: models --year.
    models->add_option("--year", a.years, srs::tr("only this model year (may be given again)"))
        ->type_name("Y")
        ->check(ModelYear());
    commands.emplace_back(models, CmdModels);

    // TRANSLATORS: srsdiag-cli --help: the command flash. FILE as translated on its own.
    auto* flash = app.add_subcommand("flash", srs::tr("update the cable's firmware from FILE"));
    // TRANSLATORS: srsdiag-cli --help: flash's FILE.
    flash->add_option("FILE", a.file, srs::tr("the firmware file"))->required()->type_name("");
    commands.emplace_back(flash, CmdFlash);

    commands.emplace_back(
        // TRANSLATORS: srsdiag-cli --help: the command ports.
        app.add_subcommand("ports", srs::tr("list the serial ports, marking the one in use")),
        CmdPorts);

    auto* port = app.add_subcommand("port",
                                    // TRANSLATORS: srsdiag-cli --help: the command port.
                                    srs::tr("print the port in use and where it was chosen"));
    port->require_subcommand(0, 1);
    auto* portSet =
        // TRANSLATORS: srsdiag-cli --help: the command port set. Keep COMn, demo and auto.
        port->add_subcommand("set", srs::tr("save the cable's port: a device, COMn, demo or auto"));
    // TRANSLATORS: srsdiag-cli --help: port set's VALUE.
    portSet->add_option("VALUE", a.portValue, srs::tr("the port"))->required()->type_name("");
    // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: the heading above port's set.
    portSet->group(srs::tr("Subcommands"));
    commands.emplace_back(port, CmdPort);

    for (const auto& c : commands)
        // TRANSLATORS: srsdiag-cli --help: the heading above the commands.
        c.first->group(srs::tr("Commands"));

    // Not in the help: the build writes the shells' completion with it.
    auto* completion = app.add_subcommand("completion", "")->group("");
    std::string shell;
    completion->add_option("SHELL", shell)
        ->required()
        ->check(CLI::IsMember({"bash", "zsh", "fish"}));

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) { // --help, --version
        return app.exit(e, std::cout, std::cerr);
    } catch (const CLI::ParseError& e) {
        return UsageError("", ParseErrorText(e, app, *app.get_formatter()));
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
        return UsageError(CommandPath(app),
                          // TRANSLATORS: Usage error: the word given.
                          srs::Format(srs::tr("unexpected '%s'"), extra[0].c_str()));
    if (completion->parsed()) {
        const auto table = CompletionTable(app);
        std::fputs((shell == "bash"  ? srs::cli::BashCompletion(table)
                    : shell == "zsh" ? srs::cli::ZshCompletion(table)
                                     : srs::cli::FishCompletion(table))
                       .c_str(),
                   stdout);
        return ExitOk;
    }
    if (!portSet->parsed()) {
        a.use = srs::FindPortInUse(
            deviceOption->count() > 0 ? std::optional<std::string>(device) : std::nullopt, a.env);
        for (const auto& w : a.use.warnings)
            std::fprintf(stderr, "srsdiag-cli: %s\n",
                         srs::Format(
                             // TRANSLATORS: After the program's name: %s is a warning about the
                             // settings file.
                             srs::tr("warning: %s"), w.c_str())
                             .c_str());
        a.port = a.use.port;
    }

    if (portSet->parsed()) return CmdPortSet(a);
    for (const auto& [sub, run] : commands)
        if (sub == given.front()) return srs::cli::ExitStatus(run(a));
    return ExitFailed;
}
