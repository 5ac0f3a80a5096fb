// SPDX-License-Identifier: GPL-3.0-or-later
// Unit klaidos ("faults" in Lithuanian): the fault descriptions that the
// decoder prints, one table per decoded SRS module type (1, 4 and 5). A code
// without a row is not reported. The texts are printed exactly as written,
// spelling included ("short circuit to positiv"): support matches them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace srs {

inline constexpr std::size_t FaultTable1Size = 67;
inline constexpr std::size_t FaultTable4Size = 41;
inline constexpr std::size_t FaultTable5Size = 48;

// Each table is two parallel arrays: row i of the codes belongs to row i of the
// texts. Codes never decrease; a code may have two rows, printed in row order.
extern const std::array<std::uint16_t, FaultTable1Size> FaultCodes1;
extern const std::array<std::string_view, FaultTable1Size> FaultTexts1;
extern const std::array<std::uint16_t, FaultTable4Size> FaultCodes4;
extern const std::array<std::string_view, FaultTable4Size> FaultTexts4;
extern const std::array<std::uint16_t, FaultTable5Size> FaultCodes5;
extern const std::array<std::string_view, FaultTable5Size> FaultTexts5;

// A table seen row by row (rows counted from 0).
class FaultTable {
public:
    template <std::size_t N>
    constexpr FaultTable(const std::array<std::uint16_t, N>& codes,
                         const std::array<std::string_view, N>& texts)
        : codes_(codes), texts_(texts) {}

    constexpr std::size_t size() const { return codes_.size(); }
    constexpr std::uint16_t code(std::size_t i) const { return codes_[i]; }
    constexpr std::string_view description(std::size_t i) const { return texts_[i]; }

private:
    std::span<const std::uint16_t> codes_;
    std::span<const std::string_view> texts_;
};

extern const FaultTable FaultTable1; // module type 1: codes are the raw fault bytes
extern const FaultTable FaultTable4; // module type 4: codes are two BCD digits
extern const FaultTable FaultTable5; // module type 5: codes are four BCD digits

} // namespace srs
