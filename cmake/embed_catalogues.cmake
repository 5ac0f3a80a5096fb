# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the binary catalogues as C++ arrays, for src/base. Run as a script:
#   cmake -DOUT=catalogues.cpp -DLANGUAGES="de;pl" -DDIR=<folder of the .mo files> -P embed_catalogues.cmake
set(_arrays "")
set(_rows "")
foreach(_lang IN LISTS LANGUAGES)
    file(READ ${DIR}/${_lang}.mo _hex HEX)
    string(LENGTH "${_hex}" _digits)
    math(EXPR _size "${_digits} / 2")
    # Sixteen bytes a line.
    string(REGEX REPLACE "(................................)" "\\1\n    " _bytes "${_hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_bytes}")
    string(APPEND _arrays "const unsigned char Catalogue_${_lang}[${_size}] = {\n    ${_bytes}\n};\n\n")
    string(APPEND _rows "    {\"${_lang}\", Catalogue_${_lang}},\n")
endforeach()
if(_rows STREQUAL "")
    set(_rows "    {\"\", {}},\n")
endif()
file(WRITE ${OUT}.new "// Generated from po/*.po by cmake/embed_catalogues.cmake; do not edit.
#include \"base/embedded_catalogues.h\"

namespace srs::i18n {

namespace {

${_arrays}const EmbeddedCatalogue All[] = {
${_rows}};

} // namespace

std::span<const EmbeddedCatalogue> EmbeddedCatalogues() {
    return std::span<const EmbeddedCatalogue>(All).subspan(All[0].language.empty() ? 1 : 0);
}

} // namespace srs::i18n
")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
