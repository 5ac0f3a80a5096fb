// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/report_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#ifdef SRSDIAG_CLI_PDF
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>

#include "ui/report_pdf.h"
#endif

namespace srs::cli {

namespace {

std::string Suffix(const std::string& path) {
    std::string s = std::filesystem::path(path).extension().string();
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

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

// Writes beside the target and renames over it: a reader sees the old file
// or the new one, never half of one.
std::string WriteAtomically(const std::string& path, const std::string& bytes) {
    namespace fs = std::filesystem;
    std::random_device random;
    const fs::path target(path);
    const fs::path temp = target.parent_path() / (target.filename().string() + ".tmp-" +
                                                  std::to_string(random() % 1000000));
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) return std::string("cannot write ") + temp.string() + ": " + std::strerror(errno);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        f.close(); // a disk that fills up shows here at the latest
        if (!f) {
            const std::string why = std::strerror(errno);
            std::error_code ignored;
            fs::remove(temp, ignored);
            return "cannot write " + temp.string() + ": " + why;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return "cannot replace " + path + ": " + ec.message();
    }
    return {};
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
    const std::string suffix = Suffix(path);
    if (suffix == ".pdf") {
#ifdef SRSDIAG_CLI_PDF
        return WriteAtomically(path, PdfBytes(r));
#else
        return "this build cannot write PDF: name the report .txt or .json";
#endif
    }
    return WriteAtomically(path, suffix == ".json" ? report::Json(r) : report::Text(r));
}

} // namespace srs::cli
