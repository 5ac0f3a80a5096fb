// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli: the same reads and the update as the window, without one.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/std_streams.h"
#include "base/text.h"
#include "cable/hex.h"
#include "cable/identity.h"
#include "cli/cli_io.h"
#include "cli/stop_signals.h"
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
    "Options may come before or after the command; 'srsdiag-cli COMMAND --help'\n"
    "tells a command's own.\n"
    "\n"
    "Exit status:\n"
    "  0  done; for faults and decode, the fault bytes were decoded (with faults\n"
    "     or without)\n"
    "  1  failed; the message is on stderr\n"
    "  2  usage error\n"
    "  3  the fault bytes were read but could not be decoded (module types 2, 3\n"
    "     and 6): they follow the caption in hex\n"
    "  130, 143  stopped by SIGINT (Ctrl+C) or SIGTERM before the work was done;\n"
    "     the work ends between two frames, and a second Ctrl+C ends it at once\n";

constexpr int LastYear = srs::FirstYear + static_cast<int>(srs::YearCount) - 1;

// One line saying what is wrong and one saying where to look.
int UsageError(const std::string& command, const std::string& what) {
    std::fprintf(stderr, "srsdiag-cli: %s%s\nRun 'srsdiag-cli --help' for more.\n",
                 command.empty() ? "" : (command + ": ").c_str(), what.c_str());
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
                return ParseYear(s, y)
                           ? ""
                           : "'" + s + "' is no model year (" + std::to_string(srs::FirstYear) +
                                 " to " + std::to_string(LastYear) + ")";
            },
            ""};
}

CLI::Validator ModuleType() {
    return {[](std::string& s) -> std::string {
                char* end = nullptr;
                const long v = std::strtol(s.c_str(), &end, 10);
                return !s.empty() && *end == '\0' && v >= 1 && v <= 6
                           ? ""
                           : "'" + s + "' is no module type (1 to 6)";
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
                return ParseHexByte(s, b) ? "" : "'" + s + "' is not a hex byte";
            },
            ""};
}

std::string HexOf(const srs::FaultBuffer& data) {
    return srs::HexBytes(srs::Bytes(data.begin(), data.end()));
}

void PrintReport(const std::vector<std::string>& lines, const std::string& count) {
    for (const auto& l : lines)
        std::printf("%s\n", l.c_str());
    std::printf("%s\n", count.c_str());
}

// The report, or for a type that is not decoded its caption and the bytes.
int PrintText(std::uint8_t type, const std::vector<std::string>& lines, const std::string& count,
              const srs::FaultBuffer& data, bool raw) {
    const bool decoded = srs::IsDecoded(type);
    if (raw && decoded) std::printf("raw: %s\n", HexOf(data).c_str());
    PrintReport(lines, count);
    if (!decoded) std::printf("raw: %s\n", HexOf(data).c_str());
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

// A read that a signal stopped before its end: said on stderr, and the
// status a shell gives a program that the signal ended.
int Interrupted() {
    const int signal = srs::cli::StopSignal();
    std::fprintf(stderr, "srsdiag-cli: stopped by %s before the read was done\n",
                 signal == SIGTERM ? "SIGTERM" : "SIGINT");
    return srs::cli::StopExitStatus(signal);
}

int CmdId(const Args& a) {
    srs::cli::CliIO io(a.trace, a.port, std::string(srs::exchange::ReadUnitId));
    rs232::Handle handle = rs232::InvalidHandle;
    srs::cli::CatchStopSignals();
    srs::ReadUnitId(a.port, handle, io);
    if (io.failed) return ExitFailed;
    if (!io.unitId) return srs::cli::StopSignal() != 0 ? Interrupted() : ExitFailed;
    std::printf("%s\n", io.unitId->c_str());
    return ExitOk;
}

int CmdFaults(const Args& a) {
    const auto models = srs::ModelsOfYear(a.year);
    if (std::find(models.begin(), models.end(), a.model) == models.end())
        return UsageError("faults", "no model '" + a.model + "' in " + std::to_string(a.year) +
                                        "; 'srsdiag-cli models --year " + std::to_string(a.year) +
                                        "' lists them");

    srs::cli::CliIO io(a.trace, a.port, srs::exchange::ReadFaults(true, a.year, a.model));
    rs232::Handle handle = rs232::InvalidHandle;
    srs::FaultBuffer data{};
    srs::cli::CatchStopSignals();
    srs::ReadFaultCodes(a.port, handle, data, io, true, a.model);
    if (io.failed) return ExitFailed;
    // A read that got to its end always has a caption.
    if (io.count.empty() && srs::cli::StopSignal() != 0) return Interrupted();
    const std::uint8_t type = srs::ModuleTypeOf(a.model);
    // The result first: a report that cannot be written must not cost the read.
    const int printed =
        a.json ? PrintJson(type, data) : PrintText(type, io.report, io.count, data, a.raw);
    if (!a.reportFile.empty()) {
        srs::report::ReadContext read;
        read.year = a.year;
        read.model = a.model;
        read.when = srs::WallClock::now();
        const std::string why =
            srs::report::WriteReport(srs::report::Build(data, a.port, read), a.reportFile, Pdf);
        if (!why.empty()) {
            std::fflush(stdout);
            std::fprintf(stderr, "srsdiag-cli: the report was not written: %s\n", why.c_str());
            return ExitFailed;
        }
    }
    return printed;
}

int CmdDecode(const Args& a) {
    srs::FaultBuffer data{};
    if (a.hex.size() > data.size())
        return UsageError("decode", "at most " + std::to_string(data.size()) + " bytes");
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
            std::printf("%s%s\tmodule type %u\n", years.size() > 1 ? "  " : "", m.c_str(),
                        srs::ModuleTypeOf(m));
    }
    return ExitOk;
}

int CmdFlash(const Args& a) {
    srs::cli::CliIO io(a.trace, a.port, srs::exchange::Update(srs::text::FileNamePart(a.file)));
    rs232::Handle handle = rs232::InvalidHandle;
    srs::UpdateState s;
    s.RomFileName = a.file;
    srs::cli::CatchStopSignals();
    srs::StartUpdate(a.port, handle, s, io, srs::text::FileNamePart(a.file));
    if (!io.failed && !io.successes.empty()) return ExitOk;
    // Stopped where it said; the port is closed by now.
    if (srs::cli::StopSignal() != 0) return srs::cli::StopExitStatus(srs::cli::StopSignal());
    return ExitFailed;
}

// "/dev/ttyUSB0 (saved in ...)": the port and where the choice came from.
std::string InUse(const srs::PortInUse& use) {
    std::string from = srs::SourceText(use.choice.source);
    if (use.choice.source == srs::PortSource::Saved) from += " in " + use.settingsPath.string();
    return use.choice.value + " (" + from + ")";
}

int CmdPort(const Args& a) {
    std::printf("%s\n", InUse(a.use).c_str());
    return ExitOk;
}

int CmdPortSet(const Args& a) {
    if (!srs::IsStorablePortValue(a.portValue))
        return UsageError("port set", "'" + a.portValue + "' cannot be kept as a port");
    const auto& path = a.env.settingsFile;
    const std::string why = srs::SavePortChoice(path, a.portValue);
    if (!why.empty()) {
        std::fprintf(stderr, "srsdiag-cli: cannot save the port: %s\n", why.c_str());
        return ExitFailed;
    }
    std::printf("port %s saved in %s\n", a.portValue.c_str(), path.string().c_str());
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
    row("demo", "Demo cable (no hardware)", srs::IsDemoValue(a.use.choice.value));
    row("auto", "Automatic, now " + (automatic ? a.use.choice.value : std::string("not chosen")),
        automatic);
    if (ports.empty()) std::printf("(no serial port found)\n");
    std::printf("in use: %s\n", InUse(a.use).c_str());
    return ExitOk;
}

} // namespace

int main(int argc, char** argv) {
    srs::CheckStandardStreamsAtExit("srsdiag-cli");
#ifdef SRSDIAG_CLI_PDF
    // A PDF report is laid out without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    Args a;
#ifdef _WIN32
    a.env = srs::ReadEnvironment(std::getenv, _wgetenv);
#else
    a.env = srs::ReadEnvironment(std::getenv);
#endif
    CLI::App app("srsdiag-cli: the SRS module's faults, the cable's identity and its firmware\n"
                 "update, through the interface cable.",
                 "srsdiag-cli");
    // Global options may follow the command too; anything nobody takes is
    // gathered here and reported below as a usage error.
    app.fallthrough();
    app.allow_extras();
    app.require_subcommand(0, 1);
    app.footer(Footer);
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    app.get_formatter()->column_width(24);
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("--version", std::string("srsdiag-cli ") + SRSDIAG_VERSION,
                         "print the version and exit");
    // As before CLI11: an option given twice takes its last value.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    std::string device;
    auto* deviceOption = app.add_option("--device", device,
                                        "the cable's port: a device, COMn, demo or auto "
                                        "(otherwise $SRSDIAG_COM1, the saved port, or automatic)")
                             ->type_name("PORT");
    app.add_flag("--trace", a.trace, "write every frame sent and received to stderr");

    using Command = int (*)(const Args&);
    std::vector<std::pair<CLI::App*, Command>> commands;

    commands.emplace_back(app.add_subcommand("id", "read the cable's unit identity code"), CmdId);

    auto* faults = app.add_subcommand("faults", "read the SRS module's fault codes");
    faults->add_option("--year", a.year, "the model year, 1993 to 2003")
        ->required()
        ->type_name("Y")
        ->check(ModelYear());
    faults->add_option("--model", a.model, "the model, as 'srsdiag-cli models' names it")
        ->required()
        ->type_name("NAME");
    faults->add_flag("--json", a.json, "print the result as one JSON object");
    faults
        ->add_option("--report", a.reportFile,
                     Pdf ? "also write the report to keep to FILE: .txt, .json or .pdf"
                         : "also write the report to keep to FILE: .txt or .json")
        ->type_name("FILE")
        ->check([](const std::string& f) -> std::string {
            if (Pdf) return {};
            const auto e = std::filesystem::path(f).extension().string();
            return e == ".pdf" || e == ".PDF" ? "this build cannot write PDF: name it .txt or .json"
                                              : std::string();
        });
    faults->add_flag("--raw", a.raw,
                     "print the fault bytes in hex before the report (JSON always has them)");
    commands.emplace_back(faults, CmdFaults);

    auto* decode = app.add_subcommand("decode", "decode fault bytes offline (zero-padded to 64)");
    decode->add_option("--type", a.type, "the module type, 1 to 6")
        ->required()
        ->type_name("T")
        ->check(ModuleType());
    decode->add_option("HEX", a.hex, "the fault bytes, from position 1")
        ->type_name("")
        ->check(HexByte());
    decode->add_flag("--json", a.json, "print the result as one JSON object");
    commands.emplace_back(decode, CmdDecode);

    auto* models = app.add_subcommand("models", "list the vehicle catalogue");
    models->add_option("--year", a.years, "only this model year (may be given again)")
        ->type_name("Y")
        ->check(ModelYear());
    commands.emplace_back(models, CmdModels);

    auto* flash = app.add_subcommand("flash", "update the cable's firmware from FILE");
    flash->add_option("FILE", a.file, "the firmware file")->required()->type_name("");
    commands.emplace_back(flash, CmdFlash);

    commands.emplace_back(
        app.add_subcommand("ports", "list the serial ports, marking the one in use"), CmdPorts);

    auto* port = app.add_subcommand("port", "print the port in use and where it was chosen");
    port->require_subcommand(0, 1);
    auto* portSet =
        port->add_subcommand("set", "save the cable's port: a device, COMn, demo or auto");
    portSet->add_option("VALUE", a.portValue, "the port")->required()->type_name("");
    commands.emplace_back(port, CmdPort);

    for (const auto& c : commands)
        c.first->group("Commands");

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) { // --help, --version
        return app.exit(e, std::cout, std::cerr);
    } catch (const CLI::ParseError& e) {
        const auto given = app.get_subcommands();
        return UsageError(given.empty() ? "" : given.front()->get_name(), e.what());
    }

    const auto given = app.get_subcommands();
    const auto extra = app.remaining();
    if (given.empty())
        return UsageError("", extra.empty() ? "no command" : "unknown command '" + extra[0] + "'");
    if (!extra.empty())
        return UsageError(given.front()->get_name(), "unexpected '" + extra[0] + "'");
    if (!portSet->parsed()) {
        a.use = srs::FindPortInUse(
            deviceOption->count() > 0 ? std::optional<std::string>(device) : std::nullopt, a.env);
        for (const auto& w : a.use.warnings)
            std::fprintf(stderr, "srsdiag-cli: warning: %s\n", w.c_str());
        a.port = a.use.port;
    }

    if (portSet->parsed()) return CmdPortSet(a);
    for (const auto& [sub, run] : commands)
        if (sub == given.front()) return run(a);
    return ExitFailed;
}
