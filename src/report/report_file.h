// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the report to keep into a file, in the format its name asks for:
// plain text, JSON, or PDF through a writer that the program brings where
// its build has one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "report/report.h"

namespace srs::report {

// The report as PDF bytes; a program without a PDF writer passes none.
using PdfWriter = std::function<std::string(const Report&)>;

// How a text file's lines end where the system's own editors read it:
// Windows' Notepad before Windows 10 shows a file of bare '\n' as one line.
#ifdef _WIN32
inline constexpr std::string_view TextFileLineEnd = "\r\n";
#else
inline constexpr std::string_view TextFileLineEnd = "\n";
#endif

// text with each line's end, '\n' or "\r\n", made end.
std::string WithLineEnds(std::string_view text, std::string_view end);

// The report in the format that the file's name asks for, text with
// TextFileLineEnd. False, with the reason in why, where that is PDF and
// there is no writer.
bool Render(const Report& r, FileFormat format, const PdfWriter& pdf, std::string& bytes,
            std::string& why);

// Writes the report to path, replacing an older file only when the new one
// is complete. "" on success, otherwise why not, for the user.
std::string WriteReport(const Report& r, const std::string& path, const PdfWriter& pdf);

} // namespace srs::report
