// SPDX-License-Identifier: GPL-3.0-or-later
// The fault bytes' result on stdout, as faults and decode print it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "faults/decoder.h"

namespace srs::cli {

// The report's lines and its caption, each on a line of stdout.
void ReportToStdout(const std::vector<std::string>& lines, const std::string& count);

// The report, or for a type that is not decoded its caption and the bytes;
// with raw, the bytes before a decoded report too. The exit status.
int PrintText(std::uint8_t type, const std::vector<std::string>& lines, const std::string& count,
              const srs::FaultBuffer& data, bool raw);

// The result as one JSON object. The exit status.
int PrintJson(std::uint8_t type, const srs::FaultBuffer& data);

} // namespace srs::cli
