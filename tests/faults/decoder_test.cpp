// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "faults/decoder.h"
#include "support/recording_io.h"

namespace {

using Data = std::array<std::uint8_t, 64>;
using Lines = std::vector<std::string>;

// Positions from 1 on hold the given bytes, every later one holds rest.
Data Bytes(std::initializer_list<std::uint8_t> fromPosition1, std::uint8_t rest = 0) {
    Data d;
    d.fill(rest);
    std::size_t i = 0;
    for (std::uint8_t b : fromPosition1)
        d[i++] = b;
    return d;
}

// The same with single positions (counted from 1) set afterwards.
Data Bytes(std::initializer_list<std::uint8_t> fromPosition1, std::uint8_t rest,
           std::initializer_list<std::pair<std::size_t, std::uint8_t>> at) {
    Data d = Bytes(fromPosition1, rest);
    for (const auto& [position, value] : at)
        d[position - 1] = value;
    return d;
}

// Positions 1 and 2 as given, then the three-byte pattern repeated up to position 64.
Data Records(std::uint8_t p1, std::uint8_t p2, std::array<std::uint8_t, 3> pattern) {
    Data d = Bytes({p1, p2});
    for (std::size_t i = 2; i < d.size(); ++i)
        d[i] = pattern[(i - 2) % 3];
    return d;
}

Lines Repeat(const Lines& block, int times) {
    Lines out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), block.begin(), block.end());
    return out;
}

struct DecodeCase {
    const char* name;
    std::uint8_t moduleType;
    Data data;
    bool cleared;
    Lines lines;
    const char* caption;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, GivesReportLinesEntriesAndCount) {
    const DecodeCase& c = GetParam();
    // On an allocation of its own, so that a sanitizer build sees a read past position 64.
    const auto data = std::make_unique<const Data>(c.data);
    const srs::FaultReport r = srs::DecodeFaultData(c.moduleType, *data);
    EXPECT_EQ(r.cleared, c.cleared);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.caption, c.caption);

    // The entries are the lines that carry a description, split into code and text.
    Lines fromEntries;
    for (const srs::FaultEntry& e : r.entries) {
        if (c.moduleType == 1) {
            fromEntries.push_back("");
            fromEntries.push_back(e.code + " - " + e.description);
        } else {
            fromEntries.push_back(e.code + "   " + e.description);
            fromEntries.push_back("");
        }
    }
    EXPECT_EQ(fromEntries, r.lines);
}

std::string CaseName(const testing::TestParamInfo<DecodeCase>& info) {
    return info.param.name;
}

// Single fault bytes from position 4, below the bound held at position 1.
const DecodeCase kType1[] = {
    {"WorkedExample",
     1,
     Bytes({9, 0, 0, 21, 200, 89, 0}),
     true,
     {"", "21 - Driver airbag - short circuit to earth", "",
      "89 - Front side airbag, passenger side - low resistance", "",
      "89 - Front side crash sensor, passenger side"},
     "3 errors"},
    {"BoundOfFourCollectsNothing", 1, Bytes({4, 0, 0, 21, 22}), false, {}, "No errors"},
    {"BoundZeroCollectsNothing", 1, Bytes({0, 0, 0, 21, 22}), false, {}, "No errors"},
    // Position 10 holds 0, which would be collected if the bound were inclusive.
    {"OnlyBytesFrom105Up",
     1,
     Bytes({10, 0, 0, 105, 200, 255, 105, 106, 107}),
     false,
     {},
     "No errors"},
    {"ZeroAtPosition4EndsCollecting", 1, Bytes({9, 0, 0, 0, 21}), true, {}, "No errors"},
    {"BoundIsExclusive",
     1,
     Bytes({6, 0, 0, 21, 22, 23}),
     true,
     {"", "21 - Driver airbag - short circuit to earth", "",
      "22 - Driver airbag - short circuit to positive"},
     "2 errors"},
    {"104IsCollected105IsNot",
     1,
     Bytes({8, 0, 0, 105, 104, 0}),
     true,
     {"", "104 - Inflatable curtain, passenger side - low resistance"},
     "1 error"},
    // The collected codes go over the leading positions; the bound must not follow them.
    {"BoundIsReadBeforeCodesOverwriteIt",
     1,
     Bytes({9, 0, 0, 2, 3, 4, 0}),
     true,
     {"", "2 - Inflatable curtain, driver side", "", "3 - Inflatable curtain, passenger side", "",
      "4 - Driver airbag - circuit failure"},
     "3 errors"},
    {"CodesWithoutRowAddNothing", 1, Bytes({9, 0, 0, 1, 10, 50, 0}), true, {}, "No errors"},
    {"EachOccurrenceAndEachRowCounts",
     1,
     Bytes({9, 0, 0, 12, 13, 21, 12, 0}),
     true,
     {"", "12 - Driver airbag - short circuit to earth", "",
      "13 - Driver airbag - short circuit to earth", "",
      "21 - Driver airbag - short circuit to earth", "",
      "12 - Driver airbag - short circuit to earth"},
     "4 errors"},
    {"Position64IsTheLastRead",
     1,
     Bytes({100, 0, 0}, 200, {{64, 21}}),
     true,
     {"", "21 - Driver airbag - short circuit to earth"},
     "1 error"},
    {"FullBufferWithBound255", 1, Bytes({255, 0, 0}, 2), true,
     Repeat({"", "2 - Inflatable curtain, driver side"}, 61), "61 errors"},
};
INSTANTIATE_TEST_SUITE_P(Type1, Decode, testing::ValuesIn(kType1), CaseName);

// Records 0x90, code byte (two BCD digits), unused byte.
const DecodeCase kType4[] = {
    {"WorkedExample",
     4,
     Bytes({12, 0x90, 0x15, 0x00, 0x90, 0x1A, 0x00, 0x90, 0x88, 0x00}),
     true,
     {"B0015   Passenger airbag - high resistance", "",
      "B0088   Side airbag, passenger side - short circuit to positive", ""},
     "2 errors"},
    // 0x3A read as hex (58) or with 'A' taken as a digit (47) would both hit a row.
    {"HexDigitInCodeAddsNothing", 4, Bytes({6, 0x90, 0x3A, 0x00}), true, {}, "No errors"},
    {"MarkerOnlyFromPosition8", 4, Bytes({20}, 0, {{8, 0x90}, {9, 0x15}}), true, {}, "No errors"},
    {"MarkerAtPosition7",
     4,
     Bytes({20, 0, 0, 0, 0, 0, 0x90, 0x41, 0}),
     true,
     {"B0041   Pyrotechnic pretensioner, driver side - high resistance", ""},
     "1 error"},
    {"BoundIsExclusive",
     4,
     Bytes({5, 0x90, 0x15, 0x00, 0x90, 0x16, 0x00}),
     true,
     {"B0015   Passenger airbag - high resistance", ""},
     "1 error"},
    {"BytesBetweenRecordsAreSkipped",
     4,
     Bytes({12, 0x90, 0x21, 0x00, 0x11, 0x90, 0x22, 0x00}),
     true,
     {"B0021   Driver airbag - high resistance", "", "B0022   Driver airbag - low resistance", ""},
     "2 errors"},
    {"ThirdByteOfARecordIsNotRead",
     4,
     Bytes({12, 0x90, 0x21, 0x90, 0x22, 0x00}),
     true,
     {"B0021   Driver airbag - high resistance", ""},
     "1 error"},
    // A marker at position 1 makes the bound 144: records are sought up to 63.
    {"MarkerAtPosition1RecordAt63",
     4,
     Bytes({0x90}, 0, {{63, 0x90}, {64, 0x21}}),
     true,
     {"B0021   Driver airbag - high resistance", ""},
     "1 error"},
    {"NoRecordStartsAt64", 4, Bytes({0x90}, 0, {{64, 0x90}}), true, {}, "No errors"},
    {"FullBufferWithBound255", 4, Records(255, 0, {0x90, 0x15, 0x90}), true,
     Repeat({"B0015   Passenger airbag - high resistance", ""}, 21), "21 errors"},
};
INSTANTIATE_TEST_SUITE_P(Type4, Decode, testing::ValuesIn(kType4), CaseName);

// Records lead byte 0x80..0xA0 (two high BCD digits + 0x80), two low BCD
// digits, unused byte; sought after the first byte <= 30 in positions 1 to 7.
const DecodeCase kType5[] = {
    {"WorkedExample",
     5,
     Bytes({10, 0x86, 0x70, 0x00, 0x90, 0x00, 0x00, 0xA0, 0x50, 0x00}),
     true,
     {"B0670   SRS warning lamp - circuit malfunction Fuse", "",
      "B1000   SRS control module/crash data stored", "",
      "B2050   Passenger seat pressure sensor - communication error Fuse", ""},
     "3 errors"},
    // Position 8 holds 0; a search that went on to it would find the record at 9.
    {"NoStartByteInPositions1To7",
     5,
     Bytes({40, 0x86, 0x70, 0x50, 31, 31, 31, 0x00, 0x86, 0x70, 0x00}),
     true,
     {},
     "No errors"},
    {"StartByte30AtPosition7",
     5,
     Bytes({40, 31, 31, 31, 31, 31, 30, 0x80, 0x16, 0x00}),
     true,
     {"B0016   Passenger airbag - low resistance/SRS control module incorrectly programmed", ""},
     "1 error"},
    {"LeadByte0x8AIsNoCode", 5, Bytes({10, 0x8A, 0x16, 0x00}), true, {}, "No errors"},
    {"LeadBytesOutside0x80To0xA0AreSkipped",
     5,
     Bytes({20, 0x7F, 0xA1, 0x80, 0x17, 0x00, 0xA0, 0x50, 0x00}),
     true,
     {"B0017   Passenger airbag - high resistance", "",
      "B2050   Passenger seat pressure sensor - communication error Fuse", ""},
     "2 errors"},
    {"ThirdByteOfARecordIsNotRead",
     5,
     Bytes({20, 0x80, 0x92, 0x86, 0x70, 0x00}),
     true,
     {"B0092   Passenger seat pressure sensor Fuse", ""},
     "1 error"},
    {"CodesWithTwoRows",
     5,
     Bytes({10, 0x80, 0x28, 0x00, 0x80, 0x40, 0x00}),
     true,
     {"B0028   Side airbag, passenger side - incorrectly programmed", "",
      "B0028   Side airbag, passenger side - low resistance", "",
      "B0040   Side airbag, driver side - incorrectly programmed", "",
      "B0040   Side airbag, driver side - low resistance", ""},
     "4 errors"},
    {"RecordAtTheBoundIsNotRead",
     5,
     Bytes({5, 0x7F, 0x7F, 0x7F, 0x80, 0x16}),
     true,
     {},
     "No errors"},
    {"RecordJustBelowTheBound",
     5,
     Bytes({6, 0x7F, 0x7F, 0x7F, 0x80, 0x16}),
     true,
     {"B0016   Passenger airbag - low resistance/SRS control module incorrectly programmed", ""},
     "1 error"},
    {"NoRecordStartsAt64", 5, Bytes({255, 0}, 0x7F, {{64, 0x80}}), true, {}, "No errors"},
    {"FullBufferWithBound255", 5, Records(255, 0, {0x80, 0x16, 0x00}), true,
     Repeat({"B0016   Passenger airbag - low resistance/SRS control module incorrectly "
             "programmed",
             ""},
            21),
     "21 errors"},
};
INSTANTIATE_TEST_SUITE_P(Type5, Decode, testing::ValuesIn(kType5), CaseName);

// Data that type 1 would decode into three entries.
const Data kType1Example = Bytes({9, 0, 0, 21, 200, 89, 0});
const DecodeCase kUndecoded[] = {
    {"Type0", 0, kType1Example, false, {}, "Not decoded"},
    {"Type2", 2, kType1Example, false, {}, "Not decoded"},
    {"Type3", 3, kType1Example, false, {}, "Not decoded"},
    {"Type6", 6, kType1Example, false, {}, "Not decoded"},
    {"Type7", 7, kType1Example, false, {}, "Not decoded"},
    {"Type255", 255, kType1Example, false, {}, "Not decoded"},
};
INSTANTIATE_TEST_SUITE_P(Undecoded, Decode, testing::ValuesIn(kUndecoded), CaseName);

TEST(DecodeFaultsToWindow, ClearsOnlyWhenTheDecodingDoesAndAlwaysSetsTheCount) {
    const struct {
        std::uint8_t moduleType;
        Data data;
        std::vector<std::string> events;
    } cases[] = {
        {4,
         Bytes({12, 0x90, 0x15, 0x00, 0x90, 0x1A, 0x00, 0x90, 0x88, 0x00}),
         {"clear", "line:B0015   Passenger airbag - high resistance",
          "line:", "line:B0088   Side airbag, passenger side - short circuit to positive",
          "line:", "count:2 errors"}},
        {4, Bytes({20}), {"clear", "count:No errors"}},
        {1,
         Bytes({6, 0, 0, 21, 200}),
         {"clear", "line:", "line:21 - Driver airbag - short circuit to earth", "count:1 error"}},
        // Nothing collected: the report area stays as the read left it.
        {1, Bytes({4, 0, 0, 21}), {"count:No errors"}},
        {3, kType1Example, {"count:Not decoded"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.moduleType});
        srs::test::RecordingIO ui({.realTime = false});
        srs::DecodeFaults(c.moduleType, c.data, ui);
        EXPECT_EQ(ui.events, c.events);
    }
}

} // namespace
