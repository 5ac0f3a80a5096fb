// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_file.h"

#include "base/i18n.h"
#include "base/save_file.h"

namespace srs::report {

bool Render(const Report& r, FileFormat format, const PdfWriter& pdf, std::string& bytes,
            std::string& why) {
    switch (format) {
    case FileFormat::Pdf:
        if (!pdf) {
            // TRANSLATORS: Why a report was not saved.
            why = tr("this build cannot write PDF: name the report .txt or .json");
            return false;
        }
        bytes = pdf(r);
        return true;
    case FileFormat::Json:
        bytes = Json(r);
        return true;
    case FileFormat::Text:
        break;
    }
    bytes = Text(r);
    return true;
}

std::string WriteReport(const Report& r, const std::string& path, const PdfWriter& pdf) {
    std::string bytes, why;
    if (!Render(r, FormatOf(path), pdf, bytes, why)) return why;
    why = WriteAtomically(path, bytes);
    // The user's own name for the file, with the system's reason.
    return why.empty() ? why : CannotWriteText(path, why);
}

} // namespace srs::report
