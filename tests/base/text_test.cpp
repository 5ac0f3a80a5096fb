// SPDX-License-Identifier: GPL-3.0-or-later
// The plain text helpers every layer shares.
#include <gtest/gtest.h>

#include <string>

#include "base/text.h"

namespace srs::text {
namespace {

TEST(Text, FileNamePart) {
    const struct {
        std::string path, name;
    } cases[] = {
        {"/home/user/fw/cable.bin", "cable.bin"},
        {"cable.bin", "cable.bin"},
        {"/home/user/fw/", ""},
#ifdef _WIN32
        {"C:\\fw\\cable.bin", "cable.bin"},
        {"\\\\server\\share\\x.bin", "x.bin"},
        {"C:/fw/cable.bin", "cable.bin"},
        {"C:\\fw\\", ""},
#else
        // A backslash is a letter of a Linux file name.
        {"/tmp/a\\b.bin", "a\\b.bin"},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
}

TEST(Text, CaseOfAsciiLettersOnly) {
    EXPECT_TRUE(EqualsNoCase("Demo", "dEMO"));
    EXPECT_FALSE(EqualsNoCase("Demo", "Demos"));
    EXPECT_TRUE(StartsWithNoCase("com7", "COM"));
    EXPECT_FALSE(StartsWithNoCase("CO", "COM"));
    // Bytes of UTF-8 are no letters to fold: "É" and "é" stay apart.
    EXPECT_FALSE(EqualsNoCase("\xC3\x89", "\xC3\xA9"));
    EXPECT_EQ(AsciiLowered("JSON.Pdf"), "json.pdf");
}

TEST(Text, MaskControlsAndShorten) {
    const struct {
        const char* name;
        std::string in;
        std::size_t limit;
        std::string out;
    } cases[] = {
        {"plain", "FT232R USB UART", 40, "FT232R USB UART"},
        {"controls", std::string("a\tb\x1B[2J\x7F\0c", 10), 40, "a?b?[2J??c"},
        {"UTF-8 kept",
         "Pr\xC3\xBC"
         "fger\xC3\xA4t",
         40,
         "Pr\xC3\xBC"
         "fger\xC3\xA4t"},
        {"exactly the limit", "abcd", 4, "abcd"},
        {"cut", "abcdef", 4, "abcd..."},
        // "ü" is two bytes: the cut at 3 would split it.
        {"cut before a character",
         "ab\xC3\xBC"
         "cd",
         3, "ab..."},
        {"cut after a character",
         "ab\xC3\xBC"
         "cd",
         4, "ab\xC3\xBC..."},
        {"a 4-byte character", "\xF0\x9F\x98\x80x", 2, "..."},
        {"empty", "", 4, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskControlsAndShorten(c.in, c.limit), c.out) << c.name;
}

TEST(Text, EscapeNonAsciiAndShorten) {
    const struct {
        const char* name;
        std::string in;
        std::size_t limit;
        std::string out;
    } cases[] = {
        {"plain", "de", 40, "de"},
        {"controls", std::string("a\tb\0\x7F", 5), 40, "a\\x09b\\x00\\x7F"},
        {"UTF-8 escaped", "\xC3\xBC", 40, "\\xC3\\xBC"},
        {"exactly the limit", "abcd", 4, "abcd"},
        // The limit counts the file's bytes, not what they are shown as.
        {"cut", "abcdef", 4, "abcd..."},
        {"cut inside a character", "ab\xC3\xBC", 3, "ab\\xC3..."},
        {"empty", "", 4, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeNonAsciiAndShorten(c.in, c.limit), c.out) << c.name;
}

} // namespace
} // namespace srs::text
