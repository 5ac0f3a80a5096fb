// SPDX-License-Identifier: GPL-3.0-or-later
// The buttons end to end: messages, the virtual cable, and what the window
// does while an exchange holds the one UI thread.
#include <QtTest>

#include <QAbstractItemView>
#include <QCompleter>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <string>
#include <vector>

#include "qt/fixture.h"
#include "rs232/rs232.h"
#include "support/rom_file.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace {

// Counts its own paint events.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// A key as the window system hands it over.
void PostKey(QWidget* w, Qt::Key key, const QString& text) {
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

// A click as the window system hands it over: queued, not delivered at once.
void PostClick(QWidget* w) {
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(local);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, local, global,
                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, local, global,
                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

} // namespace

// The identity, fault and update roads run against a cable that answers a
// fixed time after each frame's last byte, whether or not the window has
// purged by then, as a real cable does: a purge that a slow repaint pushed
// late throws the answer away and fails the road.
const char* const StrictMs = "5";

class ExchangeTest : public QObject {
    Q_OBJECT

    std::vector<srs::Message> messages;

private slots:
    void initTestCase() { srs::test::CreateWindows(); }
    void cleanupTestCase() { srs::test::DestroyWindows(); }
    void init() {
        messages.clear();
        Form1->setMessageSink([this](const srs::Message& m) { messages.push_back(m); });
        Form1->controller().State().Port = srs::CablePort{"/nonexistent", {}};
    }

    void identityFromCable();
    void identityThroughAdapter();
    void faultsFromCable();
    void typedTextIsNoChoice_data();
    void typedTextIsNoChoice();
    void pickedWithTheMouse();
    void updateFromFile_data();
    void updateFromFile();
    void portFromTheMenu();
    void realMessageBox_data();
    void realMessageBox();
    void pauses_data();
    void pauses();
    void noSecondExchange();
};

void ExchangeTest::identityFromCable() {
    srs::test::SimProcess sim({"--id", "OPEL-SRS 1.0", "--strict", StrictMs});
    Form1->controller().State().Port = sim.port();
    Form1->SetUnitId("");

    QTest::mouseClick(Form1->mgetid, Qt::LeftButton);

    QVERIFY(messages.empty());
    QCOMPARE(Form1->unitid->text(), QStringLiteral("OPEL-SRS 1.0"));
    QCOMPARE(Form1->unitid->width(),
             QFontMetrics(Form1->unitid->font()).horizontalAdvance(QStringLiteral("OPEL-SRS 1.0")));
    QVERIFY(!Form1->controller().Busy());

    // The port was given back: a second read works the same.
    Form1->SetUnitId("");
    QTest::mouseClick(Form1->mgetid, Qt::LeftButton);
    QVERIFY(messages.empty());
    QCOMPARE(Form1->unitid->text(), QStringLiteral("OPEL-SRS 1.0"));
}

// Behind a USB adapter with a 16 ms latency timer and echo, as a K-line
// adapter is: the window shows the identity, not its own frame come back.
void ExchangeTest::identityThroughAdapter() {
    auto args = srs::test::SimProcess::AdapterArgs("16", true);
    args.insert(args.end(), {"--id", "ADAPTER 16"});
    srs::test::SimProcess sim(args);
    Form1->controller().State().Port = sim.port();
    Form1->SetUnitId("");

    QTest::mouseClick(Form1->mgetid, Qt::LeftButton);

    QVERIFY(messages.empty());
    QCOMPARE(Form1->unitid->text(), QStringLiteral("ADAPTER 16"));
}

// Year and model picked as a user does; the read shows the wait window at its
// place while the cable is busy, then the report. Text typed into the model
// box afterwards is no choice.
void ExchangeTest::faultsFromCable() {
    srs::test::SimProcess sim({"-e", "stream 20 10", "-e", "data 1 05 00 00 15 00"});
    Form1->controller().State().Port = sim.port();
    Form1->SetFaultCount("earlier");

    Form1->metai->setFocus();
    QTest::keyClick(Form1->metai, Qt::Key_Down); // the first year, 1993
    QCOMPARE(Form1->metai->currentText(), QStringLiteral("1993"));
    QCOMPARE(Form1->model->count(), 4);
    QCOMPARE(TForm1::SelectedIndex(Form1->model), -1);
    Form1->model->setFocus();
    QTest::keyClick(Form1->model, Qt::Key_Down);
    QCOMPARE(Form1->model->currentText(), QStringLiteral("Corsa-B/Combo"));

    bool waitShown = false;
    QPoint waitAt;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (Form2->isVisible() && !waitShown) {
            waitShown = true;
            waitAt = Form2->frameGeometry().topLeft();
        }
    });
    watch.start(5);
    QTest::mouseClick(Form1->mfaults, Qt::LeftButton);
    watch.stop();

    QVERIFY(messages.empty());
    QVERIFY(waitShown);
    QCOMPARE(waitAt, Form1->frameGeometry().topLeft() + QPoint(150, 200));
    QVERIFY(!Form2->isVisible());
    const QStringList lines = Form1->langas->toPlainText().split(QLatin1Char('\n'));
    QVERIFY2(lines.size() >= 2 && lines[0].isEmpty() && lines[1].startsWith(QLatin1String("21 - ")),
             qPrintable(Form1->langas->toPlainText()));
    QCOMPARE(Form1->errcnt->text(), QStringLiteral("1 error"));

    QTest::keyClicks(Form1->model, QStringLiteral("x"));
    QCOMPARE(TForm1::SelectedIndex(Form1->model), -1);
    QTest::mouseClick(Form1->mfaults, Qt::LeftButton);
    QVERIFY(messages.empty());
    QCOMPARE(Form1->langas->toPlainText(), QString());
    QCOMPARE(Form1->errcnt->text(), QString());

    // A good read, then a silent cable: no count of the good read is left.
    QTest::keyClick(Form1->model, Qt::Key_Down);
    QCOMPARE(TForm1::SelectedIndex(Form1->model), 1);
    QTest::mouseClick(Form1->mfaults, Qt::LeftButton);
    QCOMPARE(Form1->errcnt->text(), QStringLiteral("1 error"));
    srs::test::SimProcess silent({"-e", "stream silent"});
    Form1->controller().State().Port = silent.port();
    QTest::mouseClick(Form1->mfaults, Qt::LeftButton);
    QCOMPARE(messages.size(), std::size_t{1});
    QCOMPARE(messages[0].text, std::string("No communication, power OFF/ON !"));
    QCOMPARE(Form1->langas->toPlainText(), QString());
    QCOMPARE(Form1->errcnt->text(), QString());
}

// Text typed into a box and confirmed with Enter, or left by moving the
// focus away, is never a choice, whatever its letter case: the model list
// stays as it was and a fault read does nothing but clear.
void ExchangeTest::typedTextIsNoChoice_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("pickedYear"); // picked from the list first; "" for none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("leave"); // the key that ends the typing

    QTest::newRow("a year, Enter") << "metai"
                                   << ""
                                   << "1998" << int(Qt::Key_Return);
    QTest::newRow("a year, focus out") << "metai"
                                       << ""
                                       << "1998" << int(Qt::Key_Tab);
    QTest::newRow("another year, Enter") << "metai"
                                         << "1993"
                                         << "2001" << int(Qt::Key_Enter);
    QTest::newRow("a model, Enter") << "model"
                                    << "1998"
                                    << "Astra-F" << int(Qt::Key_Return);
    QTest::newRow("a model in lower case, Enter") << "model"
                                                  << "1998"
                                                  << "astra-f" << int(Qt::Key_Return);
    QTest::newRow("a model in lower case, focus out") << "model"
                                                      << "1998"
                                                      << "astra-f" << int(Qt::Key_Tab);
    QTest::newRow("the start of a model, Enter") << "model"
                                                 << "1998"
                                                 << "ast" << int(Qt::Key_Return);
}

void ExchangeTest::typedTextIsNoChoice() {
    QFETCH(QString, box);
    QFETCH(QString, pickedYear);
    QFETCH(QString, typed);
    QFETCH(int, leave);

    // Start as the program does: no year, no models.
    Form1->metai->setCurrentIndex(-1);
    Form1->metai->setEditText(QString());
    Form1->model->clear();
    Form1->model->setEditText(QString());
    if (!pickedYear.isEmpty()) {
        Form1->metai->setFocus();
        while (Form1->metai->currentText() != pickedYear && Form1->metai->currentIndex() < 10)
            QTest::keyClick(Form1->metai, Qt::Key_Down);
        QCOMPARE(TForm1::SelectedIndex(Form1->metai), Form1->metai->findText(pickedYear));
    }
    QStringList models;
    for (int i = 0; i < Form1->model->count(); ++i)
        models << Form1->model->itemText(i);
    Form1->SetFaultCount("earlier");
    Form1->AppendReportLine("an old report");

    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    auto* target = Form1->findChild<QComboBox*>(box);
    QVERIFY(target != nullptr);
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    target->lineEdit()->selectAll();
    QTest::keyClicks(target->lineEdit(), typed);
    QTest::keyClick(target->lineEdit(), Qt::Key(leave));
    QCoreApplication::processEvents();

    QCOMPARE(TForm1::SelectedIndex(target), -1);
    QStringList after;
    for (int i = 0; i < Form1->model->count(); ++i)
        after << Form1->model->itemText(i);
    QCOMPARE(after, models);

    QTest::mouseClick(Form1->mfaults, Qt::LeftButton);
    QVERIFY2(messages.empty(), messages.empty() ? "" : messages[0].text.c_str());
    QCOMPARE(Form1->langas->toPlainText(), QString());
    QCOMPARE(Form1->errcnt->text(), QString());
}

// An item clicked in a box's drop-down list is a choice.
void ExchangeTest::pickedWithTheMouse() {
    auto pick = [](QComboBox* box, const QString& text) {
        box->showPopup();
        QAbstractItemView* view = box->view();
        QTRY_VERIFY(view->isVisible());
        const QModelIndex item = view->model()->index(box->findText(text), 0);
        view->scrollTo(item);
        const QPoint at = view->visualRect(item).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(!view->isVisible());
    };
    Form1->metai->setCurrentIndex(-1);
    Form1->model->clear();

    pick(Form1->metai, QStringLiteral("2002"));
    QCOMPARE(TForm1::SelectedIndex(Form1->metai), Form1->metai->findText(QStringLiteral("2002")));
    QCOMPARE(Form1->model->count(), 10);
    pick(Form1->model, QStringLiteral("Vectra-C"));
    QCOMPARE(Form1->model->itemText(TForm1::SelectedIndex(Form1->model)),
             QStringLiteral("Vectra-C"));

    QTest::mouseClick(Form1->mfaults, Qt::LeftButton); // COM1 is missing here
    QCOMPARE(messages.size(), std::size_t{1});
    QCOMPARE(messages[0].text, std::string("Can`t open COM1 port !"));
}

// A file chosen in the open dialog and sent with one click on Start, as a
// user does it: picked in the dialog, or its path typed into the name field
// and confirmed with Enter while the dialog's completion list is open.
void ExchangeTest::updateFromFile_data() {
    QTest::addColumn<bool>("typed");
    QTest::newRow("picked") << false;
    QTest::newRow("typed, Enter") << true;
}

void ExchangeTest::updateFromFile() {
    QFETCH(bool, typed);
    srs::test::SimProcess sim({"--strict", StrictMs});
    Form1->controller().State().Port = sim.port();
    const srs::Bytes rom = srs::test::RomOf(2);
    const QString path =
        QString::fromStdString(srs::test::WriteBytes(sim.dir() + "/cable.bin", rom));

    bool listShown = false;
    QTimer::singleShot(0, [&] {
        QFileDialog* d = Form1->OpenDialog;
        if (!typed) {
            d->selectFile(path);
            static_cast<QDialog*>(d)->accept(); // as the OK button does
            return;
        }
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name != nullptr);
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        name->setFocus();
        name->selectAll(); // typing replaces the name shown
        // At a typist's pace: the list lists a folder once the dialog has read it.
        QWidget* list = name->completer() != nullptr ? name->completer()->popup() : nullptr;
        for (const QChar c : path) {
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
            QTest::qWait(c == QLatin1Char('/') ? 200 : 20);
        }
        listShown = list != nullptr && QTest::qWaitFor([list] { return list->isVisible(); }, 10000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QTest::mouseClick(Form1->mopen, Qt::LeftButton);
    QTRY_VERIFY(!Form1->OpenDialog->isVisible());
    QCOMPARE(Form1->romfile->text(), QStringLiteral("cable.bin"));
    if (typed) QVERIFY2(listShown, "the completion list never came up");

    // One click, as the window system delivers it to the window.
    const QPoint start = Form1->mflash->mapTo(Form1, Form1->mflash->rect().center());
    QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, start);

    QCOMPARE(messages.size(), std::size_t{1});
    QCOMPARE(messages[0].text, std::string("Update completed successfully !"));
    QCOMPARE(messages[0].title, std::string("Info"));
    QCOMPARE(messages[0].icon, srs::Icon::Information);
    QCOMPARE(Form1->flashprogress->value(), Form1->flashprogress->maximum());
    QVERIFY(Form1->mflash->isEnabled() && Form1->mopen->isEnabled() && Form1->mgetid->isEnabled());
    QVERIFY(srs::test::ReadBytes(sim.firmwarePath()) == srs::test::AcceptedOf(rom, 2));
}

namespace {

QAction* ActionNamed(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

} // namespace

// The port picked with the mouse from the window's menu: the caption names
// it, the next Read talks to it, and the next start of the window remembers
// it. The demo cable answers every road without hardware.
void ExchangeTest::portFromTheMenu() {
    srs::test::SimProcess sim({"--id", "MENU-PORT"});
    srs::test::TempDir home;
    const auto simListing = [&] {
        rs232::SerialPortInfo p;
        p.value = p.device = sim.link();
        p.name = "com1";
        p.friendly = "srsdiag-sim (com1)";
        return std::vector<rs232::SerialPortInfo>{p};
    };
    // A window started now, on a machine where the sim is the one port.
    srs::ControllerOptions options = srs::test::WindowOptions();
    options.environment.com1.reset();
    options.environment.settingsFile = home.path() + "/srsdiag/srsdiag.ini";
    options.listPorts = simListing;
    const auto restart = [&] {
        srs::test::DestroyWindows();
        srs::test::CreateWindows(options);
        Form1->setMessageSink([this](const srs::Message& m) { messages.push_back(m); });
    };
    restart();
    const auto pick = [&](const QString& label) {
        std::unique_ptr<QMenu> menu(Form1->BuildWindowMenu());
        auto* ports = menu->findChild<QMenu*>(QStringLiteral("portMenu"));
        QVERIFY(ports != nullptr);
        QVERIFY(ActionNamed(ports, QStringLiteral("Automatic")) != nullptr);
        QVERIFY(ActionNamed(ports, QStringLiteral("Demo cable (no hardware)")) != nullptr);
        QAction* a = ActionNamed(ports, label);
        QVERIFY2(a != nullptr, qPrintable(label));
        a->trigger();
    };
    const auto readId = [&] {
        Form1->SetUnitId("");
        QTest::mouseClick(Form1->mgetid, Qt::LeftButton);
        return Form1->unitid->text();
    };

    // A menu's entry runs once the menu's event is over.
    pick(QStringLiteral("srsdiag-sim (com1)"));
    QTRY_COMPARE(Form1->windowTitle(), QStringLiteral("Opel - com1"));
    QCOMPARE(readId(), QStringLiteral("MENU-PORT"));

    restart();
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Opel - com1"));
    QCOMPARE(readId(), QStringLiteral("MENU-PORT"));

    pick(QStringLiteral("Demo cable (no hardware)"));
    QTRY_COMPARE(Form1->windowTitle(), QStringLiteral("Opel - demo cable"));
    QCOMPARE(readId(), QStringLiteral("DEMO 1.0"));
    Form1->metai->setCurrentIndex(Form1->metai->findText(QStringLiteral("1998")));
    Form1->metaiChange();
    Form1->model->setCurrentIndex(Form1->model->findText(QStringLiteral("Astra-F")));
    QTest::mouseClick(Form1->mfaults, Qt::LeftButton);
    QCOMPARE(Form1->errcnt->text(), QStringLiteral("5 errors"));

    QByteArray rom(16 + 2 * 258, '\x11');
    rom[0] = static_cast<char>(0xCD);
    rom[11] = 2;
    const QString path = QString::fromStdString(home.path()) + QStringLiteral("/demo.bin");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(rom);
    f.close();
    Form1->controller().State().Rom.RomFileName = path.toStdString();
    Form1->romfile->setText(QStringLiteral("demo.bin"));
    QTest::mouseClick(Form1->mflash, Qt::LeftButton);
    QCOMPARE(messages.size(), std::size_t{1});
    QCOMPARE(messages[0].text, std::string("Update completed successfully !"));
    messages.clear();

    srs::test::DestroyWindows();
    srs::test::CreateWindows();
    init();
}

void ExchangeTest::realMessageBox_data() {
    QTest::addColumn<bool>("viaButton"); // else straight through the window's UserIO
    QTest::addColumn<QString>("text");   // given to the box
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("shown"); // what the box says
    QTest::addColumn<bool>("detail");

    QTest::newRow("Read without COM1")
        << true << ""
        << "Error" << int(QMessageBox::Critical) << "Can`t open COM1 port !" << true;
    QTest::newRow("two lines") << false << "  Block CRC error !\r  File is corrupted."
                               << "Error" << int(QMessageBox::Critical)
                               << "  Block CRC error !\n  File is corrupted." << false;
    QTest::newRow("warning") << false << "Select vehicle type !"
                             << "Opel" << int(QMessageBox::Warning) << "Select vehicle type !"
                             << false;
    QTest::newRow("information") << false << "Update completed successfully !"
                                 << "Info" << int(QMessageBox::Information)
                                 << "Update completed successfully !" << false;
}

void ExchangeTest::realMessageBox() {
    QFETCH(bool, viaButton);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(QString, shown);
    QFETCH(bool, detail);

    Form1->setMessageSink({});
    struct Seen {
        bool found = false;
        QString title, text, detail;
        int icon = -1;
        QObject* parent = nullptr;
        int buttons = 0;
    } seen;
    QElapsedTimer waiting;
    waiting.start();
    // Answers the box once it is up, as a user would.
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (waiting.elapsed() < 20000) QTimer::singleShot(20, answer);
            return;
        }
        seen = {true,
                box->windowTitle(),
                box->text(),
                box->detailedText(),
                int(box->icon()),
                box->parent(),
                int(box->standardButtons())};
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    };
    QTimer::singleShot(0, answer);

    if (viaButton) {
        QTest::mouseClick(Form1->mgetid, Qt::LeftButton);
    } else {
        const auto i = icon == QMessageBox::Critical  ? srs::Icon::Error
                       : icon == QMessageBox::Warning ? srs::Icon::Warning
                                                      : srs::Icon::Information;
        Form1->controller().Core().ShowMessage(text.toStdString(), title.toStdString(), i, {});
    }

    QVERIFY2(seen.found, "no message box came up");
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.text, shown);
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.parent, nullptr);
    QCOMPARE(seen.buttons, int(QMessageBox::Ok));
    QCOMPARE(!seen.detail.isEmpty(), detail);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// A long pause keeps the windows painted; a short one, between a frame's
// bytes or before a purge, only sleeps. Both last at least as asked.
void ExchangeTest::pauses_data() {
    QTest::addColumn<unsigned>("ms");
    QTest::addColumn<bool>("painting");
    QTest::newRow("before a purge") << 1u << false;
    QTest::newRow("between bytes") << 3u << false;
    QTest::newRow("just short") << 9u << false;
    QTest::newRow("after a purge") << 10u << true;
    QTest::newRow("long") << 300u << true;
}

void ExchangeTest::pauses() {
    QFETCH(unsigned, ms);
    QFETCH(bool, painting);
    PaintCounter counter;
    counter.resize(50, 50);
    counter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&counter));
    QCoreApplication::processEvents();

    int before = 0;
    int during = 0;
    int posted = 0;
    int postedDuring = 0;
    qint64 elapsedNs = 0;
    QVERIFY(Form1->controller().ChooseFirmwareFile([&] {
        before = counter.paints;
        counter.update(); // queued; only the event loop paints it
        QTimer::singleShot(0, [&] { ++posted; });
        QElapsedTimer t;
        t.start();
        Form1->controller().Core().Pause(ms);
        elapsedNs = t.nsecsElapsed();
        during = counter.paints - before;
        postedDuring = posted;
        return std::optional<srs::ChosenFile>();
    }));
    QCOMPARE(during > 0, painting);
    QCOMPARE(postedDuring > 0, painting);
    QVERIFY2(elapsedNs >= qint64(ms) * 1000000, qPrintable(QString::number(elapsedNs)));
    QVERIFY(elapsedNs < qint64(10000) * 1000000);
}

// While an exchange runs, no click, key, close or second call starts or
// changes anything, neither during it nor once it is over.
void ExchangeTest::noSecondExchange() {
    auto& io = Form1->controller().Core();
    io.ClearReport();
    io.AppendReport("earlier report"); // a started fault read would clear it
    Form1->romfile->setText(QStringLiteral("fw.bin"));
    Form1->romfile->end(false);
    const int year = Form1->metai->currentIndex();
    const int models = Form1->model->count();

    bool closed = true;
    bool nested = true;
    const auto none = [] { return std::optional<srs::ChosenFile>(); };
    QVERIFY(Form1->controller().ChooseFirmwareFile([&] {
        QTimer::singleShot(50, [&] {
            QTest::mouseClick(Form1->mgetid, Qt::LeftButton);
            QTest::mouseClick(Form1->mfaults, Qt::LeftButton);
            QTest::keyClick(Form1->mflash, Qt::Key_Space);
            QTest::keyClicks(Form1->romfile, QStringLiteral("x"));
            QTest::keyClick(Form1->metai, Qt::Key_Down); // would pick a year
            Form1->mgetid->click(); // not input: reaches the handler, which refuses
            closed = Form1->close();
            nested = Form1->controller().ChooseFirmwareFile(none);
        });
        io.Pause(300);
        // Input of the last moments is still queued when the work ends.
        PostClick(Form1->mgetid);
        PostClick(Form1->mfaults);
        PostKey(Form1->romfile, Qt::Key_Y, QStringLiteral("y"));
        PostKey(Form1->metai, Qt::Key_Down, QString());
        return none();
    }));
    QCoreApplication::processEvents();
    QTest::qWait(50);

    QVERIFY(!closed);
    QVERIFY(Form1->isVisible());
    QVERIFY(!nested);
    QVERIFY(messages.empty());
    QCOMPARE(Form1->langas->toPlainText(), QStringLiteral("earlier report"));
    QCOMPARE(Form1->romfile->text(), QStringLiteral("fw.bin"));
    QCOMPARE(Form1->metai->currentIndex(), year);
    QCOMPARE(Form1->model->count(), models);

    // The same click with no exchange running does start one.
    PostClick(Form1->mgetid);
    QTRY_COMPARE(messages.size(), std::size_t{1});
    QCOMPARE(messages[0].text, std::string("Can`t open COM1 port !"));
    io.ClearReport();
    Form1->romfile->clear();
}

QTEST_MAIN(ExchangeTest)
#include "tst_exchange.moc"
