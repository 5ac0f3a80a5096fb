// SPDX-License-Identifier: GPL-3.0-or-later
// A gettext binary catalogue (.mo, as msgfmt writes it) read in place: the
// bytes stay where they are, in the program's own data, and every text it
// hands out points into them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/plural.h"

namespace srs::i18n {

class MoCatalogue {
public:
    // The catalogue in bytes that outlive it; nothing when they are no
    // catalogue, or one whose tables point outside them or whose texts are
    // not closed by their NUL. Either byte order is taken.
    static std::optional<MoCatalogue> Read(std::span<const unsigned char> bytes);

    // The translation of msgid, in context when one is given; nothing for a
    // text the catalogue does not translate. The empty msgid is the header,
    // never a text: it is not found.
    std::optional<std::string_view> Find(std::string_view msgid,
                                         std::string_view context = {}) const;

    // The form for n of a text with plural forms, by the catalogue's rule;
    // nothing when it is not translated.
    std::optional<std::string_view> FindPlural(std::string_view msgid, unsigned long long n,
                                               std::string_view context = {}) const;

    // The header's field, "" without it: "Language", "Plural-Forms".
    std::string_view HeaderField(std::string_view name) const;

    const PluralRule& Plural() const { return plural_; }

    // How many texts it holds, the header included, and the translation of
    // text i, all forms joined by NUL.
    std::size_t Size() const { return count_; }
    std::string_view Translation(std::size_t i) const;

private:
    MoCatalogue() = default;
    std::uint32_t Word(std::size_t at) const;
    std::string_view Text(std::size_t table, std::size_t i) const;
    std::optional<std::size_t> Index(std::string_view key) const;
    std::optional<std::size_t> Lookup(std::string_view msgid, std::string_view context) const;

    std::span<const unsigned char> bytes_;
    bool swapped_ = false;
    std::size_t count_ = 0, originals_ = 0, translations_ = 0;
    PluralRule plural_;
};

} // namespace srs::i18n
