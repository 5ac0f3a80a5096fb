// SPDX-License-Identifier: GPL-3.0-or-later
// A whole file as text, read or written in one go, for the tests of the
// files a user keeps. Header-only, for the Windows test programs too.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace srs::test {

// The whole file, or "" when it cannot be read.
inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

} // namespace srs::test
