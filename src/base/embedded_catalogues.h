// SPDX-License-Identifier: GPL-3.0-or-later
// The binary catalogues of po/*.po, which the build compiles with msgfmt
// and carries in the program as data: no program reads a file for them.
#pragma once

#include <span>
#include <string_view>

namespace srs::i18n {

struct EmbeddedCatalogue {
    std::string_view language; // the PO file's name: "de" of po/de.po
    std::span<const unsigned char> bytes;
};

// Every catalogue of the build, in the order of the language codes.
std::span<const EmbeddedCatalogue> EmbeddedCatalogues();

} // namespace srs::i18n
