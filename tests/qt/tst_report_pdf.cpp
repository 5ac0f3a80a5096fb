// SPDX-License-Identifier: GPL-3.0-or-later
// The report as PDF, read back through its text as a reader's tools see it.
// Runs on the GUI module alone, as a program without a window would.
#include <QtTest>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "controller/state.h"
#include "report/report_pdf.h"

namespace {

// The demo car's fault bytes, read as the given 1998 model.
srs::report::Report Sample(const std::string& model = "Astra-F", bool withId = true) {
    // The state serves only to hold a fault buffer and a port in the types that Build takes.
    // Positions after the eight bytes keep their initial value, which the undecoded row expects to
    // be zero.
    srs::MainState s;
    const std::uint8_t bytes[] = {0x0C, 0x00, 0x00, 0x15, 0x2C, 0x59, 0x38, 0x00};
    std::copy(std::begin(bytes), std::end(bytes), s.FaultData.begin());
    // No cable is needed: the name just has to appear in the report's port line.
    s.Port = srs::CablePort{"/dev/ttyUSB0", {}};
    // The time is the present one, so a test takes the expected date from the report and not from
    // a fixed text. Without an identity the optional is empty, and the "Unit ID" line must then be
    // absent.
    return srs::report::Build(s.FaultData, s.Port,
                              {1998, model, std::chrono::system_clock::now(),
                               withId ? std::optional<std::string>("DEMO 1.0") : std::nullopt});
}

// The PDF's text as pdftotext gives it, lines joined by single spaces.
QString PdfText(const QString& path) {
    // A tool that fails or hangs yields the placeholder, which lacks the wanted phrases and shows
    // up in the failure text.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("(pdftotext failed)");
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

// Each test builds a report in memory, writes it to a temporary file and lets an outside program
// read that file, so the PDF is judged by its result and not by the calls that drew it.
class ReportPdfTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A skip in initTestCase skips every test of the class, the picture test included.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }
    void textOfTheReport_data();
    void textOfTheReport();
    void onePageAsPicture();
};

void ReportPdfTest::textOfTheReport_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("withId");
    QTest::addColumn<QStringList>("wanted");
    // Phrases that must be absent, which shows that the two forms of the report do not mix.
    QTest::addColumn<QStringList>("unwanted");

    // The bytes 15, 2C, 59 and 38 are hex for the codes 21, 44, 89 and 56. Code 89 stands for two
    // entries, so four code bytes make a count of five.
    QTest::newRow("type 1, identity read")
        << "Astra-F" << true
        << QStringList{"SRS fault report",
                       "srsdiag " SRSDIAG_VERSION,
                       "Vehicle: 1998 Astra-F (SRS module type 1)",
                       "Port: /dev/ttyUSB0",
                       "Unit ID code: DEMO 1.0",
                       "21 - Driver airbag - short circuit to earth",
                       "44 - Warning lamp - open circuit/short circuit to earth",
                       "89 - Front side airbag, passenger side - low resistance",
                       "89 - Front side crash sensor, passenger side",
                       "56 - SRS control module - replacement code",
                       "Count: 5 errors"}
        << QStringList{"Fault data"};
    // The raw bytes come 16 to a row, each row headed by its first position: 1, 17, 33 and 49,
    // which makes 64. The first and last rows are checked. " - " joins code and text in a decoded
    // entry, so it must not occur here.
    QTest::newRow("undecoded, no identity")
        << "Monterey" << false
        << QStringList{"Vehicle: 1998 Monterey (SRS module type 2)", "Count: Not decoded",
                       "Fault data, positions 1 to 64, not decoded for module type 2:",
                       "1 0C 00 00 15 2C 59 38 00 00 00 00 00 00 00 00 00",
                       "49 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}
        << QStringList{"Unit ID", " - "};
}

void ReportPdfTest::textOfTheReport() {
    QFETCH(QString, model);
    QFETCH(bool, withId);
    QFETCH(QStringList, wanted);
    QFETCH(QStringList, unwanted);

    // Kept in a variable because its date is compared with the text further down.
    const srs::report::Report r = Sample(model.toStdString(), withId);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    srs::report::WritePdf(r, out);
    // WritePdf leaves the device open. Closing it flushes the data, so both the check below and
    // pdftotext see the complete file.
    out.close();
    QVERIFY(out.open(QIODevice::ReadOnly));
    QVERIFY(out.read(5) == "%PDF-");
    out.close();

    const QString text = PdfText(path);
    QVERIFY2(text.contains(QString::fromStdString(r.dateTime)), qPrintable(text));
    for (const auto& w : wanted)
        QVERIFY2(text.contains(w), qPrintable(w + QStringLiteral("\nnot in\n") + text));
    for (const auto& u : unwanted)
        QVERIFY2(!text.contains(u), qPrintable(u + QStringLiteral("\nin\n") + text));
}

// The first page drawn as a picture carries ink where the text stands.
void ReportPdfTest::onePageAsPicture() {
    // A tool of its own, looked for separately from the pdftotext that initTestCase requires.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    srs::report::WritePdf(Sample(), out);
    out.close();

    QProcess p;
    // With -singlefile the output is named page.png, without a page number, so the name below is
    // known beforehand.
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
             QStringLiteral("-singlefile"), path, dir.filePath(QStringLiteral("page"))});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    QVERIFY(!page.isNull());
    // A4 at 50 dpi: about 413 x 585 pixels, portrait.
    QVERIFY(page.height() > page.width());
    // Counts the pixels darker than mid-grey in the upper half. That half has about 413 x 292, or
    // 120,000 pixels, so the 500 asked for are under half a percent: enough to tell text from an
    // empty page, whatever the font.
    int dark = 0;
    for (int y = 0; y < page.height() / 2; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) ++dark;
    QVERIFY2(dark > 500, qPrintable(QString::number(dark)));
}

// With the GUI module alone QTEST_MAIN creates a QGuiApplication; it makes a QApplication only
// where the widgets module is part of the build.
QTEST_MAIN(ReportPdfTest)
#include "tst_report_pdf.moc"
