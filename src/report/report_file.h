// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the report to keep into a file, in the format its name asks for:
// plain text, JSON, or PDF through a writer that the program brings where
// its build has one.
#pragma once

#include <functional>
#include <string>

#include "report/report.h"

namespace srs::report {

// The report as PDF bytes; a program without a PDF writer passes none.
using PdfWriter = std::function<std::string(const Report&)>;

// The report in the format that the file's name asks for. False, with the
// reason in why, where that is PDF and there is no writer.
bool Render(const Report& r, FileFormat format, const PdfWriter& pdf, std::string& bytes,
            std::string& why);

// Writes the report to path, replacing an older file only when the new one
// is complete. "" on success, otherwise why not, for the user.
std::string WriteReport(const Report& r, const std::string& path, const PdfWriter& pdf);

} // namespace srs::report
