// SPDX-License-Identifier: GPL-3.0-or-later
#include "faults/catalogue.h"

#include <algorithm>

namespace srs {

// "Astra-F" stands twice (rows 2 and 5): 1993 lists row 5, later years row 2.
// The lookup by name always lands on row 2; both carry the same module type.
constexpr std::array<const char*, ModelCount> ModelNames{
    "Corsa-B/Combo", // 1
    "Astra-F",       // 2
    "Calibra",       // 3
    "Vectra-A/Cavalier",
    "Astra-F", // 5
    "Omega-B",
    "Tigra",
    "Sintra",
    "Frontera-A",
    "Monterey", // 10
    "Vectra-B",
    "Astra-G",
    "Frontera-B",
    "Movano",
    "Zafira", // 15
    "Corsa-C",
    "Agila",
    "Combo-C",
    "Vectra-C", // 19
};

constexpr std::array<std::uint8_t, ModelCount> ModelModuleType{
    1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 2, 3, 1, 5, 4, 5, 6,
};

constexpr std::array<std::array<std::uint8_t, 12>, YearCount> YearModels{{
    {1, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0},          // 1993
    {1, 2, 4, 6, 3, 0, 0, 0, 0, 0, 0, 0},          // 1994
    {1, 2, 4, 11, 6, 7, 3, 0, 0, 0, 0, 0},         // 1995
    {1, 2, 11, 6, 7, 3, 8, 9, 10, 0, 0, 0},        // 1996
    {1, 2, 11, 6, 7, 3, 8, 9, 10, 0, 0, 0},        // 1997
    {1, 2, 12, 11, 6, 7, 3, 8, 9, 13, 10, 14},     // 1998
    {1, 12, 11, 6, 7, 15, 8, 13, 10, 14, 0, 0},    // 1999
    {17, 1, 16, 12, 11, 6, 7, 15, 13, 10, 14, 0},  // 2000
    {17, 16, 18, 12, 11, 6, 15, 13, 10, 14, 0, 0}, // 2001
    {17, 16, 18, 12, 11, 19, 6, 15, 13, 14, 0, 0}, // 2002
    {17, 16, 18, 12, 19, 6, 15, 13, 14, 0, 0, 0},  // 2003
}};

namespace {

constexpr bool TablesConsistent() {
    for (const auto& row : YearModels) {
        for (std::uint8_t e : row) {
            if (e > ModelCount) return false;
        }
    }
    return std::all_of(ModelModuleType.begin(), ModelModuleType.end(),
                       [](std::uint8_t t) { return t >= 1 && t <= 6; });
}
static_assert(TablesConsistent());

} // namespace

std::vector<std::string> YearItems() {
    std::vector<std::string> items;
    items.reserve(YearCount);
    for (std::size_t r = 0; r < YearCount; ++r) {
        items.push_back(std::to_string(FirstYear + static_cast<int>(r)));
    }
    return items;
}

std::vector<std::string> ModelsOfYear(int year) {
    std::vector<std::string> models;
    if (year < FirstYear || year >= FirstYear + static_cast<int>(YearCount)) return models;
    // Every entry is visited: a 0 only means "no model here", not the end of the row.
    for (std::uint8_t e : YearModels[static_cast<std::size_t>(year - FirstYear)]) {
        if (e != 0) models.emplace_back(ModelNames[static_cast<std::size_t>(e) - 1]);
    }
    return models;
}

std::uint8_t ModuleTypeOf(std::string_view name) {
    for (std::size_t i = 0; i < ModelCount; ++i) {
        if (name == ModelNames[i]) return ModelModuleType[i];
    }
    return 0;
}

} // namespace srs
