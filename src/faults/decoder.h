// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the fault memory bytes of an SRS module into the report that the main
// window shows: report lines, one entry per matching table row, and a count.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "faults/fault_io.h"

namespace srs {

// The fault memory bytes of one read: FaultData[0] is position 1.
using FaultBuffer = std::array<std::uint8_t, 64>;

struct FaultEntry {
    std::string code;        // as shown: "21" for type 1, "B0015" for types 4 and 5
    std::string description; // the table row's text, in the language in use
};

struct FaultReport {
    bool cleared = false;           // the report area is emptied before the lines go in
    std::vector<std::string> lines; // in order, the empty separator lines included
    std::vector<FaultEntry> entries;
    std::string caption; // for the fault count label; always set
};

// Whether the decoder knows a module type's layout: types 1, 4 and 5.
bool IsDecoded(std::uint8_t moduleType);

// Decodes the 64 fault bytes (data[0] is position 1) for a module type, in
// the language in use. A type that IsDecoded refuses yields no line and
// "Not decoded".
FaultReport DecodeFaultData(std::uint8_t moduleType, const FaultBuffer& data);

// Decodes FaultData and writes the outcome to the report area and the count
// label, and returns it. FaultData is left as it is.
FaultReport DecodeFaults(std::uint8_t moduleType, const FaultBuffer& FaultData, FaultReadIO& ui);

} // namespace srs
