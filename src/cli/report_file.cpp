// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/report_file.h"

#include <filesystem>

#include "app/save_file.h"

#ifdef SRSDIAG_CLI_PDF
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>

#include "ui/report_pdf.h"
#endif

namespace srs::cli {

namespace {

#ifdef SRSDIAG_CLI_PDF
std::string PdfBytes(const report::Report& r) {
    // Fonts and page layout need a GUI application; there may be no display.
    if (QGuiApplication::instance() == nullptr) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "srsdiag-cli";
        static char* argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
    }
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    report::WritePdf(r, out);
    return bytes.toStdString();
}
#endif

// The user's own name for the file, with the system's reason.
std::string WriteFile(const std::string& path, const std::string& bytes) {
    const std::string why = WriteAtomically(path, bytes);
    return why.empty() ? why : "cannot write " + path + ": " + why;
}

} // namespace

bool CanWritePdf() {
#ifdef SRSDIAG_CLI_PDF
    return true;
#else
    return false;
#endif
}

std::string WriteReport(const report::Report& r, const std::string& path) {
    const report::FileFormat format = report::FormatOf(path);
    if (format == report::FileFormat::Pdf) {
#ifdef SRSDIAG_CLI_PDF
        return WriteFile(path, PdfBytes(r));
#else
        return "this build cannot write PDF: name the report .txt or .json";
#endif
    }
    return WriteFile(path, format == report::FileFormat::Json ? report::Json(r) : report::Text(r));
}

} // namespace srs::cli
