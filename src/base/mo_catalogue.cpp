// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/mo_catalogue.h"

#include <string>

namespace srs::i18n {

namespace {

constexpr std::uint32_t Magic = 0x950412de;
constexpr std::uint32_t MagicSwapped = 0xde120495;
constexpr std::size_t HeaderSize = 28;
constexpr char ContextEnd = '\x04'; // between a msgctxt and its msgid in the key

std::uint32_t LittleEndian(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t BigEndian(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[3]) | static_cast<std::uint32_t>(p[2]) << 8 |
           static_cast<std::uint32_t>(p[1]) << 16 | static_cast<std::uint32_t>(p[0]) << 24;
}

// A text up to its first NUL: an original with plural forms is its msgid,
// a translation with plural forms its first form.
std::string_view First(std::string_view s) {
    return s.substr(0, s.find('\0'));
}

} // namespace

std::uint32_t MoCatalogue::Word(std::size_t at) const {
    const unsigned char* p = bytes_.data() + at;
    return swapped_ ? BigEndian(p) : LittleEndian(p);
}

std::string_view MoCatalogue::Text(std::size_t table, std::size_t i) const {
    const std::size_t entry = table + 8 * i;
    const char* begin = reinterpret_cast<const char*>(bytes_.data()) + Word(entry + 4);
    return {begin, Word(entry)};
}

std::optional<MoCatalogue> MoCatalogue::Read(std::span<const unsigned char> bytes) {
    if (bytes.size() < HeaderSize) return std::nullopt;
    MoCatalogue c;
    c.bytes_ = bytes;
    const std::uint32_t magic = LittleEndian(bytes.data());
    if (magic != Magic && magic != MagicSwapped) return std::nullopt;
    c.swapped_ = magic == MagicSwapped;
    if (c.Word(4) >> 16 > 1) return std::nullopt; // a major revision we do not know
    c.count_ = c.Word(8);
    c.originals_ = c.Word(12);
    c.translations_ = c.Word(16);
    const std::uint64_t size = bytes.size();
    const std::uint64_t tableBytes = std::uint64_t{8} * c.count_;
    if (c.originals_ + tableBytes > size || c.translations_ + tableBytes > size)
        return std::nullopt;
    for (std::size_t i = 0; i < c.count_; ++i) {
        for (const std::size_t table : {c.originals_, c.translations_}) {
            const std::uint64_t length = c.Word(table + 8 * i);
            const std::uint64_t offset = c.Word(table + 8 * i + 4);
            if (offset + length >= size || bytes[static_cast<std::size_t>(offset + length)] != 0)
                return std::nullopt;
        }
        // The look-up halves the table: it must be in order.
        if (i > 0 && !(First(c.Text(c.originals_, i - 1)) < First(c.Text(c.originals_, i))))
            return std::nullopt;
    }
    if (const std::string_view forms = c.HeaderField("Plural-Forms"); !forms.empty()) {
        auto rule = PluralRule::FromHeader(forms);
        if (!rule) return std::nullopt;
        c.plural_ = *rule;
    }
    return c;
}

std::optional<std::size_t> MoCatalogue::Index(std::string_view key) const {
    std::size_t low = 0, high = count_;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        const std::string_view here = First(Text(originals_, mid));
        if (here == key) return mid;
        if (here < key)
            low = mid + 1;
        else
            high = mid;
    }
    return std::nullopt;
}

std::string_view MoCatalogue::Translation(std::size_t i) const {
    return Text(translations_, i);
}

std::optional<std::size_t> MoCatalogue::Lookup(std::string_view msgid,
                                               std::string_view context) const {
    if (msgid.empty()) return std::nullopt;
    if (context.empty()) return Index(msgid);
    std::string key(context);
    key += ContextEnd;
    key += msgid;
    return Index(key);
}

std::optional<std::string_view> MoCatalogue::Find(std::string_view msgid,
                                                  std::string_view context) const {
    const auto i = Lookup(msgid, context);
    if (!i) return std::nullopt;
    const std::string_view t = First(Translation(*i));
    if (t.empty()) return std::nullopt;
    return t;
}

std::optional<std::string_view> MoCatalogue::FindPlural(std::string_view msgid,
                                                        unsigned long long n,
                                                        std::string_view context) const {
    const auto i = Lookup(msgid, context);
    if (!i) return std::nullopt;
    const std::string_view all = Translation(*i);
    if (First(all).empty()) return std::nullopt;
    // The forms follow each other, each closed by a NUL but the last.
    std::string_view rest = all;
    for (std::size_t form = plural_.FormOf(n); form > 0; --form) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos) return First(all); // fewer forms than the rule names
        rest.remove_prefix(end + 1);
    }
    const std::string_view chosen = First(rest);
    return chosen.empty() ? First(all) : chosen;
}

std::string_view MoCatalogue::HeaderField(std::string_view name) const {
    if (count_ == 0 || !First(Text(originals_, 0)).empty()) return {};
    std::string_view header = First(Translation(0));
    while (!header.empty()) {
        const std::size_t end = header.find('\n');
        const std::string_view line = header.substr(0, end);
        if (line.size() > name.size() && line.substr(0, name.size()) == name &&
            line[name.size()] == ':') {
            std::string_view value = line.substr(name.size() + 1);
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            return value;
        }
        if (end == std::string_view::npos) break;
        header.remove_prefix(end + 1);
    }
    return {};
}

} // namespace srs::i18n
