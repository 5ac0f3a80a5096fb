// SPDX-License-Identifier: GPL-3.0-or-later
// The report to keep and the log for support, as the window offers them: the
// report area's context menu, its shortcuts, the files written, and the
// messages when a file cannot be written.
#include <QtTest>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "qt/fixture.h"
#include "rs232/rs232.h"
#include "settings/port_in_use.h"
#include "support/sim_process.h"

namespace {

// A file that cannot be opened gives a null string, so a missing file fails the callers'
// startsWith and contains checks like an empty one.
QString FileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The final "-" sends the text to standard output, and -layout keeps the columns as they stand on
// the page. If the tool does not start, takes over a minute or returns an error, the placeholder
// comes back; it holds none of the wanted phrases, so the caller's check fails and prints it.
QString PdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("(no text)");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Runs fn on the next modal dialog of type D once it is up.
template <class D> void WhenModal(std::function<void(D*)> fn) {
    // The timers fire in the event loop, so a test calls this before the key press that opens the
    // dialog. What fn records can be read once that press returns, since the dialog has then been
    // closed. Polling repeats every 20 ms and stops after 20 seconds.
    auto deadline = std::make_shared<QElapsedTimer>();
    deadline->start();
    // The function holds a shared pointer to itself, which keeps it alive between shots although
    // WhenModal has long returned. singleShot gets a copy, so clearing *poll inside a run does not
    // destroy the closure that is running.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [fn, deadline, poll] {
        // A modal widget of another type gives null here, and the polling goes on until one of
        // type D is active.
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
            fn(d);
            *poll = nullptr; // ends the cycle
            return;
        }
        if (deadline->elapsed() < 20000) QTimer::singleShot(20, *poll);
    };
    QTimer::singleShot(0, *poll);
}

// An action's text without its accelerator mark and shortcut tail.
QString Texts(const QAction* a) {
    return a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
}

// The action texts of a menu.
QStringList Texts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) texts << Texts(a);
    return texts;
}

// Goes straight to the controller, past the file dialog. encodeName gives the path in the bytes
// the file system uses, as the controller takes a std::string.
bool SaveReport(const QString& path) {
    return Form1->controller().SaveReport(QFile::encodeName(path).toStdString());
}

bool SaveLog(const QString& path) {
    return Form1->controller().SaveSupportLog(QFile::encodeName(path).toStdString());
}

} // namespace

class ReportTest : public QObject {
    Q_OBJECT

    std::vector<srs::Message> messages;
    // A member and not a local, because the controller's state keeps naming its port after the
    // read, and later tests reuse the report without a new simulator.
    std::unique_ptr<srs::test::SimProcess> sim;

    // A fault read of a 1998 Astra-F, identity first, as a user clicks it.
    void ReadAstra(const std::vector<std::string>& simArgs) {
        sim = std::make_unique<srs::test::SimProcess>(simArgs);
        Form1->controller().State().Port = sim->port();
        // Clears an identity left by an earlier test, so that the one shown afterwards comes from
        // this click.
        Form1->SetUnitId("");
        QTest::mouseClick(Form1->mgetid, Qt::LeftButton);
        // The order matters: the model list is empty until a year is chosen, so metaiChange has to
        // run before the model is looked up. findText gives -1 for a missing entry, which would
        // leave nothing selected.
        Form1->metai->setCurrentIndex(Form1->metai->findText(QStringLiteral("1998")));
        Form1->metaiChange();
        Form1->model->setCurrentIndex(Form1->model->findText(QStringLiteral("Astra-F")));
        QTest::mouseClick(Form1->mfaults, Qt::LeftButton);
    }
    // Reads only when no result stands, so a test works alone as well as after one that left a
    // report or dropped it. Both this read and the demo car's give a 1998 Astra-F, which the
    // callers rely on for the file name and the vehicle line.
    void EnsureReport() {
        if (!Form1->controller().CurrentReport())
            ReadAstra({"--id", "DEMO 1.0", "-e", "data 1 0C 00 00 15 2C 59 38 00"});
        // A failure here marks the test as failed but returns from this helper only, not from the
        // test that called it.
        QVERIFY(Form1->controller().CurrentReport());
        // Messages from the read are dropped, so a test that counts them sees its own alone.
        messages.clear();
    }

private slots:
    void initTestCase() { srs::test::CreateWindows(); }
    // The windows go before the simulator, so the port the controller was last given still exists
    // while they are torn down.
    void cleanupTestCase() {
        srs::test::DestroyWindows();
        sim.reset();
    }
    void init() {
        messages.clear();
        // The sink stores the message and returns at once, so no test has to click a message away.
        Form1->setMessageSink([this](const srs::Message& m) { messages.push_back(m); });
    }

    void demoCarReport();
    void undecodedCountHint_data();
    void undecodedCountHint();
    void contextMenu();
    void savedThroughTheDialog_data();
    void savedThroughTheDialog();
    void saveFails_data();
    void saveFails();
    void print();
    void supportLog();
};

// The demo car's 1998 Astra-F, read and saved as PDF and as text: both carry
// the header, the five entries the window shows, and the count.
void ReportTest::demoCarReport() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    ReadAstra({"--scenario", SRSDIAG_DEMO_SCENARIO});
    QVERIFY(messages.empty());
    QCOMPARE(Form1->errcnt->text(), QStringLiteral("5 errors"));
    const auto report = Form1->controller().CurrentReport();
    QVERIFY(report);

    // These phrases have single spaces because the file's text is simplified before the search.
    // Port and date come from the running simulator and the report itself, as both differ from run
    // to run.
    QStringList wanted{QStringLiteral("srsdiag " SRSDIAG_VERSION),
                       QStringLiteral("Date: ") + QString::fromStdString(report->dateTime),
                       QStringLiteral("Vehicle: 1998 Astra-F (SRS module type 1)"),
                       QStringLiteral("Port: ") + QString::fromStdString(sim->link()),
                       QStringLiteral("Unit ID code: DEMO 1.0"),
                       QStringLiteral("Count: 5 errors")};
    int entries = 0;
    // The window's own lines become further wanted phrases, so the files are held against what the
    // user saw. Empty lines are left out, as every text contains an empty string and they would
    // spoil the count.
    for (const QString& line : Form1->langas->toPlainText().split(QLatin1Char('\n'))) {
        if (line.isEmpty()) continue;
        wanted << line.simplified();
        ++entries;
    }
    QCOMPARE(entries, 5);

    QTemporaryDir dir;
    // The suffix decides the format whatever its case, and a name without a suffix is written as
    // text.
    for (const QString& name : {QStringLiteral("astra.pdf"), QStringLiteral("astra.PDF"),
                                QStringLiteral("astra.txt"), QStringLiteral("astra")}) {
        const QString path = dir.filePath(name);
        QVERIFY(SaveReport(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const bool pdf = name.endsWith(QLatin1String("pdf"), Qt::CaseInsensitive);
        // Checked both ways: the PDF names must start with the PDF mark and the other two must
        // not.
        QCOMPARE(f.read(5) == "%PDF-", pdf);
        // Joining all white space into single spaces lets an entry match even where the PDF breaks
        // it over two lines or pads it into columns.
        const QString text = (pdf ? PdfText(path) : FileText(path)).simplified();
        for (const auto& w : wanted)
            QVERIFY2(text.contains(w),
                     qPrintable(name + QStringLiteral(": no ") + w + "\n" + text));
    }
    QVERIFY(messages.empty());
}

// The count "Not decoded" has a hint that tells where the bytes that were
// read are kept; a decoded read's count has none.
void ReportTest::undecodedCountHint_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("hint");
    QTest::newRow("type 3") << "Movano"
                            << "Not decoded"
                            << "This module type is not decoded; Save report... keeps the fault "
                               "bytes that were read.";
    QTest::newRow("type 1") << "Astra-F"
                            << "5 errors"
                            << "";
}

void ReportTest::undecodedCountHint() {
    QFETCH(QString, model);
    QFETCH(QString, count);
    QFETCH(QString, hint);
    Form1->controller().State().Port = srs::DemoCable();
    Form1->metai->setCurrentIndex(Form1->metai->findText(QStringLiteral("1998")));
    Form1->metaiChange();
    Form1->model->setCurrentIndex(Form1->model->findText(model));
    QTest::mouseClick(Form1->mfaults, Qt::LeftButton);
    QVERIFY(messages.empty());
    QCOMPARE(Form1->errcnt->text(), count);
    QCOMPARE(Form1->errcnt->toolTip(), hint);
}

// "Copy" stays; saving and printing are offered while a result stands.
void ReportTest::contextMenu() {
    auto openMenu = [] {
        QWidget* viewport = Form1->langas->viewport();
        const QPoint at(20, 20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    EnsureReport();
    QMenu* menu = openMenu();
    QVERIFY(menu != nullptr);
    const QStringList texts = Texts(menu);
    QVERIFY2(texts.contains(QStringLiteral("Copy")), qPrintable(texts.join(',')));
    QCOMPARE(texts.mid(texts.size() - 3),
             QStringList({"Save report...", "Print...", "Save support log..."}));
    // The controller's entries, each drawn with its state, a separator before
    // each group.
    const QTextCursor cursor = Form1->langas->textCursor();
    const auto entries = Form1->controller().ReportMenu({cursor.hasSelection(), true, true});
    QStringList drawn, given;
    for (const QAction* a : menu->actions())
        drawn << (a->isSeparator() ? QStringLiteral("|")
                                   : Texts(a) + (a->isEnabled() ? "=on" : "=off"));
    for (const auto& e : entries) {
        if (e.groupStart) given << QStringLiteral("|");
        given << QString::fromStdString(e.label) + (e.enabled ? "=on" : "=off");
    }
    QCOMPARE(drawn, given);
    menu->close();
    QCOMPARE(Form1->SaveReportAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(Form1->PrintAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    QVERIFY(Form1->SaveReportAction->isEnabled());
    QVERIFY(Form1->PrintAction->isEnabled());

    // A read from a silent cable leaves nothing to save or print; the log stays.
    srs::test::SimProcess silent({"-e", "stream silent"});
    Form1->controller().State().Port = silent.port();
    QTest::mouseClick(Form1->mfaults, Qt::LeftButton);
    QCOMPARE(messages.size(), std::size_t{1});
    QVERIFY(!Form1->controller().CurrentReport());
    QVERIFY(!SaveReport(QDir::temp().filePath(QStringLiteral("never.txt"))));
    QVERIFY(!QFile::exists(QDir::temp().filePath(QStringLiteral("never.txt"))));
    menu = openMenu();
    QVERIFY(menu != nullptr);
    int seen = 0;
    for (QAction* a : menu->actions()) {
        const QString text = a->text().section(QLatin1Char('\t'), 0, 0);
        if (text == QLatin1String("Save report...") || text == QLatin1String("Print..."))
            QVERIFY2(!a->isEnabled(), qPrintable(text));
        if (text == QLatin1String("Save support log...")) QVERIFY(a->isEnabled());
        seen += text == QLatin1String("Save report...") || text == QLatin1String("Print...") ||
                text == QLatin1String("Save support log...");
    }
    QCOMPARE(seen, 3);
    QVERIFY(!Form1->SaveReportAction->isEnabled());
    QVERIFY(!Form1->PrintAction->isEnabled());
    menu->close();
}

// Ctrl+S, then a name typed without a suffix while a filter is chosen: the
// file takes the filter's suffix and is written in its format.
void ReportTest::savedThroughTheDialog_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("file");
    // The beginning of the content shows the format really used; the suffix alone would not prove
    // it.
    QTest::addColumn<QString>("starts");
    QTest::newRow("text") << "Text files (*.txt)"
                          << "for the customer.txt"
                          << "srsdiag ";
    QTest::newRow("JSON") << "JSON files (*.json)"
                          << "for the customer.json"
                          << "{\n  \"program\": \"srsdiag\"";
}

void ReportTest::savedThroughTheDialog() {
    QFETCH(QString, filter);
    QFETCH(QString, file);
    QFETCH(QString, starts);
    EnsureReport();
    QTemporaryDir dir;
    QString suggested;
    QStringList filters;
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        suggested = d->selectedFiles().value(0);
        filters = d->nameFilters();
        d->setDirectory(dir.path());
        d->selectNameFilter(filter);
        emit d->filterSelected(filter);
        QCoreApplication::processEvents(); // the dialog puts the filter's suffix on its name
        // Typed over the name offered, as a user does.
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name != nullptr);
        name->setText(QStringLiteral("for the customer"));
        static_cast<QDialog*>(d)->accept(); // as the Save button does
    });
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    Form1->mfaults->setFocus();
    QTest::keyClick(Form1->mfaults, Qt::Key_S, Qt::ControlModifier);
    // The shortcut's action runs once the key's event is over.
    QTRY_VERIFY(!suggested.isEmpty() && !Form1->controller().Busy());

    QVERIFY2(QFileInfo(suggested).fileName().startsWith(QLatin1String("srsdiag-1998-Astra-F-")),
             qPrintable(suggested));
    QVERIFY(suggested.endsWith(QLatin1String(".pdf")));
    QCOMPARE(filters,
             QStringList({"PDF files (*.pdf)", "JSON files (*.json)", "Text files (*.txt)"}));
    QStringList given;
    for (const auto& type : Form1->controller().SaveFileTypes(srs::SavedFile::Report))
        given << QString::fromStdString(type.label);
    QCOMPARE(filters, given);
    const QString saved = dir.filePath(file);
    QVERIFY2(FileText(saved).startsWith(starts),
             qPrintable(QDir(dir.path()).entryList(QDir::Files).join(QLatin1Char(' ')) + " " +
                        FileText(saved)));
    QVERIFY(messages.empty());
}

void ReportTest::saveFails_data() {
    QTest::addColumn<QString>("what"); // "report" or "support log"
    // These words pick the branch in saveFails, so a new row has to use one of them or bring its
    // own branch.
    QTest::addColumn<QString>("fault");
    QTest::newRow("report, no such folder") << "report"
                                            << "no folder";
    QTest::newRow("report as PDF, disk full") << "report"
                                              << "full";
    QTest::newRow("report, no permission") << "report"
                                           << "read-only";
    QTest::newRow("support log, disk full") << "support log"
                                            << "full";
}

// A file that cannot be written is reported with the reason, and a file
// that was there before is left whole.
void ReportTest::saveFails() {
    QFETCH(QString, what);
    QFETCH(QString, fault);
    EnsureReport();
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("report.pdf"));
    const QByteArray before("the report of yesterday\n");
    // The block closes the old file before a limit or a permission changes, so its 24 bytes are on
    // disk by then.
    if (fault != QLatin1String("no folder")) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(before);
    } else {
        path = dir.filePath(QStringLiteral("missing/report.pdf"));
    }

    // The size limit holds for the whole process, so the former value is kept to be put back.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    if (fault == QLatin1String("full")) {
        // The file system takes no more than 200 bytes of any file.
        std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit goes down. The hard one stays, so an ordinary user may raise the
        // soft limit again afterwards. With the signal ignored, a write past the limit returns an
        // error instead of ending the test program.
        rlimit small = saved;
        small.rlim_cur = 200;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    } else if (fault == QLatin1String("read-only")) {
        if (geteuid() == 0) QSKIP("root writes anywhere");
        // The old file itself stays writable; what is refused is making or renaming a file in this
        // folder. The row thus expects a save that does not write over the old file in place.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    const bool ok = what == QLatin1String("report") ? SaveReport(path) : SaveLog(path);
    // Put back before the first check, because a failing check returns at once and would leave the
    // limit to the tests that follow. The folder needs its write permission again so that
    // QTemporaryDir can empty it.
    setrlimit(RLIMIT_FSIZE, &saved);
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QVERIFY(!ok);
    QCOMPARE(messages.size(), std::size_t{1});
    const QString text = QString::fromStdString(messages[0].text);
    const QString start = QStringLiteral("The %1 was not saved.\r%2: ").arg(what, path);
    // The reason after the path must have at least four characters, so a bare prefix does not
    // pass.
    QVERIFY2(text.startsWith(start) && text.size() > start.size() + 3, qPrintable(text));
    QCOMPARE(messages[0].title, std::string("Error"));
    QCOMPARE(messages[0].icon, srs::Icon::Error);
    if (fault != QLatin1String("no folder")) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), before);
    }
    // Hidden files are listed too, so a temporary file left behind by the failed save would show
    // up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             fault == QLatin1String("no folder") ? QStringList()
                                                 : QStringList{QStringLiteral("report.pdf")});
}

// Ctrl+P offers the system's print dialog, owned by the window. Printed to a
// file from there, the pages read as the saved report does.
void ReportTest::print() {
    EnsureReport();
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    bool shown = false, toFile = false;
    QWidget* owner = nullptr;
    WhenModal<QPrintDialog>([&](QPrintDialog* d) {
        shown = true;
        owner = d->parentWidget();
        // Only where no real printer is offered: a test must not print on paper.
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename"));
        toFile = printers != nullptr && printers->count() == 1 && file != nullptr;
        if (!toFile) {
            d->reject();
            return;
        }
        file->setText(printed);
        static_cast<QDialog*>(d)->accept();
    });
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    Form1->langas->setFocus();
    QTest::keyClick(Form1->langas, Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY(shown && !Form1->controller().Busy());
    QCOMPARE(owner, Form1);
    QVERIFY(messages.empty());
    if (!toFile) QSKIP("this machine offers real printers; the dialog was cancelled");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString text = PdfText(printed).simplified();
    QVERIFY2(text.contains(QLatin1String("Vehicle: 1998 Astra-F (SRS module type 1)")) &&
                 text.contains(QLatin1String("Count: 5 errors")),
             qPrintable(text));
}

// The log holds what was sent and received, in order, with times, and what
// the user was told; saving it does not need the port.
void ReportTest::supportLog() {
    sim = std::make_unique<srs::test::SimProcess>(
        std::vector<std::string>{"--id", "LOG 1", "-e", "ack 15"});
    Form1->controller().State().Port = sim->port();
    QTest::mouseClick(Form1->mgetid, Qt::LeftButton);
    Form1->metai->setCurrentIndex(Form1->metai->findText(QStringLiteral("1998")));
    Form1->metaiChange();
    Form1->model->setCurrentIndex(Form1->model->findText(QStringLiteral("Tigra")));
    QTest::mouseClick(Form1->mfaults, Qt::LeftButton);
    QCOMPARE(messages.size(), std::size_t{1});

    // Someone else holds the port while the log is saved.
    rs232::OpenResult held = rs232::OpenComDevice(sim->link());
    QVERIFY(held);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("support.txt"));
    QVERIFY(SaveLog(path));
    rs232::CloseComPort(held.port);
    QCOMPARE(messages.size(), std::size_t{1});

    const QString text = FileText(path);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("srsdiag " SRSDIAG_VERSION " support log, format 2"));
    QVERIFY(lines.value(1).startsWith(QLatin1String("System:   ")) && lines.value(1).size() > 12);
    QCOMPARE(lines.value(2), QStringLiteral("Toolkit:  Qt ") + QLatin1String(qVersion()));
    QCOMPARE(lines.value(3), QStringLiteral("Port:     %1, 9600 baud 8N1, no flow control")
                                 .arg(QString::fromStdString(sim->link())));

    // This test's two runs come last, each line with its time.
    const qsizetype id = text.lastIndexOf(QLatin1String("  Read unit ID code  [port "));
    QVERIFY(id > 0);
    const QString runs = text.mid(text.lastIndexOf(QLatin1Char('\n'), id) + 1);
    const QRegularExpression shape(QStringLiteral(
        R"(^=== \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  Read unit ID code  \[port [^\]]+\]\n)"
        R"((\d\d:\d\d:\d\d\.\d{3} +\d+  [<>#] [^\n]+\n)+)"
        R"(=== \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  Read fault codes: 1998 Tigra  \[port [^\]]+\]\n)"
        R"((\d\d:\d\d:\d\d\.\d{3} +\d+  [<>#] [^\n]+\n)+)"
        R"(\d\d:\d\d:\d\d\.\d{3} +\d+  ! No communication !\n)"
        R"(\d\d:\d\d:\d\d\.\d{3} +\d+  # port closed\n$)"));
    QVERIFY2(shape.match(runs).hasMatch(), qPrintable(runs));
    QVERIFY(runs.contains(QLatin1String("> 2F 5A 47 D1 E4 7E 4F 4F 0A 4F B5\n"))); // the opening

    // The command line, played the same cable's side, does what the window did.
    const auto replayed = srs::test::ReplayLastActions(
        text.toStdString(), 2, dir.filePath(QStringLiteral("replayed.txt")).toStdString());
    QVERIFY2(replayed.exitCode == 0, (replayed.err + replayed.out).c_str());
}

// The class is declared in this source file, so the moc output has to be included after it, or its
// meta-object is missing at link time.
QTEST_MAIN(ReportTest)
#include "tst_report.moc"
