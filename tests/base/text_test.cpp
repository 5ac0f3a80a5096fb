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

} // namespace
} // namespace srs::text
