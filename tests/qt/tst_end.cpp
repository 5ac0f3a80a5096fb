// SPDX-License-Identifier: GPL-3.0-or-later
// The window told to end by a signal (SIGTERM, SIGHUP) as the program is:
// the signals sent to this process, the window's main loop running. An
// update stops at a frame's boundary and ends the program once its box has
// been confirmed; a dialog that asks is cancelled first. The caption beside
// an update's box no longer says it is updating.
#include <QtTest>

#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <csignal>
#include <memory>
#include <string>

#include "qt/fixture.h"
#include "qt/stop_signals.h"
#include "support/rom_file.h"
#include "support/sim_process.h"

namespace {

// How the main loop ended: the program ended it, or the test did.
constexpr int Ended = 0;
constexpr int StayedOpen = 1;
constexpr int TimedOut = 2;

} // namespace

class EndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        srs::test::CreateWindows();
        srs::qt::EndOnSignals(*Form1);
    }
    void cleanupTestCase() { srs::test::DestroyWindows(); }

    void toldToEnd_data();
    void toldToEnd();
};

void EndTest::toldToEnd_data() {
    QTest::addColumn<int>("signal"); // 0: none
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("box"); // the box that comes up and is confirmed; "" for none
    QTest::addColumn<int>("loop");    // how the main loop ended

    QTest::newRow("SIGTERM mid-update") << SIGTERM << "update"
                                        << "Update interrupted !" << Ended;
    QTest::newRow("SIGHUP mid-update") << SIGHUP << "update"
                                       << "Update interrupted !" << Ended;
    QTest::newRow("no signal, update to its end")
        << 0 << "update"
        << "Update completed successfully !" << StayedOpen;
    QTest::newRow("SIGTERM in the Open dialog") << SIGTERM << "open dialog"
                                                << "" << Ended;
    QTest::newRow("SIGHUP in the Open dialog") << SIGHUP << "open dialog"
                                               << "" << Ended;
    QTest::newRow("SIGTERM in the save dialog") << SIGTERM << "save dialog"
                                                << "" << Ended;
    QTest::newRow("SIGTERM while idle") << SIGTERM << "idle"
                                        << "" << Ended;
}

void EndTest::toldToEnd() {
    QFETCH(int, signal);
    QFETCH(QString, when);
    QFETCH(QString, box);
    QFETCH(int, loop);

    Form1->setMessageSink({}); // real boxes, confirmed below
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    const QString caption = QString::fromStdString(Form1->controller().Caption());

    // An update of 20 blocks, long enough to be stopped in its first ones;
    // one of 2 to its end.
    std::unique_ptr<srs::test::SimProcess> sim;
    if (when == QLatin1String("update")) {
        sim = std::make_unique<srs::test::SimProcess>();
        Form1->controller().State().Port = sim->port();
        Form1->controller().State().Rom.RomFileName = srs::test::WriteBytes(
            sim->dir() + "/cable.bin", srs::test::RomOf(signal != 0 ? 20 : 2));
        Form1->romfile->setText(QStringLiteral("cable.bin"));
    }
    const QString fileBox = Form1->romfile->text();

    bool sent = false;
    QString shown, besideBox;
    bool openBesideBox = false;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* b = qobject_cast<QMessageBox*>(modal); b != nullptr && b->isVisible()) {
            shown = b->text();
            besideBox = Form1->windowTitle();
            openBesideBox = Form1->isVisible();
            b->button(QMessageBox::Ok)->click();
            return;
        }
        if (!sent && signal != 0) {
            const bool now =
                when == QLatin1String("update")
                    ? Form1->flashprogress->value() >= 1 // a block went out
                : when == QLatin1String("idle")
                    ? true
                    : qobject_cast<QFileDialog*>(modal) != nullptr && modal->isVisible();
            if (now) {
                sent = true;
                std::raise(signal);
            }
        }
        // Nothing more to come: the test ends the loop itself.
        if (signal == 0 && !shown.isEmpty() && !Form1->controller().Busy())
            QCoreApplication::exit(StayedOpen);
    });
    watch.start();
    QTimer::singleShot(0, [&] {
        if (when == QLatin1String("update")) QTest::mouseClick(Form1->mflash, Qt::LeftButton);
        if (when == QLatin1String("open dialog")) QTest::mouseClick(Form1->mopen, Qt::LeftButton);
        if (when == QLatin1String("save dialog")) Form1->SaveLogAction->trigger();
    });
    QTimer bound; // far beyond what a loaded machine needs
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(TimedOut); });
    bound.start(120000);
    const int ended = QApplication::exec();
    watch.stop();

    QCOMPARE(ended, loop);
    QCOMPARE(shown, box);
    if (!box.isEmpty()) {
        QVERIFY2(openBesideBox, "the window ended before its box was confirmed");
        QCOMPARE(besideBox, caption);
    }
    QCOMPARE(Form1->windowTitle(), caption);
    QCOMPARE(Form1->isVisible(), loop == StayedOpen);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(!Form1->controller().Busy());
    QCOMPARE(Form1->romfile->text(), fileBox);
    Form1->romfile->clear();
    Form1->controller().State().Port = srs::CablePort{"/nonexistent", {}};
}

QTEST_MAIN(EndTest)
#include "tst_end.moc"
