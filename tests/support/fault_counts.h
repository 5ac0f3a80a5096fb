// SPDX-License-Identifier: GPL-3.0-or-later
// The fault count's captions that a window's count label must hold, for
// the windows' fit tests. Header-only, for the Windows test programs too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "faults/decoder.h"

namespace srs::test {

// A type 1 read that lists the given number of faults: type 1 lists a fault
// per code byte (code 21) from position 4 to the first byte's value less
// one.
inline FaultBuffer Type1Faults(int faults) {
    FaultBuffer data{};
    data[0] = static_cast<std::uint8_t>(4 + faults);
    for (int i = 0; i < faults; ++i)
        data[static_cast<std::size_t>(3 + i)] = 0x15;
    return data;
}

// The captions at their widest: a read that is not decoded (type 2), and
// type 1 reads of as many faults as give each plural form its widest.
inline std::vector<std::string> FaultCountCaptions() {
    std::vector<std::string> captions{DecodeFaultData(2, FaultBuffer{}).caption};
    for (const int faults : {0, 1, 2, 5, 22, 25})
        captions.push_back(DecodeFaultData(1, Type1Faults(faults)).caption);
    return captions;
}

} // namespace srs::test
