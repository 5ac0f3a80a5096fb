// SPDX-License-Identifier: GPL-3.0-or-later
// The update's progress as a dock reads it: the LauncherEntry signal on the
// session bus, here a private one that dbus-run-session starts for the test.
#include <QtTest>

#include <QDBusConnection>
#include <QDBusMessage>

#include <vector>

#include "qt/fixture.h"
#include "support/rom_file.h"
#include "support/sim_process.h"

class Listener : public QObject {
    Q_OBJECT

public:
    struct Seen {
        QString app;
        double progress;
        bool visible, urgent;
    };
    std::vector<Seen> seen;

public slots:
    void update(const QString& app, const QVariantMap& properties) {
        seen.push_back({app, properties.value(QStringLiteral("progress")).toDouble(),
                        properties.value(QStringLiteral("progress-visible")).toBool(),
                        properties.value(QStringLiteral("urgent")).toBool()});
    }
};

class LauncherTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus: run under dbus-run-session");
        srs::test::CreateWindows();
        Form1->setMessageSink([](const srs::Message&) {});
    }
    void cleanupTestCase() { srs::test::DestroyWindows(); }

    // An update that succeeds and one that loses the cable in its second
    // block: the dock shows the progress, then nothing, or asks for attention.
    void update_data() {
        QTest::addColumn<QStringList>("scenario");
        QTest::addColumn<bool>("fails");
        QTest::newRow("succeeds") << QStringList{} << false;
        QTest::newRow("fails") << QStringList{"inject block 2 data 5 unplug", "replug -1"} << true;
    }
    void update() {
        QFETCH(QStringList, scenario);
        QFETCH(bool, fails);
        std::vector<std::string> lines;
        for (const auto& l : scenario)
            lines.push_back(l.toStdString());
        srs::test::SimProcess sim(srs::test::SimProcess::ScenarioArgs(lines));
        Listener listener;
        QVERIFY(QDBusConnection::sessionBus().connect(
            QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
            QStringLiteral("Update"), &listener, SLOT(update(QString, QVariantMap))));
        Form1->controller().State().Port = sim.port();
        Form1->controller().State().Rom.RomFileName =
            srs::test::WriteBytes(sim.dir() + "/cable.bin", srs::test::RomOf(2));
        Form1->romfile->setText(QStringLiteral("cable.bin"));
        QTest::mouseClick(Form1->mflash, Qt::LeftButton);
        // The last word is the plain entry again: no progress, no attention asked.
        QTRY_VERIFY(!listener.seen.empty() && !listener.seen.back().visible &&
                    !listener.seen.back().urgent);

        QCOMPARE(listener.seen.front().app, QStringLiteral("application://srsdiag.desktop"));
        QVERIFY(listener.seen.front().visible);
        QCOMPARE(listener.seen.front().progress, 0.0);
        bool half = false, urgent = false;
        for (const auto& s : listener.seen) {
            half = half || (s.visible && s.progress == 0.5);
            urgent = urgent || s.urgent;
        }
        QVERIFY(half);
        QCOMPARE(urgent, fails);
        QDBusConnection::sessionBus().disconnect(
            QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
            QStringLiteral("Update"), &listener, SLOT(update(QString, QVariantMap)));
        Form1->romfile->clear();
    }
};

QTEST_MAIN(LauncherTest)
#include "tst_launcher.moc"
