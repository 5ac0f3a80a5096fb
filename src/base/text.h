// SPDX-License-Identifier: GPL-3.0-or-later
// Plain text work that several layers need: ASCII case, the name part of a
// path, and text from outside (a device's name, a settings file) made fit
// to show.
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

// For a title or a list: each control byte (below 0x20, and 0x7F) becomes
// '?', other bytes, UTF-8 included, stay. Beyond limit bytes the text is cut
// at the start of a character and "..." follows.
std::string MaskControlsAndShorten(std::string_view s, std::size_t limit);

// For a message that quotes what a file held: each byte outside printable
// ASCII becomes \xNN (hex, capitals), so that nothing the file held can
// pass for a message's own text; only the first limit bytes are shown, with
// "..." after when there were more.
std::string EscapeNonAsciiAndShorten(std::string_view s, std::size_t limit);

} // namespace srs::text
