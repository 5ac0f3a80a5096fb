// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/fault_output.h"

#include <cstdio>

#include "base/i18n.h"
#include "cable/hex.h"
#include "cli/command.h"
#include "report/report.h"

namespace srs::cli {

namespace {

std::string HexOf(const srs::FaultBuffer& data) {
    return srs::HexBytes(srs::Bytes(data.begin(), data.end()));
}

void PrintRaw(const srs::FaultBuffer& data) {
    // TRANSLATORS: A line of srsdiag-cli's output: the 64 fault bytes in hex.
    std::printf("%s\n", srs::Format(srs::tr("raw: %s"), HexOf(data).c_str()).c_str());
}

} // namespace

void ReportToStdout(const std::vector<std::string>& lines, const std::string& count) {
    for (const auto& l : lines)
        std::printf("%s\n", l.c_str());
    std::printf("%s\n", count.c_str());
}

int PrintText(std::uint8_t type, const std::vector<std::string>& lines, const std::string& count,
              const srs::FaultBuffer& data, bool raw) {
    const bool decoded = srs::IsDecoded(type);
    if (raw && decoded) PrintRaw(data);
    ReportToStdout(lines, count);
    if (!decoded) PrintRaw(data);
    return decoded ? ExitOk : ExitNotDecoded;
}

int PrintJson(std::uint8_t type, const srs::FaultBuffer& data) {
    std::printf("%s\n", srs::report::FaultReadJson(type, data).c_str());
    return srs::IsDecoded(type) ? ExitOk : ExitNotDecoded;
}

} // namespace srs::cli
