// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_file.h"

#include "base/i18n.h"
#include "base/save_file.h"

namespace srs::report {

std::string WithLineEnds(std::string_view text, std::string_view end) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            out += end;
        } else if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += end;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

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
    bytes = WithLineEnds(Text(r), TextFileLineEnd);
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
