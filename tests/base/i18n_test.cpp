// SPDX-License-Identifier: GPL-3.0-or-later
// The texts in the language of the process, from the catalogues the program
// carries: each language by its code, English as the texts themselves, a
// language's plural forms, and a user's language as systems name it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/embedded_catalogues.h"
#include "base/i18n.h"

namespace srs {
namespace {

// Runs the translation lookup against the catalogues built into the program. The chosen language
// is one setting for the whole process: SetLanguage changes it, and tr, trn and Letters answer by
// it, so tests that switch it share this fixture, which puts English back. The LanguageOf tests
// map system locale names to language codes, and the FormatText test checks the formatting that
// fills in translated texts; neither sets a language.
class Language : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so the next test starts in English. EnglishIsTheTextItself
    // relies on that, as it sets no language itself.
    void TearDown() override { i18n::SetLanguage("en"); }
};

TEST_F(Language, EnglishThenEveryCatalogueByItsOwnName) {
    std::vector<std::string> shown;
    for (const auto& l : i18n::Languages())
        shown.push_back(std::string(l.code) + "=" + std::string(l.name));
    // Order counts here: a new language must be added to this list at its place.
    EXPECT_EQ(shown, (std::vector<std::string>{"en=English", "de=Deutsch", "pl=Polski"}));
    // A po/ file without a name here would be carried but never offered.
    EXPECT_EQ(i18n::EmbeddedCatalogues().size() + 1, i18n::Languages().size());
}

TEST_F(Language, EnglishIsTheTextItself) {
    const char* text = "Read fault codes";
    // Both sides are const char*, so this compares addresses, not characters.
    EXPECT_EQ(tr(text), text); // the very bytes, not a copy
    EXPECT_EQ(trn("%d error", "%d errors", 1), std::string("%d error"));
    EXPECT_EQ(trn("%d error", "%d errors", 0), std::string("%d errors"));
    EXPECT_EQ(i18n::CurrentLanguage(), "en");
    EXPECT_TRUE(i18n::Letters().empty());
}

TEST_F(Language, TextsInEachLanguage) {
    const struct {
        const char* language;
        std::string error, readFaultCodes, cable;
    } cases[] = {
        {"de", "Fehler", "Fehler lesen", "Kabel"},
        {"pl", "Błąd", "Czytaj usterki", "Kabel"},
        {"en", "Error", "Read fault codes", "Cable"},
    };
    // English comes last, so it is reached from a loaded catalogue and not just as the starting
    // state.
    for (const auto& c : cases) {
        ASSERT_TRUE(i18n::SetLanguage(c.language));
        EXPECT_EQ(i18n::CurrentLanguage(), c.language);
        EXPECT_EQ(tr("Error"), c.error);
        EXPECT_EQ(tr(std::string_view("Read fault codes")), c.readFaultCodes);
        EXPECT_EQ(tr("Cable"), c.cable);
    }
}

TEST_F(Language, WhatNoCatalogueHasStaysEnglish) {
    ASSERT_TRUE(i18n::SetLanguage("de"));
    const char* unknown = "A text no catalogue holds";
    EXPECT_EQ(tr(unknown), unknown);
    EXPECT_EQ(tr(std::string_view(unknown)), unknown);
    // With no entry found, the English rule picks the form even though German is set: 3 is not 1,
    // so the plural.
    EXPECT_EQ(trn("%d apple", "%d apples", 3), std::string("%d apples"));
    // The empty text is the catalogue's header in gettext: never a text.
    EXPECT_STREQ(tr(""), "");
    EXPECT_EQ(tr(std::string_view()), "");
    EXPECT_EQ(tr(static_cast<const char*>(nullptr)), nullptr);

    // A language without a catalogue is English.
    EXPECT_FALSE(i18n::SetLanguage("fr"));
    // German was set until the refused call, so a refusal falls back to English and does not keep
    // the former language.
    EXPECT_EQ(i18n::CurrentLanguage(), "en");
    EXPECT_EQ(tr("Error"), std::string("Error"));
    EXPECT_FALSE(i18n::SetLanguage(""));
    EXPECT_EQ(i18n::CurrentLanguage(), "en");
}

TEST_F(Language, TheCountInEachLanguagesForms) {
    const struct {
        const char* language;
        unsigned long n;
        std::string count;
    } cases[] = {
        {"en", 1, "1 error"},    {"en", 2, "2 errors"},  {"en", 0, "0 errors"},
        {"de", 1, "1 Fehler"},   {"de", 5, "5 Fehler"},  {"pl", 1, "1 błąd"},
        {"pl", 2, "2 błędy"},    {"pl", 4, "4 błędy"},   {"pl", 5, "5 błędów"},
        {"pl", 12, "12 błędów"}, {"pl", 22, "22 błędy"}, {"pl", 25, "25 błędów"},
    };
    // In Polish 2 to 4 share a form and 5 takes another. 12 goes with 5 although it ends in 2,
    // while 22 goes with 2 again.
    for (const auto& c : cases) {
        i18n::SetLanguage(c.language);
        // The count is used twice: trn picks the form by it, then Format writes it. The cast is
        // needed because %d reads an int.
        EXPECT_EQ(Format(trn("%d error", "%d errors", c.n), static_cast<int>(c.n)), c.count)
            << c.language << " " << c.n;
    }
}

TEST_F(Language, TheLettersOfEachLanguage) {
    i18n::SetLanguage("de");
    for (const char32_t c : {U'ä', U'ö', U'ü', U'ß'})
        EXPECT_NE(i18n::Letters().find(c), std::u32string::npos) << static_cast<unsigned>(c);
    // A Polish letter must be absent, which shows that the set follows the current language and is
    // not a union of them all.
    EXPECT_EQ(i18n::Letters().find(U'ł'), std::u32string::npos);
    i18n::SetLanguage("pl");
    for (const char32_t c : {U'ł', U'ą', U'ę', U'ś', U'ó'})
        EXPECT_NE(i18n::Letters().find(c), std::u32string::npos) << static_cast<unsigned>(c);
}

// An unknown name gives an empty code, not "en". "deutsch" shows that beginning with a known code
// is not enough.
TEST(LanguageOf, NamesAsSystemsGiveThem) {
    const struct {
        std::string name, code;
    } cases[] = {
        {"de", "de"},          {"de_DE.UTF-8", "de"},
        {"de_AT@euro", "de"},  {"pl-PL", "pl"},
        {"PL", "pl"},          {"pl_PL.ISO-8859-2", "pl"},
        {"en_GB.UTF-8", "en"}, {"C", "en"},
        {"POSIX", "en"},       {"C.UTF-8", "en"},
        {"fr_FR.UTF-8", ""},   {"", ""},
        {"deutsch", ""},       {"d", ""},
        {"_DE", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(i18n::LanguageOf(c.name), c.code) << "'" << c.name << "'";
}

TEST(LanguageOf, TheFirstOfAUsersListThatWeHave) {
    using List = std::vector<std::string>;
    // The list's order decides: "fr" is passed over, and "pl" wins because it stands before "de".
    EXPECT_EQ(i18n::FirstKnown(List{"fr", "pl_PL.UTF-8", "de"}), "pl");
    // English counts as a match in its own right, so the later German entry is not reached.
    EXPECT_EQ(i18n::FirstKnown(List{"en-US", "de-DE"}), "en");
    EXPECT_EQ(i18n::FirstKnown(List{"fr", "it"}), "en");
    EXPECT_EQ(i18n::FirstKnown(List{}), "en");
}

TEST(FormatText, AsPrintfFormats) {
    EXPECT_EQ(Format("%s: %d", "line", 7), "line: 7");
    // %3d pads 7 to three places, %% gives one percent sign and %02d turns 5 into 05.
    EXPECT_EQ(Format("block %d of %d, %3d%%, %d:%02d", 3, 40, 7, 1, 5),
              "block 3 of 40,   7%, 1:05");
    EXPECT_EQ(Format("%lu", 4000000000ul), "4000000000");
    EXPECT_EQ(Format("%s", ""), "");
    const std::string longer(5000, 'x');
    // The result has 5002 characters and must come back whole, not cut to some buffer's size.
    EXPECT_EQ(Format("<%s>", longer.c_str()), "<" + longer + ">");
    // A translation may put the arguments in its own order.
    const char* reordered = "%2$s, %1$s";
    EXPECT_EQ(Format(reordered, "first", "second"), "second, first");
}

} // namespace
} // namespace srs
