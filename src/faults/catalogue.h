// SPDX-License-Identifier: GPL-3.0-or-later
// Which models each model year offers, and which SRS module type each carries.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace srs {

inline constexpr std::size_t ModelCount = 19;
inline constexpr std::size_t YearCount = 11; // 1993 to 2003
inline constexpr int FirstYear = 1993;

extern const std::array<const char*, ModelCount> ModelNames;
extern const std::array<std::uint8_t, ModelCount> ModelModuleType;
// Row r is the year 1993 + r; an entry is a 1-based row of ModelNames, 0 for none.
extern const std::array<std::array<std::uint8_t, 12>, YearCount> YearModels;

// "1993" .. "2003", in list order.
std::vector<std::string> YearItems();

// The models offered for a year, in list order; empty for a year outside 1993..2003.
std::vector<std::string> ModelsOfYear(int year);

// Module type of a model name: exact and case-sensitive, first row wins; 0 if none.
std::uint8_t ModuleTypeOf(std::string_view name);

} // namespace srs
