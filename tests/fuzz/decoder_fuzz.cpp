// SPDX-License-Identifier: GPL-3.0-or-later
// The fault decoder on any 64 bytes: the first input byte is a module type,
// the rest is the fault memory, zero-padded to 64 as the read leaves it. Each
// input is decoded for its own type and for every type 1 to 6.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cable/hex.h"
#include "faults/decoder.h"
#include "fuzz/fuzz.h"
#include "rs232/rs232.h"

using namespace srs;

namespace {

using Buffer = std::array<std::uint8_t, 64>;

bool AllDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Some record of the memory spells the code: type 1 holds each code as one
// byte from position 4 on; type 4 as the byte after a 0x90 marker; type 5 as
// a lead byte 0x80..0xA0 carrying the high digits and a byte carrying the low.
bool SpelledIn(std::uint8_t type, const std::string& code, const Buffer& data) {
    for (std::size_t p = 0; p < data.size(); ++p) {
        if (type == 1 && p >= 3 && std::to_string(data[p]) == code) return true;
        if (p + 1 >= data.size()) continue;
        if (type == 4 && data[p] == 0x90 && "B00" + ByteToHex(data[p + 1]) == code) return true;
        if (type == 5 && data[p] >= 0x80 && data[p] <= 0xA0 &&
            "B" + ByteToHex(static_cast<std::uint8_t>(data[p] - 0x80)) + ByteToHex(data[p + 1]) ==
                code)
            return true;
    }
    return false;
}

void Check(std::uint8_t type, const Buffer& data) {
    const FaultReport r = DecodeFaultData(type, data);
    const std::size_t n = r.entries.size();

    if (type != 1 && type != 4 && type != 5) {
        FUZZ_REQUIRE(r.caption == "Not decoded");
        FUZZ_REQUIRE(r.lines.empty() && n == 0 && !r.cleared);
        return;
    }
    const std::string caption = n == 0   ? "No errors"
                                : n == 1 ? "1 error"
                                         : std::to_string(n) + " errors";
    FUZZ_REQUIRE(r.caption == caption);
    // Each entry is one report line and one empty separator line.
    FUZZ_REQUIRE(r.lines.size() == 2 * n);
    if (n > 0) FUZZ_REQUIRE(r.cleared);
    for (const FaultEntry& e : r.entries) {
        FUZZ_REQUIRE(!e.description.empty());
        if (type == 1) {
            FUZZ_REQUIRE(AllDigits(e.code) && std::stoi(e.code) < 105);
        } else {
            FUZZ_REQUIRE(e.code.size() == 5 && e.code[0] == 'B' && AllDigits(e.code.substr(1)));
        }
        FUZZ_REQUIRE(SpelledIn(type, e.code, data));
        const bool shown = std::any_of(r.lines.begin(), r.lines.end(), [&](const std::string& l) {
            return l.find(e.code) == 0 && l.find(e.description) != std::string::npos;
        });
        FUZZ_REQUIRE(shown);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Buffer memory{};
    std::copy_n(data + 1, std::min(size - 1, memory.size()), memory.begin());
    Check(data[0], memory);
    for (std::uint8_t type = 1; type <= 6; ++type)
        Check(type, memory);
    return 0;
}
