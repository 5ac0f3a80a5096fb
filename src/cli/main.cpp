// srsdiag-cli: the same reads and the update as the window, without one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cable/hex.h"
#include "cable/identity.h"
#include "cli/cli_io.h"
#include "cli/ports.h"
#include "faults/catalogue.h"
#include "faults/decoder.h"
#include "faults/read.h"
#include "update/flash.h"

namespace {

constexpr int ExitOk = 0, ExitFailed = 1, ExitUsage = 2;

const char* const UsageText =
    "usage: srsdiag-cli [--device PATH] [--trace] COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  id                                read the cable's unit identity code\n"
    "  faults --year Y --model NAME [--json] [--raw]\n"
    "                                    read the SRS module's fault codes\n"
    "  decode --type T HEX...            decode fault bytes offline (zero-padded to 64)\n"
    "  models [--year Y]                 list the vehicle catalogue\n"
    "  flash FILE                        update the cable's firmware from FILE\n"
    "  ports                             list serial devices and what COM1..COM4 map to\n"
    "\n"
    "options:\n"
    "  --device PATH   use PATH as COM1 (otherwise $SRSDIAG_COM1, or " SRSDIAG_CLI_DEFAULT_COM1
    ")\n"
    "  --trace         write every frame sent and received to stderr\n"
    "  --help, --version\n";

int Usage(const std::string& why) {
    if (!why.empty()) std::fprintf(stderr, "srsdiag-cli: %s\n", why.c_str());
    std::fputs(UsageText, stderr);
    return ExitUsage;
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string HexOf(const srs::FaultBuffer& data) {
    return srs::HexBytes(srs::Bytes(data.begin(), data.end()));
}

void PrintReport(const std::vector<std::string>& lines, const std::string& count) {
    for (const auto& l : lines)
        std::printf("%s\n", l.c_str());
    std::printf("%s\n", count.c_str());
}

void PrintJson(std::uint8_t type, const srs::FaultReport& r, const srs::FaultBuffer* raw) {
    std::printf("{\"moduleType\": %u, \"entries\": [", type);
    for (std::size_t i = 0; i < r.entries.size(); ++i)
        std::printf("%s{\"code\": %s, \"description\": %s}", i ? ", " : "",
                    JsonString(r.entries[i].code).c_str(),
                    JsonString(r.entries[i].description).c_str());
    std::printf("], \"count\": %zu, \"caption\": %s", r.entries.size(),
                JsonString(r.caption).c_str());
    if (raw != nullptr) std::printf(", \"raw\": %s", JsonString(HexOf(*raw)).c_str());
    std::printf("}\n");
}

bool ParseYear(const std::string& s, int& year) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < srs::FirstYear ||
        v >= srs::FirstYear + static_cast<long>(srs::YearCount))
        return false;
    year = static_cast<int>(v);
    return true;
}

int CmdId(const srs::CablePort& port, bool trace) {
    srs::cli::CliIO io(trace);
    rs232::Handle handle = rs232::InvalidHandle;
    srs::ReadUnitId(port, handle, io);
    if (io.failed) return ExitFailed;
    std::printf("%s\n", io.unitId.c_str());
    return ExitOk;
}

int CmdFaults(const srs::CablePort& port, const std::vector<std::string>& args, bool trace) {
    std::string yearText, model;
    bool json = false, raw = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--year" && i + 1 < args.size())
            yearText = args[++i];
        else if (args[i] == "--model" && i + 1 < args.size())
            model = args[++i];
        else if (args[i] == "--json")
            json = true;
        else if (args[i] == "--raw")
            raw = true;
        else
            return Usage("faults: unexpected '" + args[i] + "'");
    }
    if (yearText.empty() || model.empty()) return Usage("faults needs --year and --model");
    int year = 0;
    if (!ParseYear(yearText, year)) {
        std::fprintf(stderr, "srsdiag-cli: unknown model year '%s' (1993 to 2003)\n",
                     yearText.c_str());
        return ExitFailed;
    }
    const auto models = srs::ModelsOfYear(year);
    if (std::find(models.begin(), models.end(), model) == models.end()) {
        std::fprintf(
            stderr, "srsdiag-cli: no model '%s' in %d; 'srsdiag-cli models --year %d' lists them\n",
            model.c_str(), year, year);
        return ExitFailed;
    }

    srs::cli::CliIO io(trace);
    rs232::Handle handle = rs232::InvalidHandle;
    srs::FaultBuffer data{};
    srs::ReadFaultCodes(port, handle, data, io, true, model);
    if (io.failed) return ExitFailed;
    const std::uint8_t type = srs::ModuleTypeOf(model);
    if (json) {
        PrintJson(type, srs::DecodeFaultData(type, data), raw ? &data : nullptr);
        return ExitOk;
    }
    if (raw) std::printf("raw: %s\n", HexOf(data).c_str());
    PrintReport(io.report, io.count);
    return ExitOk;
}

int CmdDecode(const std::vector<std::string>& args) {
    int type = -1;
    bool json = false;
    srs::FaultBuffer data{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--type" && i + 1 < args.size()) {
            char* end = nullptr;
            const long v = std::strtol(args[++i].c_str(), &end, 10);
            if (*end != '\0' || v < 0 || v > 255) return Usage("decode: --type takes 0..255");
            type = static_cast<int>(v);
        } else if (args[i] == "--json") {
            json = true;
        } else {
            char* end = nullptr;
            const unsigned long v = std::strtoul(args[i].c_str(), &end, 16);
            if (args[i].empty() || *end != '\0' || v > 0xFF || args[i].size() > 4)
                return Usage("decode: '" + args[i] + "' is not a hex byte");
            if (n == data.size()) return Usage("decode: at most 64 bytes");
            data[n++] = static_cast<std::uint8_t>(v);
        }
    }
    if (type < 0) return Usage("decode needs --type");
    const auto r = srs::DecodeFaultData(static_cast<std::uint8_t>(type), data);
    if (json)
        PrintJson(static_cast<std::uint8_t>(type), r, nullptr);
    else
        PrintReport(r.lines, r.caption);
    return ExitOk;
}

int CmdModels(const std::vector<std::string>& args) {
    std::vector<int> years;
    for (std::size_t i = 0; i < args.size(); ++i) {
        int y = 0;
        if (args[i] == "--year" && i + 1 < args.size()) {
            if (!ParseYear(args[++i], y)) {
                std::fprintf(stderr, "srsdiag-cli: unknown model year '%s' (1993 to 2003)\n",
                             args[i].c_str());
                return ExitFailed;
            }
            years.push_back(y);
        } else {
            return Usage("models: unexpected '" + args[i] + "'");
        }
    }
    if (years.empty())
        for (std::size_t r = 0; r < srs::YearCount; ++r)
            years.push_back(srs::FirstYear + static_cast<int>(r));
    for (const int y : years) {
        if (years.size() > 1) std::printf("%d\n", y);
        for (const auto& m : srs::ModelsOfYear(y))
            std::printf("%s%s\tmodule type %u\n", years.size() > 1 ? "  " : "", m.c_str(),
                        srs::ModuleTypeOf(m));
    }
    return ExitOk;
}

int CmdFlash(const srs::CablePort& port, const std::vector<std::string>& args, bool trace) {
    if (args.size() != 1) return Usage("flash needs exactly one FILE");
    srs::cli::CliIO io(trace);
    rs232::Handle handle = rs232::InvalidHandle;
    srs::UpdateState s;
    s.RomFileName = args[0];
    srs::StartUpdate(port, handle, s, io, srs::FileNamePart(args[0]));
    return io.failed || io.successes.empty() ? ExitFailed : ExitOk;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool trace = false;
    srs::CablePort port = srs::Com1Port();
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(UsageText, stdout);
            return ExitOk;
        }
        if (args[i] == "--version") {
            std::printf("srsdiag-cli %s\n", SRSDIAG_VERSION);
            return ExitOk;
        }
        if (args[i] == "--trace") {
            trace = true;
        } else if (args[i] == "--device") {
            if (i + 1 >= args.size()) return Usage("--device needs a PATH");
            port.device = rs232::DevicePathOf(args[++i]);
        } else {
            break;
        }
    }
    if (i >= args.size()) return Usage("no command");
    const std::string cmd = args[i];
    const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                        args.end());
    if (cmd == "id") return rest.empty() ? CmdId(port, trace) : Usage("id takes no arguments");
    if (cmd == "faults") return CmdFaults(port, rest, trace);
    if (cmd == "decode") return CmdDecode(rest);
    if (cmd == "models") return CmdModels(rest);
    if (cmd == "flash") return CmdFlash(port, rest, trace);
    if (cmd == "ports")
        return rest.empty() ? srs::cli::ListPorts() : Usage("ports takes no arguments");
    return Usage("unknown command '" + cmd + "'");
}
