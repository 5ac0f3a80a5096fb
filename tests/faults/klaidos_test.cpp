// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "faults/klaidos.h"

namespace {

TEST(FaultTables, RowsSpotChecked) {
    struct Row {
        const srs::FaultTable& table;
        std::size_t index; // counted from 0
        std::uint16_t code;
        const char* description;
    };
    // The last row of each table is among them: a row lost or added before it
    // shows there.
    const Row rows[] = {
        {srs::FaultTable1, 0, 2, "Inflatable curtain, driver side"},
        {srs::FaultTable1, 66, 104, "Inflatable curtain, passenger side - low resistance"},
        {srs::FaultTable1, 55, 89, "Front side airbag, passenger side - low resistance"},
        {srs::FaultTable1, 56, 89, "Front side crash sensor, passenger side"},
        {srs::FaultTable4, 0, 15, "Passenger airbag - high resistance"},
        {srs::FaultTable4, 7, 25, "Driver airbag - short circuit to positiv"},
        {srs::FaultTable4, 40, 88, "Side airbag, passenger side - short circuit to positive"},
        {srs::FaultTable5, 0, 16,
         "Passenger airbag - low resistance/SRS control module incorrectly programmed"},
        {srs::FaultTable5, 8, 28, "Side airbag, passenger side - incorrectly programmed"},
        {srs::FaultTable5, 9, 28, "Side airbag, passenger side - low resistance"},
        {srs::FaultTable5, 13, 40, "Side airbag, driver side - incorrectly programmed"},
        {srs::FaultTable5, 14, 40, "Side airbag, driver side - low resistance"},
        {srs::FaultTable5, 18, 57,
         "Pyrotechnic pretensioner, passenger side - low resistance/SRS control module "
         "incorrectly programmed"},
        {srs::FaultTable5, 47, 2050, "Passenger seat pressure sensor - communication error Fuse"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.description);
        ASSERT_LT(r.index, r.table.size());
        EXPECT_EQ(r.table.code(r.index), r.code);
        EXPECT_EQ(r.table.description(r.index), r.description);
    }
}

} // namespace
