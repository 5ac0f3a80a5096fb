// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes as hexadecimal text: in the fault report's codes, and in the trace
// and the logs.
#pragma once

#include <cstdint>
#include <string>

#include "cable/frame.h"

namespace srs {

// A 16-bit value as four, and a byte as two, upper-case hex digits with
// leading zeros: 26 is "001A" and "1A".
std::string WordToHex(std::uint16_t value);
std::string ByteToHex(std::uint8_t value);

// "2F 5A 47 ..." for traces and logs.
std::string HexBytes(const Bytes& bytes);

} // namespace srs
