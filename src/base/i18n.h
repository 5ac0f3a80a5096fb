// SPDX-License-Identifier: GPL-3.0-or-later
// The texts a user reads, in the user's language. The English texts are
// the program's own and serve as the keys (gettext's msgids); the German
// and Polish ones come from po/*.po, compiled by msgfmt into the program.
// The language is the process's, as gettext's own is: set where a program
// starts and by the windows' Language menu, read by every text.
//
// po/srsdiag.pot is extracted from the calls below (tools/po-update): mark
// a text with tr() where it is shown, with trn() where a number picks its
// form, with N_() in a static table that is translated where it is shown.
// A "// TRANSLATORS:" comment just before the call reaches the translator.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// A text of a table, for the catalogue only: its users translate it.
#define N_(text) text

#if defined(__GNUC__)
#define SRS_TRANSLATED_FORMAT(n) __attribute__((format_arg(n)))
#if defined(__MINGW32__)
#define SRS_PRINTF_LIKE(f, a) __attribute__((format(gnu_printf, f, a)))
#else
#define SRS_PRINTF_LIKE(f, a) __attribute__((format(printf, f, a)))
#endif
#else
#define SRS_TRANSLATED_FORMAT(n)
#define SRS_PRINTF_LIKE(f, a)
#endif

namespace srs {

namespace i18n {

struct Language {
    std::string_view code; // "en", "de", "pl"
    std::string_view name; // in the language itself: "English", "Deutsch", "Polski"
};

// English, then every language the program carries a catalogue of.
std::span<const Language> Languages();
bool IsLanguage(std::string_view code);

// Sets the language of every text from now on. An unknown code sets
// English; the return says whether the code was known.
bool SetLanguage(std::string_view code);
// The code of the language in use.
std::string_view CurrentLanguage();

// The characters beyond ASCII that the language in use writes, for a window
// that must pick faces that have them.
const std::u32string& Letters();

// The language of a name as systems give it, if the program has it: "de",
// "de_DE.UTF-8", "pl-PL", "de_AT@euro" give "de"; "C" and "POSIX" give
// "en"; anything else "".
std::string LanguageOf(std::string_view name);

// The first language of a user's list (most wanted first, in any of the
// forms above) that the program has; English when none is.
std::string FirstKnown(const std::vector<std::string>& wanted);

} // namespace i18n

// The text in the language in use; the text itself where the catalogue has
// no translation, and "" for "".
const char* tr(const char* msgid) SRS_TRANSLATED_FORMAT(1);
std::string_view tr(std::string_view msgid);

// The form for n of a text with plural forms: the English singular and
// plural as keys, the catalogue's own forms in its language.
const char* trn(const char* singular, const char* plural, unsigned long long n)
    SRS_TRANSLATED_FORMAT(1) SRS_TRANSLATED_FORMAT(2);

// printf's formatting into a string: Format(tr("%d of %d"), a, b). The
// compiler checks the arguments against the English text, and msgfmt checks
// every translation's directives against the English.
std::string Format(const char* format, ...) SRS_PRINTF_LIKE(1, 2);

} // namespace srs
