// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text.h"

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

} // namespace srs::text
