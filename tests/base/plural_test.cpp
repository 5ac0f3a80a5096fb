// SPDX-License-Identifier: GPL-3.0-or-later
// The plural rules against the C library's own: for each rule, a catalogue
// made by msgfmt is asked for many numbers through glibc's dngettext, and
// the rule must pick the same form for every one of them.
#include <gtest/gtest.h>

#include <libintl.h>

#include <climits>
#include <clocale>
#include <string>
#include <vector>

#include "base/plural.h"
#include "msgfmt.h"
#include "support/set_env.h"
#include "support/temp_dir.h"

namespace srs::i18n {
namespace {

struct Rule {
    int forms;
    std::string expression;
};

// The rules of the gettext manual's languages, and some that use the parts
// of the grammar no language needs.
const std::vector<Rule> Rules = {
    {1, "0"},
    {2, "n != 1"},
    {2, "n>1"},
    {3, "n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2"},
    {3, "n==1 ? 0 : n==2 ? 1 : 2"},
    {3, "n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2"},
    {3, "n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2"},
    {3, "n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2"},
    {3, "(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2"},
    {3, "(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)"},
    {4, "n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3"},
    {6, "n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5"},
    {3, "!(n%3) ? 0 : !!(n%3 - 1) ? 2 : 1"},
    {3, "(n * 7 + 3) / 4 % 3"},
    {2, "n >= 5 && n <= 10 || n == 42 ? 1 : n < 3 ? 0 : !(n > 20)"},
    {4, "n - 1 < 2 ? n : 3"},
    {3, "n ? n > 1 ? 2 : 1 : 0"},
    {2, "n%2 ? 0 : 1"},
    // A result past the forms is the first form, in the C library too.
    {2, "n % 5"},
};

std::vector<unsigned long long> Numbers() {
    std::vector<unsigned long long> ns;
    for (unsigned long long n = 0; n <= 2000; ++n)
        ns.push_back(n);
    for (const unsigned long n :
         {10001ul, 100002ul, 1000000ul, 4294967295ul, ULONG_MAX - 3, ULONG_MAX - 1, ULONG_MAX})
        ns.push_back(n);
    return ns;
}

TEST(Plural, TheFormsOfGlibcForEveryRule) {
    test::TempDir dir;
    test::SetEnv("LANGUAGE", "xx");
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    const std::vector<unsigned long long> numbers = Numbers();
    for (std::size_t r = 0; r < Rules.size(); ++r) {
        const Rule& rule = Rules[r];
        const std::string header =
            "nplurals=" + std::to_string(rule.forms) + "; plural=" + rule.expression + ";";
        SCOPED_TRACE(header);
        std::string po = test::PoHeader(header) + "msgid \"one\"\nmsgid_plural \"many\"\n";
        for (int k = 0; k < rule.forms; ++k)
            po += "msgstr[" + std::to_string(k) + "] \"" + std::to_string(k) + "\"\n";
        // A domain of its own: the C library keeps a domain's catalogue once read.
        const std::string domain = "rule" + std::to_string(r);
        ASSERT_TRUE(test::Msgfmt(dir.path(), po,
                                 std::filesystem::path(dir.path()) / "xx" / "LC_MESSAGES" /
                                     (domain + ".mo")));
        bindtextdomain(domain.c_str(), dir.path().c_str());

        const auto ours = PluralRule::FromHeader(header);
        ASSERT_TRUE(ours.has_value());
        EXPECT_EQ(ours->Forms(), static_cast<std::size_t>(rule.forms));
        int wrong = 0;
        for (const unsigned long long n : numbers) {
            const std::string glibc = dngettext(domain.c_str(), "one", "many", n);
            ASSERT_NE(glibc, "one") << "the C library did not read the catalogue";
            ASSERT_NE(glibc, "many") << "the C library did not read the catalogue";
            if (std::to_string(ours->FormOf(n)) != glibc && ++wrong <= 5)
                ADD_FAILURE() << "n = " << n << ": form " << ours->FormOf(n) << ", glibc " << glibc;
        }
    }
    std::setlocale(LC_ALL, "C");
    test::UnsetEnv("LANGUAGE");
}

TEST(Plural, WhatIsNoRule) {
    for (const char* bad : {"", " ", "n ==", "(n", "n == 1)", "n ? 1", "n ? 1 : ", "n 1", "x",
                            "n = 1", "n & 1", "n | 1", "-n", "1 +", "()", "n ! 1", "0x10"})
        EXPECT_FALSE(PluralRule::Parse(bad).has_value()) << "'" << bad << "'";
    for (const char* bad : {"plural=n != 1;", "nplurals=2;", "nplurals=0; plural=0;",
                            "nplurals=x; plural=0;", "nplurals=2; plural=n !=;"})
        EXPECT_FALSE(PluralRule::FromHeader(bad).has_value()) << "'" << bad << "'";
    // Nesting far past any language's rule is refused, not followed.
    EXPECT_FALSE(PluralRule::Parse(std::string(5000, '(') + "n" + std::string(5000, ')')));
    EXPECT_FALSE(PluralRule::Parse(std::string(5000, '!') + "n"));
    EXPECT_TRUE(PluralRule::Parse(std::string(20, '(') + "n" + std::string(20, ')')));
}

TEST(Plural, ADivisionByZeroIsNoCrash) {
    const auto rule = PluralRule::FromHeader("nplurals=3; plural=(2 / n) + (5 % (n - 1));");
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->FormOf(0), 0u);        // 0 + 5 % (ULONG_MAX) = 5: past the forms
    EXPECT_EQ(rule->FormOf(1), 2u);        // 2 + 5 % 0 = 2 + 0
    EXPECT_EQ(rule->FormOf(2), 1u);        // 1 + 5 % 1 = 1 + 0
    EXPECT_EQ(PluralRule().FormOf(1), 0u); // English without a header
    EXPECT_EQ(PluralRule().FormOf(0), 1u);
}

} // namespace
} // namespace srs::i18n
