// SPDX-License-Identifier: GPL-3.0-or-later
// faults --report FILE: the report to keep, written as text, JSON or PDF by
// the file's suffix. PDF needs Qt's GUI module, which the Linux build has;
// a build without it refuses a .pdf name.
#pragma once

#include <string>

#include "app/report.h"

namespace srs::cli {

// Whether this build can write a PDF report.
bool CanWritePdf();

// Writes the report to path, replacing an older file only when the new one
// is complete. "" on success, otherwise why not, for the user.
std::string WriteReport(const report::Report& r, const std::string& path);

} // namespace srs::cli
