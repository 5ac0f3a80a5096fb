// SPDX-License-Identifier: GPL-3.0-or-later
// The wait window under a real window manager on a real X display: where
// its frame lands, its title and its title-bar buttons, as the X server and
// the window manager see them. Run through run-under-wm.sh.
#include <QtTest>

#include <QProcess>
#include <QRegularExpression>

#include "qt/fixture.h"

namespace {

QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString Prop(QWidget* w, const char* name) {
    return Run(QStringLiteral("xprop"),
               {QStringLiteral("-id"), QString::number(w->winId()), QString::fromLatin1(name)});
}

// A text property's value without its quotes; null when the window has none.
QString Text(QWidget* w, const char* name) {
    const QString line = Prop(w, name).trimmed();
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || line.contains(QLatin1String("not found"))) return {};
    QString v = line.mid(eq + 1).trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    return v.isNull() ? QStringLiteral("") : v;
}

// left, right, top, bottom of the frame the window manager put around w;
// empty until it has.
QList<int> Extents(QWidget* w) {
    const QRegularExpression re(QStringLiteral(R"(= (\d+), (\d+), (\d+), (\d+))"));
    const auto m = re.match(Prop(w, "_NET_FRAME_EXTENTS"));
    if (!m.hasMatch()) return {};
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
            m.captured(4).toInt()};
}

// The top-left corner of w's outer frame on the screen, as the X server has it.
QPoint FrameTopLeft(QWidget* w) {
    const QString info =
        Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w->winId())});
    const auto x =
        QRegularExpression(QStringLiteral(R"(Absolute upper-left X:\s+(-?\d+))")).match(info);
    const auto y =
        QRegularExpression(QStringLiteral(R"(Absolute upper-left Y:\s+(-?\d+))")).match(info);
    const QList<int> e = Extents(w);
    if (!x.hasMatch() || !y.hasMatch() || e.size() != 4) return {-9999, -9999};
    return {x.captured(1).toInt() - e[0], y.captured(1).toInt() - e[2]};
}

bool Managed(QWidget* w) {
    return w->isVisible() && Extents(w).size() == 4 &&
           Prop(w, "_NET_WM_STATE").indexOf(QLatin1String("_NET_WM_STATE_HIDDEN")) < 0;
}

} // namespace

class WmTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { srs::test::DestroyWindows(); }
    void cleanup() {
        Form1->HideWait();
        QTRY_VERIFY(!Form2->isVisible());
    }
    void waitWindowFollowsTheMainWindow_data();
    void waitWindowFollowsTheMainWindow();
    void waitWindowTitleAndButtons();
};

void WmTest::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X display");
    // The window manager announces itself on the root window once it runs.
    QTRY_VERIFY_WITH_TIMEOUT(
        Run(QStringLiteral("xprop"),
            {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains(QLatin1String("window id")),
        20000);
    srs::test::CreateWindows();
    QTRY_VERIFY_WITH_TIMEOUT(Managed(Form1), 20000);
}

void WmTest::waitWindowFollowsTheMainWindow_data() {
    QTest::addColumn<QPoint>("main"); // where the main window's frame is moved first
    QTest::newRow("first show, main window where it starts") << QPoint(199, 102);
    QTest::newRow("again, same place") << QPoint(199, 102);
    QTest::newRow("main window moved") << QPoint(420, 260);
    // The screen is 1024 high: the wait window's bottom is off it.
    QTest::newRow("main window low: the wait window crosses the edge") << QPoint(600, 750);
}

void WmTest::waitWindowFollowsTheMainWindow() {
    QFETCH(QPoint, main);
    if (Form1->frameGeometry().topLeft() != main) {
        Form1->move(main);
        QTRY_COMPARE_WITH_TIMEOUT(FrameTopLeft(Form1), main, 10000);
    }
    QCOMPARE(FrameTopLeft(Form1), main);

    Form1->ShowWait();
    QTRY_VERIFY_WITH_TIMEOUT(Managed(Form2), 10000);
    // Let the window manager settle: a late move would show here.
    QTest::qWait(300);
    QCOMPARE(FrameTopLeft(Form2), main + QPoint(150, 200));
    Form1->HideWait();
    QTRY_VERIFY(!Form2->isVisible());
}

void WmTest::waitWindowTitleAndButtons() {
    Form1->ShowWait();
    QTRY_VERIFY_WITH_TIMEOUT(Managed(Form2), 10000);

    // SRSDIAG_WM_SHOT=file.png keeps a picture of the screen for a look.
    if (const QString shot = qEnvironmentVariable("SRSDIAG_WM_SHOT"); !shot.isEmpty()) {
        QTest::qWait(300);
        Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
    }

    // An empty title, and none that the window manager made up.
    QCOMPARE(Text(Form2, "_NET_WM_NAME"), QStringLiteral(""));
    QCOMPARE(Text(Form2, "WM_NAME"), QStringLiteral(""));
    QVERIFY(Text(Form2, "_NET_WM_VISIBLE_NAME").isEmpty());

    // No buttons: under openbox, which keeps the close and minimise buttons
    // of any title bar, that means a border without a title bar.
    const QList<int> frame = Extents(Form2);
    QCOMPARE(frame.size(), 4);
    QVERIFY2(frame[2] == frame[0], "a title bar, and with it buttons");
    QVERIFY(frame[0] <= 4); // a border all round
    // What the window asks of any window manager: moving only, a border only.
    const QString motif = Prop(Form2, "_MOTIF_WM_HINTS");
    QVERIFY2(motif.contains(QLatin1String("= 0x3, 0x4, 0x2")), qPrintable(motif));

    // The main window keeps its own title (ctest names /nonexistent as COM1).
    QCOMPARE(Text(Form1, "_NET_WM_NAME"), QStringLiteral("Opel - nonexistent"));

    Form1->HideWait();
}

QTEST_MAIN(WmTest)
#include "tst_wm.moc"
