// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text.h"

#include <cstdio>

namespace srs::text {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (AsciiLower(s[i]) != AsciiLower(prefix[i])) return false;
    return true;
}

std::string AsciiLowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

std::string FileNamePart(const std::string& path) {
#ifdef _WIN32
    const auto p = path.find_last_of("/\\");
#else
    const auto p = path.find_last_of('/');
#endif
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string MaskControlsAndShorten(std::string_view s, std::size_t limit) {
    std::string shown;
    shown.reserve(s.size());
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        shown += u < 0x20 || u == 0x7F ? '?' : c;
    }
    if (shown.size() > limit) {
        std::size_t cut = limit;
        // Not inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80)
            --cut;
        shown.resize(cut);
        shown += "...";
    }
    return shown;
}

std::string EscapeNonAsciiAndShorten(std::string_view s, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < s.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (s.size() > limit) out += "...";
    return out;
}

} // namespace srs::text
