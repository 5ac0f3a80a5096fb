// SPDX-License-Identifier: GPL-3.0-or-later
// The report to keep, laid out on pages: a PDF file, or a printer's pages.
// Needs Qt's GUI module only; without a display, the caller makes its
// QGuiApplication with the offscreen platform.
#pragma once

#include <QIODevice>
#include <QPagedPaintDevice>
#include <QTextDocument>

#include "report/report.h"

namespace srs::report {

// The report as a document: title, the read's particulars, the report lines,
// the count, and the bytes of an undecoded read.
void Fill(QTextDocument& doc, const Report& r);

// Lays the report out on the device's pages, a printer's say.
void Paint(const Report& r, QPagedPaintDevice& device);

// Writes the report as PDF to a device that is open for writing. A device
// that fails to take the bytes says so itself (a QSaveFile on commit()).
void WritePdf(const Report& r, QIODevice& out);

// The PDF's bytes. Without a GUI application, one is made on the platform
// that QT_QPA_PLATFORM names: a program without a display sets it to
// "offscreen" at its start.
std::string PdfBytes(const Report& r);

} // namespace srs::report
