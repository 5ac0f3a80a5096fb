// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/i18n.h"

#include <cstdarg>
#include <cstdio>
#include <optional>

#include "base/embedded_catalogues.h"
#include "base/mo_catalogue.h"
#include "base/text.h"

namespace srs {

namespace i18n {

namespace {

// Each language's own name, as its speakers look for it in a menu.
constexpr Language Known[] = {
    {"en", "English"},
    {"de", "Deutsch"},
    {"pl", "Polski"},
};

struct Current {
    std::string_view code = "en";
    std::optional<MoCatalogue> catalogue; // none for English
    std::u32string letters;
};

// The language of the process, as gettext keeps its own.
Current& State() {
    static Current current;
    return current;
}

std::optional<MoCatalogue> CatalogueOf(std::string_view code) {
    for (const EmbeddedCatalogue& e : EmbeddedCatalogues())
        if (e.language == code) return MoCatalogue::Read(e.bytes);
    return std::nullopt;
}

// The code points of UTF-8 text at or above 0x80, added to out once each.
void AddLetters(std::string_view s, std::u32string& out) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        char32_t c = n == 0 ? b : n == 3 ? (b & 0x07u) : n == 2 ? (b & 0x0Fu) : (b & 0x1Fu);
        ++i;
        for (; n > 0 && i < s.size(); --n, ++i)
            c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3Fu);
        if (c >= 0x80 && out.find(c) == std::u32string::npos) out += c;
    }
}

} // namespace

std::span<const Language> Languages() {
    static const std::vector<Language> all = [] {
        std::vector<Language> v{Known[0]};
        for (const Language& l : Known)
            for (const EmbeddedCatalogue& e : EmbeddedCatalogues())
                if (e.language == l.code) v.push_back(l);
        return v;
    }();
    return all;
}

bool IsLanguage(std::string_view code) {
    for (const Language& l : Languages())
        if (l.code == code) return true;
    return false;
}

bool SetLanguage(std::string_view code) {
    Current& now = State();
    const bool known = IsLanguage(code);
    now.code = "en";
    now.catalogue.reset();
    now.letters.clear();
    if (!known || code == "en") return known;
    now.catalogue = CatalogueOf(code);
    // The build checked every catalogue; one that does not read leaves English.
    if (!now.catalogue) return false;
    for (const Language& l : Languages())
        if (l.code == code) now.code = l.code;
    for (std::size_t i = 0; i < now.catalogue->Size(); ++i)
        AddLetters(now.catalogue->Translation(i), now.letters);
    return true;
}

std::string_view CurrentLanguage() {
    return State().code;
}

const std::u32string& Letters() {
    return State().letters;
}

std::string LanguageOf(std::string_view name) {
    if (name == "C" || name == "POSIX" || text::StartsWithNoCase(name, "C.")) return "en";
    // The language is the name's first part: "pl" of "pl_PL.UTF-8@euro" or "pl-PL".
    const std::string code = text::AsciiLowered(name.substr(0, name.find_first_of("_-.@")));
    return IsLanguage(code) ? code : std::string();
}

std::string FirstKnown(const std::vector<std::string>& wanted) {
    for (const std::string& w : wanted)
        if (std::string code = LanguageOf(w); !code.empty()) return code;
    return "en";
}

} // namespace i18n

const char* tr(const char* msgid) {
    if (msgid == nullptr || *msgid == '\0') return msgid;
    const auto& catalogue = i18n::State().catalogue;
    if (!catalogue) return msgid;
    const auto found = catalogue->Find(msgid);
    // Every translation is closed by a NUL where it lies in the catalogue.
    return found ? found->data() : msgid;
}

std::string_view tr(std::string_view msgid) {
    const auto& catalogue = i18n::State().catalogue;
    if (!catalogue) return msgid;
    return catalogue->Find(msgid).value_or(msgid);
}

const char* trn(const char* singular, const char* plural, unsigned long long n) {
    const auto& catalogue = i18n::State().catalogue;
    if (catalogue)
        if (const auto found = catalogue->FindPlural(singular, n)) return found->data();
    return n == 1 ? singular : plural;
}

namespace {

// A translation may take the arguments in its own order ("%2$s, %1$s"), as
// gettext allows. The C library on Windows reads such a format only through
// its _p functions.
#if defined(_WIN32)
extern "C" int __cdecl _vscprintf_p(const char* format, std::va_list args);
extern "C" int __cdecl _vsprintf_p(char* out, std::size_t size, const char* format,
                                   std::va_list args);

int CountFormatted(const char* format, std::va_list args) {
    return _vscprintf_p(format, args);
}
void WriteFormatted(char* out, std::size_t size, const char* format, std::va_list args) {
    _vsprintf_p(out, size, format, args);
}
#else
int CountFormatted(const char* format, std::va_list args) {
    return std::vsnprintf(nullptr, 0, format, args);
}
void WriteFormatted(char* out, std::size_t size, const char* format, std::va_list args) {
    std::vsnprintf(out, size, format, args);
}
#endif

} // namespace

std::string Format(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int n = CountFormatted(format, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        WriteFormatted(out.data(), out.size(), format, again);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

} // namespace srs
