// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_pdf.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextTable>
#include <QTextTableFormat>

#include "base/i18n.h"

namespace srs::report {

namespace {

constexpr qreal BodyPoints = 10;
constexpr qreal TitlePoints = 15;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QString Q(const char* s) {
    return QString::fromUtf8(s);
}

// The document's title: "SRS fault report, 1998 Astra-F".
QString Title(const Report& r) {
    // TRANSLATORS: The PDF report's document title and page header: the model year and the model
    // ("1998 Astra-F").
    return Q(Format(tr("SRS fault report, %d %s"), r.year, r.model.c_str()));
}

QTextCharFormat Chars(qreal points, bool bold = false) {
    QTextCharFormat f;
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

QTextBlockFormat Spaced(qreal before, qreal after) {
    QTextBlockFormat f;
    f.setTopMargin(before);
    f.setBottomMargin(after);
    return f;
}

// Appends paragraphs to a document, the first one into its empty first block.
class Writer {
public:
    explicit Writer(QTextDocument& doc) : c_(&doc) {}

    void Paragraph(const QString& text, const QTextCharFormat& chars,
                   const QTextBlockFormat& block = QTextBlockFormat()) {
        if (empty_)
            c_.setBlockFormat(block);
        else
            c_.insertBlock(block, chars);
        empty_ = false;
        c_.insertText(text, chars);
    }

    QTextCursor& cursor() { return c_; }

private:
    QTextCursor c_;
    bool empty_ = true;
};

} // namespace

void Fill(QTextDocument& doc, const Report& r) {
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setStyleHint(QFont::SansSerif);
    base.setPointSizeF(BodyPoints);
    doc.clear();
    doc.setDefaultFont(base);
    doc.setDocumentMargin(0);
    doc.setMetaInformation(QTextDocument::DocumentTitle, Title(r));

    Writer w(doc);
    // TRANSLATORS: The report's title.
    w.Paragraph(Q(tr("SRS fault report")), Chars(TitlePoints, true), Spaced(0, 2));
    w.Paragraph(QStringLiteral("%1 %2").arg(Q(r.program), Q(r.version)), Chars(BodyPoints),
                Spaced(0, 10));

    std::vector<std::pair<QString, QString>> fields{
        {Q(tr("Date")), Q(r.dateTime)},
        {Q(tr("Vehicle")), Q(VehicleText(r))},
        {Q(tr("Port")), Q(r.port)},
    };
    if (r.unitId) fields.emplace_back(Q(tr("Unit ID code")), Q(*r.unitId));
    QTextTableFormat table;
    table.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    table.setCellPadding(1);
    table.setCellSpacing(0);
    QTextCursor& c = w.cursor();
    QTextTable* t = c.insertTable(static_cast<int>(fields.size()), 2, table);
    for (int row = 0; row < static_cast<int>(fields.size()); ++row) {
        const auto& [name, value] = fields[static_cast<std::size_t>(row)];
        QTextCursor cell = t->cellAt(row, 0).firstCursorPosition();
        cell.insertText(name + QStringLiteral(":  "), Chars(BodyPoints, true));
        t->cellAt(row, 1).firstCursorPosition().insertText(value, Chars(BodyPoints));
    }
    c.movePosition(QTextCursor::End);

    // The entries, without the empty lines that only separate them on screen.
    bool first = true;
    for (const auto& line : r.lines) {
        if (line.empty()) continue;
        w.Paragraph(Q(line), Chars(BodyPoints), Spaced(first ? 14 : 6, 0));
        first = false;
    }
    w.Paragraph(Q(tr("Count")) + QStringLiteral(": ") + Q(r.count), Chars(BodyPoints + 1, true),
                Spaced(14, 0));

    if (r.undecoded) {
        w.Paragraph(Q(UndecodedHeading(r)), Chars(BodyPoints), Spaced(14, 4));
        QTextCharFormat mono = Chars(BodyPoints - 1);
        mono.setFontFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
                              QStringLiteral("DejaVu Sans Mono")});
        mono.setFontFixedPitch(true);
        for (const auto& row : ByteRows(*r.undecoded))
            w.Paragraph(Q(row), mono, Spaced(0, 0));
    }
}

void Paint(const Report& r, QPagedPaintDevice& device) {
    QTextDocument doc;
    Fill(doc, r);
    doc.print(&device);
}

void WritePdf(const Report& r, QIODevice& out) {
    QPdfWriter writer(&out);
    writer.setCreator(QStringLiteral("%1 %2").arg(Q(r.program), Q(r.version)));
    writer.setTitle(Title(r));
    // The document keeps margins of its own on the page.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    Paint(r, writer);
}

std::string PdfBytes(const Report& r) {
    // Fonts and page layout need a GUI application.
    if (QGuiApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "srsdiag";
        static char* argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
    }
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    WritePdf(r, out);
    return bytes.toStdString();
}

} // namespace srs::report
