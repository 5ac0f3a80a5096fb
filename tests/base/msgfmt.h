// SPDX-License-Identifier: GPL-3.0-or-later
// Catalogues made by gettext's own msgfmt from PO text, for the tests of
// the catalogue reader and of the plural rules: what a translator's tools
// write is what the program must read.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/text_file.h"

namespace srs::test {

// A PO file's header with the given Plural-Forms value.
inline std::string PoHeader(const std::string& pluralForms) {
    return "msgid \"\"\nmsgstr \"\"\n"
           "\"Project-Id-Version: test\\n\"\n"
           "\"Language: xx\\n\"\n"
           "\"MIME-Version: 1.0\\n\"\n"
           "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
           "\"Content-Transfer-Encoding: 8bit\\n\"\n"
           "\"Plural-Forms: " +
           pluralForms + "\\n\"\n\n";
}

// msgfmt's output for the PO text, written to mo; false when msgfmt refused
// it. options go before the file names ("--endianness=big").
inline bool Msgfmt(const std::filesystem::path& dir, const std::string& po,
                   const std::filesystem::path& mo, const std::string& options = {}) {
    const std::filesystem::path in = dir / "in.po";
    WriteText(in, po);
    std::filesystem::create_directories(mo.parent_path());
    const std::string command = "msgfmt " + options + " -o '" + mo.string() + "' '" + in.string() +
                                "' 2>'" + (dir / "msgfmt.log").string() + "'";
    return std::system(command.c_str()) == 0;
}

inline std::vector<unsigned char> Bytes(const std::filesystem::path& file) {
    const std::string s = ReadText(file);
    return {s.begin(), s.end()};
}

} // namespace srs::test
