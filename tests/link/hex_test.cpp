// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "cable/hex.h"

namespace {

TEST(HexText, WordIsFourUpperCaseDigitsWithLeadingZeros) {
    const struct {
        std::uint16_t value;
        const char* text;
    } cases[] = {{0, "0000"}, {21, "0015"}, {26, "001A"}, {65535, "FFFF"}};
    for (const auto& c : cases) {
        EXPECT_EQ(srs::WordToHex(c.value), c.text) << c.value;
    }
}

TEST(HexText, ByteIsTwoDigits) {
    const struct {
        std::uint8_t value;
        const char* text;
    } cases[] = {{0, "00"}, {6, "06"}, {112, "70"}};
    for (const auto& c : cases) {
        EXPECT_EQ(srs::ByteToHex(c.value), c.text) << int{c.value};
    }
}

} // namespace
