// SPDX-License-Identifier: GPL-3.0-or-later
// Every entry of the window's context menus, chosen as a user does, with the
// mouse and with the keyboard, again and again, with the dialogs and boxes
// it opens answered or cancelled. A menu deletes itself once it has closed;
// what its entry opens must not run that delete while the menu's own key or
// mouse handler is still on the stack. Qt is not built with the sanitizers,
// so this test also runs under valgrind.
#include <QtTest>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "qt/fixture.h"

namespace {

// Far beyond what a loaded machine needs to bring up a menu or a dialog.
constexpr int Bound = 30000;

// The text of an entry without its access key's mark and its shortcut.
QString Plain(const QAction* a) {
    return a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
}

QStringList Texts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << Plain(a);
    return texts;
}

// An entry by what it stands for, in whatever language the menu is: the
// window's own entries by their names, a submenu by its name, a port or a
// language by its value; Qt's own entries by their English text.
QAction* Entry(const QMenu* menu, const QString& key) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (a->objectName() == key || a->data().toString() == key || Plain(a) == key ||
            (a->menu() != nullptr && a->menu()->objectName() == key))
            return a;
    }
    return nullptr;
}

// Answers every dialog and box that comes up, as a user would, until
// stopped: a save dialog with a file of the folder or cancelled, the print
// dialog cancelled, a message box confirmed. Keeps what it answered.
class Answerer : public QObject {
public:
    QString saveAs;   // a file name to save under; empty: cancel
    QString folder;   // where
    QStringList seen; // the window titles of what it answered, in order

    Answerer() {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &Answerer::Poll);
        timer_.start();
    }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            seen << files->windowTitle();
            if (saveAs.isEmpty()) {
                files->reject();
                return;
            }
            files->setDirectory(folder);
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name != nullptr) name->setText(saveAs);
            files->selectFile(QDir(folder).filePath(saveAs));
            static_cast<QDialog*>(files)->accept(); // as the Save button does
        } else if (auto* print = qobject_cast<QPrintDialog*>(modal)) {
            seen << print->windowTitle();
            print->reject(); // a test prints on no paper
        }
    }

    QTimer timer_;
};

enum class Input { Mouse, Keyboard };

} // namespace

Q_DECLARE_METATYPE(Input)

class MenusTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;

    // Opens a menu as a user does: a right click on the report area or on
    // the window's background, or the menu key where the focus is.
    QMenu* Open(const QString& which, Input input) {
        QWidget* at = which == QLatin1String("report") ? Form1->langas->viewport()
                                                       : static_cast<QWidget*>(Form1->GroupBox2);
        QWidget* focus =
            which == QLatin1String("report") ? Form1->langas : static_cast<QWidget*>(Form1->mgetid);
        Form1->activateWindow();
        if (!QTest::qWaitForWindowActive(Form1, Bound)) return nullptr;
        if (input == Input::Mouse) {
            // Inside, clear of the group box's controls and its frame's title.
            const QPoint p = at->mapTo(Form1, QPoint(at->width() - 6, at->height() - 6));
            QTest::mouseClick(Form1->windowHandle(), Qt::RightButton, {}, p);
        } else {
            focus->setFocus();
            if (!QTest::qWaitFor([focus] { return focus->hasFocus(); }, Bound)) return nullptr;
            // The menu key as the X11 platform hands it over: a context menu
            // event from the keyboard, which the window gives the focus.
            QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
            QCoreApplication::sendEvent(Form1->windowHandle(), &key);
        }
        QMenu* menu = nullptr;
        (void)QTest::qWaitFor(
            [&menu] {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu != nullptr && menu->isVisible();
            },
            Bound);
        return menu;
    }

    // Chooses an entry of an open menu; "languageMenu/de" goes through the
    // submenu. The keyboard walks down to it and presses Enter (Right into a
    // submenu); the mouse clicks it.
    bool Choose(QMenu* menu, const QStringList& path, Input input) {
        for (qsizetype i = 0; i < path.size(); ++i) {
            QAction* a = Entry(menu, path[i]);
            if (a == nullptr || !a->isEnabled()) {
                qWarning() << "no entry" << path[i] << "to choose in" << Texts(menu);
                return false;
            }
            const bool last = i + 1 == path.size();
            if (input == Input::Mouse) {
                const QPoint c = menu->actionGeometry(a).center();
                QTest::mouseMove(menu, c);
                QTest::mouseClick(menu, Qt::LeftButton, {}, c);
            } else {
                for (int guard = 0; menu->activeAction() != a && guard < 40; ++guard)
                    QTest::keyClick(menu, Qt::Key_Down);
                if (menu->activeAction() != a) return false;
                QTest::keyClick(menu, last ? Qt::Key_Return : Qt::Key_Right);
            }
            if (last) return true;
            QMenu* sub = a->menu();
            if (sub == nullptr || !QTest::qWaitFor([sub] { return sub->isVisible(); }, Bound))
                return false;
            menu = sub;
        }
        return false;
    }

    // Nothing left open or running, and every menu that closed deleted.
    static bool Idle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return QApplication::activePopupWidget() == nullptr &&
               QApplication::activeModalWidget() == nullptr && !Form1->controller().Busy();
    }

private slots:
    void initTestCase();
    void cleanupTestCase() { srs::test::DestroyWindows(); }

    void cleanup() {
        // What a failed row left open.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    void everyEntry_data();
    void everyEntry();
    void disabledWhileBusy_data();
    void disabledWhileBusy();
};

// A demo car's report stands, so that every entry is on offer.
void MenusTest::initTestCase() {
    QVERIFY(home.isValid());
    srs::ControllerOptions options = srs::test::WindowOptions();
    options.environment.com1.reset(); // else it holds the port, whatever the menu says
    options.environment.settingsFile = (home.path() + "/srsdiag/srsdiag.ini").toStdString();
    srs::test::CreateWindows(options);
    auto& c = Form1->controller();
    c.ChoosePort("demo");
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Opel - demo cable"));
    Form1->metai->setCurrentIndex(Form1->metai->findText(QStringLiteral("1998")));
    Form1->metaiChange();
    const int astra = Form1->model->findText(QStringLiteral("Astra-F"));
    QVERIFY(astra >= 0);
    QVERIFY(c.ReadFaults(astra));
    QVERIFY(c.CanSaveReport());
}

void MenusTest::everyEntry_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");  // through the submenus: "languageMenu/de"
    QTest::addColumn<QString>("saveAs"); // the save dialog's answer; empty: cancel
    QTest::addColumn<QString>("shows");  // what comes up: a dialog's or a box's title
    QTest::addColumn<QString>("after");  // the caption or the Read button afterwards
    QTest::addColumn<Input>("input");

    struct Row {
        const char* name;
        const char* menu;
        const char* entry;
        const char* saveAs;
        const char* shows;
        const char* after;
    };
    const Row rows[] = {
        {"save report", "report", "SaveReportAction", "report.txt", "Save report", ""},
        {"save report, cancelled", "report", "SaveReportAction", "", "Save report", ""},
        {"print, cancelled", "report", "PrintAction", "", "Print", ""},
        {"save support log", "report", "SaveLogAction", "support.txt", "Save support log", ""},
        {"save support log, cancelled", "report", "SaveLogAction", "", "Save support log", ""},
        {"select all", "report", "Select All", "", "", ""},
        {"copy", "report", "Copy", "", "", ""},
        {"automatic port", "window", "portMenu/auto", "", "", "caption:Opel"},
        {"demo cable", "window", "portMenu/demo", "", "", "caption:Opel - demo cable"},
        {"German", "window", "languageMenu/de", "", "", "read:Fehler lesen"},
        {"Polish", "window", "languageMenu/pl", "", "", "read:Czytaj usterki"},
        {"English", "window", "languageMenu/en", "", "", "read:Read fault codes"},
        {"about", "window", "about", "", "About srsdiag", ""},
        {"check the connection", "window", "checkConnection", "", "Check the connection", ""},
    };
    for (const Input input : {Input::Mouse, Input::Keyboard})
        for (const Row& r : rows)
            QTest::addRow("%s, %s", r.name, input == Input::Mouse ? "mouse" : "keyboard")
                << r.menu << r.entry << r.saveAs << r.shows << r.after << input;
}

void MenusTest::everyEntry() {
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QString, saveAs);
    QFETCH(QString, shows);
    QFETCH(QString, after);
    QFETCH(Input, input);

    QTemporaryDir folder;
    Answerer answerer;
    answerer.saveAs = saveAs;
    answerer.folder = folder.path();
    const QString file = folder.filePath(saveAs);
    // The copy's entry is on offer with a selection.
    if (entry == QLatin1String("Copy")) Form1->langas->selectAll();
    for (int round = 0; round < 3; ++round) {
        const QString at = QStringLiteral("round %1").arg(round + 1);
        answerer.seen.clear();
        QApplication::clipboard()->clear();
        QMenu* m = Open(menu, input);
        QVERIFY2(m != nullptr, qPrintable(at + ": no menu came up"));
        QVERIFY2(Choose(m, entry.split(QLatin1Char('/')), input), qPrintable(at));
        QTRY_VERIFY2_WITH_TIMEOUT(Idle() && answerer.seen.size() == (shows.isEmpty() ? 0 : 1),
                                  qPrintable(at), Bound);
        if (!shows.isEmpty()) QCOMPARE(answerer.seen.value(0), shows);
        if (!saveAs.isEmpty()) {
            QVERIFY2(QFileInfo(file).size() > 0, qPrintable(at));
            QFile::remove(file);
        }
        if (after.startsWith(QLatin1String("caption:")))
            QTRY_COMPARE_WITH_TIMEOUT(Form1->windowTitle(), after.mid(8), Bound);
        if (after.startsWith(QLatin1String("read:")))
            QTRY_COMPARE_WITH_TIMEOUT(Form1->mfaults->text(), after.mid(5), Bound);
        if (entry == QLatin1String("Select All"))
            QTRY_COMPARE_WITH_TIMEOUT(Form1->langas->textCursor().selectedText().size(),
                                      Form1->langas->toPlainText().size(), Bound);
        if (entry == QLatin1String("Copy"))
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(),
                                      Form1->langas->toPlainText(), Bound);
    }
    QVERIFY(QDir(folder.path()).isEmpty());
}

// Every entry of a menu and of its submenus, "" when all are disabled, else
// the first that is not.
QString EnabledEntry(const QMenu* menu) {
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (a->menu() != nullptr) {
            const QString inner = EnabledEntry(a->menu());
            if (!inner.isEmpty()) return inner;
        } else if (a->isEnabled()) {
            return Plain(a);
        }
    }
    return {};
}

void MenusTest::disabledWhileBusy_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("during"); // the action that runs: its dialog stands open
    for (const char* menu : {"report", "window"})
        for (const char* during : {"SaveLogAction", "SaveReportAction", "PrintAction"})
            QTest::addRow("%s menu, %s", menu, during) << menu << during;
}

// While an action's dialog stands open, a menu asked for (a right click that
// the dialog's modality does not stop, as a system menu's is not) opens with
// every entry disabled; once the action is over they are on offer again.
void MenusTest::disabledWhileBusy() {
    QFETCH(QString, menu);
    QFETCH(QString, during);
    QAction* action = Form1->findChild<QAction*>(during);
    QVERIFY(action != nullptr);
    QString enabled = QStringLiteral("(no menu)");
    bool answered = false;
    // The menu as the window makes it for a right click, popped up: while an
    // action runs the window holds back the click itself, so the menu is
    // made here directly, as a system menu would open.
    const auto open = [&] {
        QMenu* m =
            menu == QLatin1String("report") ? Form1->BuildReportMenu() : Form1->BuildWindowMenu();
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->popup(Form1->mapToGlobal(QPoint(20, 20)));
        enabled = QTest::qWaitFor([m] { return m->isVisible(); }, Bound)
                      ? EnabledEntry(m)
                      : QStringLiteral("(no menu)");
        m->close();
    };
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, &poll, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (answered || modal == nullptr || !modal->isVisible()) return;
        answered = true;
        QVERIFY(Form1->controller().Busy());
        open();
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
    });
    poll.start();
    action->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(answered && Idle(), Bound);
    QCOMPARE(enabled, QString());
    open(); // idle again: the same menu offers its entries
    QVERIFY(!enabled.isEmpty());
}

QTEST_MAIN(MenusTest)
#include "tst_menus.moc"
