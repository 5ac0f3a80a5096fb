// SPDX-License-Identifier: GPL-3.0-or-later
// Plain text work that several layers need: ASCII case, and the name part
// of a path.
#pragma once

#include <string>
#include <string_view>

namespace srs::text {

// ASCII letters only: port names, keys and suffixes are ASCII, and a
// locale's rules must not change what they match.
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Equal but for the case of ASCII letters.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
std::string AsciiLowered(std::string_view s);

// What follows a path's last separator: '/', and on Windows also '\'.
std::string FileNamePart(const std::string& path);

} // namespace srs::text
