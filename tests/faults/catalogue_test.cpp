// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "faults/catalogue.h"

namespace {

using Model = std::pair<const char*, int>; // name, module type

struct YearCase {
    int year;
    std::vector<Model> models; // in list order
};

const std::vector<YearCase> kYears = {
    {1993, {{"Corsa-B/Combo", 1}, {"Calibra", 1}, {"Vectra-A/Cavalier", 1}, {"Astra-F", 1}}},
    {1994,
     {{"Corsa-B/Combo", 1},
      {"Astra-F", 1},
      {"Vectra-A/Cavalier", 1},
      {"Omega-B", 1},
      {"Calibra", 1}}},
    {1995,
     {{"Corsa-B/Combo", 1},
      {"Astra-F", 1},
      {"Vectra-A/Cavalier", 1},
      {"Vectra-B", 1},
      {"Omega-B", 1},
      {"Tigra", 1},
      {"Calibra", 1}}},
    {1996,
     {{"Corsa-B/Combo", 1},
      {"Astra-F", 1},
      {"Vectra-B", 1},
      {"Omega-B", 1},
      {"Tigra", 1},
      {"Calibra", 1},
      {"Sintra", 1},
      {"Frontera-A", 2},
      {"Monterey", 2}}},
    {1997,
     {{"Corsa-B/Combo", 1},
      {"Astra-F", 1},
      {"Vectra-B", 1},
      {"Omega-B", 1},
      {"Tigra", 1},
      {"Calibra", 1},
      {"Sintra", 1},
      {"Frontera-A", 2},
      {"Monterey", 2}}},
    {1998,
     {{"Corsa-B/Combo", 1},
      {"Astra-F", 1},
      {"Astra-G", 1},
      {"Vectra-B", 1},
      {"Omega-B", 1},
      {"Tigra", 1},
      {"Calibra", 1},
      {"Sintra", 1},
      {"Frontera-A", 2},
      {"Frontera-B", 2},
      {"Monterey", 2},
      {"Movano", 3}}},
    {1999,
     {{"Corsa-B/Combo", 1},
      {"Astra-G", 1},
      {"Vectra-B", 1},
      {"Omega-B", 1},
      {"Tigra", 1},
      {"Zafira", 1},
      {"Sintra", 1},
      {"Frontera-B", 2},
      {"Monterey", 2},
      {"Movano", 3}}},
    {2000,
     {{"Agila", 4},
      {"Corsa-B/Combo", 1},
      {"Corsa-C", 5},
      {"Astra-G", 1},
      {"Vectra-B", 1},
      {"Omega-B", 1},
      {"Tigra", 1},
      {"Zafira", 1},
      {"Frontera-B", 2},
      {"Monterey", 2},
      {"Movano", 3}}},
    {2001,
     {{"Agila", 4},
      {"Corsa-C", 5},
      {"Combo-C", 5},
      {"Astra-G", 1},
      {"Vectra-B", 1},
      {"Omega-B", 1},
      {"Zafira", 1},
      {"Frontera-B", 2},
      {"Monterey", 2},
      {"Movano", 3}}},
    {2002,
     {{"Agila", 4},
      {"Corsa-C", 5},
      {"Combo-C", 5},
      {"Astra-G", 1},
      {"Vectra-B", 1},
      {"Vectra-C", 6},
      {"Omega-B", 1},
      {"Zafira", 1},
      {"Frontera-B", 2},
      {"Movano", 3}}},
    {2003,
     {{"Agila", 4},
      {"Corsa-C", 5},
      {"Combo-C", 5},
      {"Astra-G", 1},
      {"Vectra-C", 6},
      {"Omega-B", 1},
      {"Zafira", 1},
      {"Frontera-B", 2},
      {"Movano", 3}}},
};

TEST(Catalogue, YearItemsAreTheElevenYearsInOrder) {
    std::vector<std::string> expected;
    for (const YearCase& y : kYears)
        expected.push_back(std::to_string(y.year));
    EXPECT_EQ(srs::YearItems(), expected);
}

// Each year lists its models in order (counts follow), and each listed name
// resolves to its module type. 1993 lists the table's second "Astra-F" row,
// later years its first.
TEST(Catalogue, EveryYearListsItsModelsWithTheirModuleTypes) {
    for (const YearCase& y : kYears) {
        SCOPED_TRACE(y.year);
        std::vector<std::string> names;
        for (const Model& m : y.models)
            names.emplace_back(m.first);
        EXPECT_EQ(srs::ModelsOfYear(y.year), names);
        for (const Model& m : y.models) {
            EXPECT_EQ(srs::ModuleTypeOf(m.first), m.second) << m.first;
        }
    }
}

TEST(Catalogue, YearsOutsideTheRangeOfferNothing) {
    EXPECT_TRUE(srs::ModelsOfYear(1992).empty());
    EXPECT_TRUE(srs::ModelsOfYear(2004).empty());
    EXPECT_TRUE(srs::ModelsOfYear(0).empty());
}

TEST(Catalogue, NamesInNoRowHaveNoModuleType) {
    for (const char* name : {"", "Astra", "Astra-", "astra-f", "ASTRA-F", "Astra-F ", " Astra-F",
                             "Corsa", "Corsa-B", "Vectra-A", "Combo", "Vectra-C/", "Opel"}) {
        EXPECT_EQ(srs::ModuleTypeOf(name), 0) << '"' << name << '"';
    }
    // Same bytes up to the shorter length is not the same name.
    EXPECT_EQ(srs::ModuleTypeOf(std::string_view("Astra-F\0", 8)), 0);
}

} // namespace
