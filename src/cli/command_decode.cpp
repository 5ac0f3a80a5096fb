// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli decode: fault bytes given in hex, decoded without a cable.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/i18n.h"
#include "cli/commands.h"
#include "cli/fault_output.h"
#include "faults/decoder.h"

namespace srs::cli {

namespace {

// Checks on an option's text before CLI11 converts it. Their descriptions
// stay empty: the help names the ranges itself.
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

class Decode final : public Command {
public:
    Decode()
        : Command(
              // TRANSLATORS: srsdiag-cli --help: the command decode.
              "decode", srs::tr("decode fault bytes offline (zero-padded to 64)")) {}

    void AddOptions(CLI::App& decode) override {
        // TRANSLATORS: srsdiag-cli --help: --type.
        decode.add_option("--type", type_, srs::tr("the module type, 1 to 6"))
            ->required()
            ->type_name("T")
            ->check(ModuleType());
        // TRANSLATORS: srsdiag-cli --help: decode's HEX.
        decode.add_option("HEX", hex_, srs::tr("the fault bytes, from position 1"))
            ->type_name("")
            ->check(HexByte());
        decode.add_flag("--json", json_, srs::tr("print the result as one JSON object"));
    }

    int Run(const Args&) override {
        srs::FaultBuffer data{};
        if (hex_.size() > data.size())
            return UsageError(
                "decode",
                // TRANSLATORS: Usage error of srsdiag-cli decode: %d is the most
                // fault bytes it takes (64).
                srs::Format(srs::trn("at most %d byte", "at most %d bytes", data.size()),
                            static_cast<int>(data.size())));
        for (std::size_t i = 0; i < hex_.size(); ++i)
            ParseHexByte(hex_[i], data[i]);
        const auto type = static_cast<std::uint8_t>(type_);
        if (json_) return PrintJson(type, data);
        const auto r = srs::DecodeFaultData(type, data);
        return PrintText(type, r.lines, r.caption, data, false);
    }

private:
    int type_ = 0;
    std::vector<std::string> hex_;
    bool json_ = false;
};

} // namespace

std::unique_ptr<Command> DecodeCommand() {
    return std::make_unique<Decode>();
}

} // namespace srs::cli
