// SPDX-License-Identifier: GPL-3.0-or-later
// Text between the core, which speaks UTF-8, and the wide-character API.
#pragma once

#include <string>
#include <string_view>

#include "base/win32.h"

namespace srs::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// A path as the core's narrow file functions take it (the C library reads it
// in the system's code page). A name that code page cannot spell goes by its
// short 8.3 form, where the volume has one.
std::string NarrowPath(const std::wstring& path);

// A text for a box: each '\r' or '\n', and each pair of them, becomes "\r\n".
std::wstring BoxText(std::string_view utf8);

// A window's text.
std::wstring TextOf(HWND w);

} // namespace srs::win32
