// SPDX-License-Identifier: GPL-3.0-or-later
// The binary catalogue as msgfmt writes it, in either byte order: texts,
// texts in a context, plural forms, the header; and bytes that are no
// catalogue, which are refused rather than read past their end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/mo_catalogue.h"
#include "msgfmt.h"
#include "support/temp_dir.h"

namespace srs::i18n {
namespace {

const std::string Texts = R"(
msgid "Read"
msgstr "Lesen"

msgctxt "button"
msgid "Read"
msgstr "Auslesen"

msgid "Open"
msgstr ""

#, fuzzy
msgid "Start"
msgstr "Los"

msgid "%d error"
msgid_plural "%d errors"
msgstr[0] "%d błąd"
msgstr[1] "%d błędy"
msgstr[2] "%d błędów"

msgid "Zebra"
msgstr "Zebra, last of all"
)";

const std::string Polish =
    "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";

class Catalogue : public ::testing::Test {
protected:
    std::vector<unsigned char> Make(const std::string& po, const std::string& options = {}) {
        const auto mo = std::filesystem::path(dir_.path()) / "out.mo";
        EXPECT_TRUE(test::Msgfmt(dir_.path(), po, mo, options));
        return test::Bytes(mo);
    }
    test::TempDir dir_;
};

TEST_F(Catalogue, WhatMsgfmtWroteInEitherByteOrder) {
    for (const std::string order : {"little", "big"}) {
        SCOPED_TRACE(order);
        const auto bytes = Make(test::PoHeader(Polish) + Texts, "--endianness=" + order);
        const auto c = MoCatalogue::Read(bytes);
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(c->Find("Read").value_or("?"), "Lesen");
        EXPECT_EQ(c->Find("Read", "button").value_or("?"), "Auslesen");
        EXPECT_EQ(c->Find("Zebra").value_or("?"), "Zebra, last of all");
        // Untranslated and fuzzy entries are not in the catalogue, or not
        // taken; neither is a text it never had, nor the header's key.
        EXPECT_FALSE(c->Find("Open"));
        EXPECT_FALSE(c->Find("Start"));
        EXPECT_FALSE(c->Find("Close"));
        EXPECT_FALSE(c->Find("Read", "menu"));
        EXPECT_FALSE(c->Find(""));
        EXPECT_EQ(c->HeaderField("Language"), "xx");
        EXPECT_EQ(c->HeaderField("Plural-Forms"), Polish);
        EXPECT_EQ(c->HeaderField("Plural"), "");
        const std::vector<std::pair<unsigned long, std::string>> counts = {
            {0, "%d błędów"}, {1, "%d błąd"},    {2, "%d błędy"},  {4, "%d błędy"},
            {5, "%d błędów"}, {12, "%d błędów"}, {22, "%d błędy"}, {112, "%d błędów"}};
        for (const auto& [n, form] : counts)
            EXPECT_EQ(c->FindPlural("%d error", n).value_or("?"), form) << n;
        EXPECT_EQ(c->Find("%d error").value_or("?"), "%d błąd");
        EXPECT_FALSE(c->FindPlural("%d warning", 2));
    }
}

TEST_F(Catalogue, WithoutPluralFormsTheEnglishRule) {
    const std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                           "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                           "msgstr[0] \"%d Datei\"\nmsgstr[1] \"%d Dateien\"\n";
    const auto bytes = Make(po);
    const auto c = MoCatalogue::Read(bytes);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->FindPlural("%d file", 1).value_or("?"), "%d Datei");
    EXPECT_EQ(c->FindPlural("%d file", 0).value_or("?"), "%d Dateien");
    EXPECT_EQ(c->FindPlural("%d file", 7).value_or("?"), "%d Dateien");
}

// A catalogue whose rule names more forms than an entry has gives the
// entry's first form rather than reading past it.
TEST_F(Catalogue, FewerFormsThanTheRuleNames) {
    const std::string po = test::PoHeader("nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;") +
                           "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[0] \"eins\"\n"
                           "msgstr[1] \"zwei\"\nmsgstr[2] \"viele\"\n";
    auto bytes = Make(po);
    const std::string many = "viele";
    // Cut the last form off where it lies, keeping the bytes' length.
    const auto at = std::search(bytes.begin(), bytes.end(), many.begin(), many.end());
    ASSERT_NE(at, bytes.end());
    const std::size_t offset = static_cast<std::size_t>(at - bytes.begin());
    bytes[offset - 1] = 'x'; // "zwei\0viele" becomes "zweixviele": two forms
    const auto c = MoCatalogue::Read(bytes);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->FindPlural("a", 1).value_or("?"), "eins");
    EXPECT_EQ(c->FindPlural("a", 2).value_or("?"), "zweixviele");
    EXPECT_EQ(c->FindPlural("a", 7).value_or("?"), "eins");
}

std::uint32_t WordAt(const std::vector<unsigned char>& b, std::size_t at) {
    std::uint32_t word = 0;
    for (std::size_t i = 4; i-- > 0;)
        word = word << 8 | static_cast<std::uint32_t>(b[at + i]);
    return word;
}

void PutWord(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

TEST_F(Catalogue, BytesThatAreNoCatalogue) {
    const auto good = Make(test::PoHeader(Polish) + Texts);
    ASSERT_TRUE(MoCatalogue::Read(good));
    // Every cut: the strings lie at the end, so each loses a text's end.
    for (std::size_t size = 0; size < good.size(); ++size)
        ASSERT_FALSE(MoCatalogue::Read({good.data(), size})) << "cut to " << size;

    const std::size_t count = WordAt(good, 8), originals = WordAt(good, 12);
    const std::size_t translations = WordAt(good, 16);
    struct Damage {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    const std::vector<Damage> damages = {
        {"magic", 0, 0x12345678},
        {"a revision of an unknown major number", 4, 0x00020000},
        {"more texts than the tables hold", 8, 0x10000000},
        {"the originals' table past the end", 12, static_cast<std::uint32_t>(good.size() - 4)},
        {"the translations' table past the end", 16, 0xFFFFFFF0},
        {"a text past the end", originals + 8 + 4, static_cast<std::uint32_t>(good.size())},
        {"a length past the end", translations + 8 * (count - 1), 0xFFFFFFFF},
        {"a text not closed by its NUL", originals + 8, WordAt(good, originals + 8) - 1},
    };
    for (const Damage& d : damages) {
        auto bad = good;
        PutWord(bad, d.at, d.value);
        EXPECT_FALSE(MoCatalogue::Read(bad)) << d.what;
    }
    // The table is halved for the look-up, so it must be in order.
    auto swapped = good;
    for (std::size_t k = 0; k < 8; k += 4) {
        PutWord(swapped, originals + 8 + k, WordAt(good, originals + 16 + k));
        PutWord(swapped, originals + 16 + k, WordAt(good, originals + 8 + k));
    }
    EXPECT_FALSE(MoCatalogue::Read(swapped));
    // A Plural-Forms header that names no rule leaves the catalogue unread.
    EXPECT_FALSE(MoCatalogue::Read(Make(test::PoHeader("nplurals=2; plural=n ?;") + Texts)));
}

} // namespace
} // namespace srs::i18n
