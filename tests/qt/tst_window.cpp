// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows as laid out, and how the core's calls show in them.
#include <QtTest>

#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <map>
#include <string>

#include "base/embedded_catalogues.h"
#include "base/i18n.h"
#include "base/mo_catalogue.h"
#include "controller/layout.h"
#include "qt/fixture.h"
#include "settings/settings.h"
#include "support/fault_counts.h"

Q_DECLARE_METATYPE(const srs::layout::Control*)

namespace {

// This run's windows use the fallback faces instead of Wine's.
bool FallbackFaces() {
#ifdef SRSDIAG_TEST_FALLBACK_FONTS
    return true;
#else
    return false;
#endif
}

QString TextOf(QWidget* w) {
    if (auto* b = qobject_cast<QPushButton*>(w)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    if (auto* p = qobject_cast<QProgressBar*>(w)) return QString::number(p->value());
    return QStringLiteral("?");
}

// What a label should measure with its font and text.
QSize FittedSize(const QLabel* l) {
    const QFontMetrics fm(l->font());
    return {l->text().isEmpty() ? 3 : fm.horizontalAdvance(l->text()), fm.height()};
}

// Every character the texts of the language in use are written in: those of
// its catalogue's translations, or ASCII for English.
QList<char32_t> CharactersOfLanguage() {
    QString all;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        all += QChar(c);
    for (const auto& e : srs::i18n::EmbeddedCatalogues()) {
        if (e.language != srs::i18n::CurrentLanguage()) continue;
        const auto catalogue = srs::i18n::MoCatalogue::Read(e.bytes);
        if (!catalogue) return {};
        for (std::size_t i = 0; i < catalogue->Size(); ++i) {
            const std::string_view t = catalogue->Translation(i);
            all += QString::fromUtf8(t.data(), qsizetype(t.size()));
        }
    }
    QList<char32_t> chars;
    for (const char32_t c : all.toUcs4())
        if (c >= 0x20 && !chars.contains(c)) chars << c;
    return chars;
}

// How much a font blackens drawing one character.
qint64 Ink(const QFont& font, char32_t c) {
    QImage image(40, 30, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(5, 20, QString::fromUcs4(&c, 1));
    p.end();
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += 255 - qGray(image.pixel(x, y));
    return sum;
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { srs::test::CreateWindows(); }
    void cleanupTestCase() { srs::test::DestroyWindows(); }

    void controls_data();
    void controls();
    void frames_data();
    void frames();
    void tabOrder();
    void captionsFit();
    void textsFitInEveryLanguage_data();
    void textsFitInEveryLanguage();
    void wineFaces();
    void lists();
    void reportArea();
    void labelsFollowText_data();
    void labelsFollowText();
    void flashBar_data();
    void flashBar();
    void waitWindow();
    void openDialog();
};

// Every row of the layout tables, as the real widget shows it.
void WindowTest::controls_data() {
    QTest::addColumn<QWidget*>("window");
    QTest::addColumn<const srs::layout::Control*>("row");
    for (const auto& c : srs::layout::MainControls)
        QTest::newRow(std::string(c.name).c_str()) << static_cast<QWidget*>(Form1) << &c;
    for (const auto& c : srs::layout::WaitControls)
        QTest::newRow(("wait " + std::string(c.name)).c_str())
            << static_cast<QWidget*>(Form2) << &c;
}

void WindowTest::controls() {
    QFETCH(QWidget*, window);
    QFETCH(const srs::layout::Control*, row);
    using srs::layout::Kind;
    const auto name = QString::fromLatin1(row->name.data(), qsizetype(row->name.size()));
    QWidget* w = window->findChild<QWidget*>(name);
    QVERIFY(w != nullptr);
    static const std::map<Kind, QString> classes{
        {Kind::Memo, "QPlainTextEdit"},     {Kind::Button, "QPushButton"},
        {Kind::GroupBox, "QGroupBox"},      {Kind::Label, "QLabel"},
        {Kind::Edit, "QLineEdit"},          {Kind::ComboBox, "QComboBox"},
        {Kind::ProgressBar, "QProgressBar"}};
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), classes.at(row->kind));
    QCOMPARE(w->parentWidget()->objectName().toStdString(), std::string(row->parent));
    QCOMPARE(w->pos(), QPoint(row->left, row->top));
    if (auto* label = qobject_cast<QLabel*>(w))
        QCOMPARE(label->size(), FittedSize(label)); // sized to the text, whatever the face
    else
        QCOMPARE(w->size(), QSize(row->width, row->height));
    const QString text = TextOf(w);
    QCOMPARE(text, row->kind == Kind::ProgressBar
                       ? QStringLiteral("0")
                       : QString::fromLatin1(row->text.data(), qsizetype(row->text.size())));
    // The face by the layout's words: the report area, the count and the
    // identity are bold, the labels and the wait window's text are Tahoma.
    // Wine's "MS Sans Serif" has no bold: Tahoma's stands in for it.
    using srs::layout::Face;
    const bool bold = row->face == Face::WindowBold || row->face == Face::TahomaBold;
    QCOMPARE(w->font().bold(), bold);
    QCOMPARE(w->font().pixelSize(), 11);
    const bool tahoma = bold || row->face == Face::Tahoma;
    if (QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")) && !FallbackFaces())
        QCOMPARE(QFontInfo(w->font()).family(),
                 tahoma ? QStringLiteral("Tahoma") : QStringLiteral("MS Sans Serif"));
    QCOMPARE(w->toolTip().toStdString(), std::string(row->hint));
}

void WindowTest::frames_data() {
    QTest::addColumn<QWidget*>("window");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("unwanted");

    const int buttons = Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                        Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    // ctest points SRSDIAG_COM1 at /nonexistent: the caption names that port.
    QTest::newRow("Form1") << static_cast<QWidget*>(Form1) << "Opel - nonexistent"
                           << QSize(588, 475)
                           << int(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
                           << int(Qt::WindowMaximizeButtonHint);
    QTest::newRow("Form2") << static_cast<QWidget*>(Form2) << "" << QSize(291, 91)
                           << int(Qt::Tool | Qt::CustomizeWindowHint) << buttons;
}

void WindowTest::frames() {
    QFETCH(QWidget*, window);
    QFETCH(QString, title);
    QFETCH(QSize, client);
    QFETCH(int, wanted);
    QFETCH(int, unwanted);

    QVERIFY(window->isWindow());
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(window->size(), client);
    QCOMPARE(window->minimumSize(), client); // fixed: no resizing, so no maximising
    QCOMPARE(window->maximumSize(), client);
    const int flags = static_cast<int>(window->windowFlags());
    QCOMPARE(flags & wanted, wanted);
    QCOMPARE(flags & unwanted, 0);
    QVERIFY(!window->windowIcon().isNull());
    QVERIFY(window->windowIcon().availableSizes().contains(QSize(32, 32)));
}

void WindowTest::tabOrder() {
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    const QList<QWidget*> order{Form1->langas,  Form1->mfaults, Form1->mgetid,
                                Form1->romfile, Form1->mopen,   Form1->mflash,
                                Form1->metai,   Form1->model,   Form1->langas};
    Form1->langas->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), Form1->langas);
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        // The combo boxes take focus in their text field.
        while (now != nullptr && !order.contains(now))
            now = now->parentWidget();
        QCOMPARE(now, order[i]);
    }
}

// With whichever faces were found, every caption stays inside its control and
// every label inside its frame.
void WindowTest::captionsFit() {
    const QList<QWidget*> all = Form1->findChildren<QWidget*>() + Form2->findChildren<QWidget*>();
    for (QWidget* w : all) {
        const QFontMetrics fm(w->font());
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            QVERIFY2(fm.horizontalAdvance(b->text()) + 8 <= b->width(), qPrintable(b->text()));
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            QVERIFY2(fm.horizontalAdvance(g->title()) + 16 <= g->width(), qPrintable(g->title()));
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            QVERIFY2(l->geometry().right() < l->parentWidget()->width(), qPrintable(l->text()));
        }
    }
}

// Every laid-out text in every language, chosen from the Language menu as a
// user does, measured in the windows' own faces; the count too, in the
// widest forms a report shows. A label stays clear of the controls beside it.
void WindowTest::textsFitInEveryLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("readButton"); // as the catalogue has it
    QTest::newRow("en") << "en"
                        << "Read fault codes";
    QTest::newRow("de") << "de"
                        << "Fehler lesen";
    QTest::newRow("pl") << "pl"
                        << "Czytaj usterki";
}

void WindowTest::textsFitInEveryLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, readButton);
    struct Back {
        ~Back() { Form1->controller().ChooseLanguage(srs::SystemLanguage); }
    } back;
    Form1->controller().ChooseLanguage(language.toStdString());
    QCOMPARE(Form1->mfaults->text(), readButton);
    captionsFit();
    if (QTest::currentTestFailed()) return;
    // Each control draws every character of the language in its own face,
    // none borrowed from another; a bold one draws every letter bolder than
    // its regular does, so that no letter stands thin inside a bold word.
    const QList<char32_t> chars = CharactersOfLanguage();
    QVERIFY(language == "en" || chars.size() > 95); // the catalogue was read
    QList<QWidget*> all{Form1, Form2};
    all += Form1->findChildren<QWidget*>() + Form2->findChildren<QWidget*>();
    for (QWidget* w : all) {
        QFont own = w->font();
        own.setStyleStrategy(QFont::StyleStrategy(own.styleStrategy() | QFont::NoFontMerging));
        const QFontMetrics fm(own);
        QFont regular = w->font();
        regular.setBold(false);
        for (const char32_t c : chars) {
            const QString what = w->objectName() + ": " + QString::fromUcs4(&c, 1) + " in " +
                                 QFontInfo(own).family();
            QVERIFY2(fm.inFontUcs4(c), qPrintable(what + " is missing"));
            if (w->font().bold() && QChar::isLetter(c))
                QVERIFY2(Ink(w->font(), c) > Ink(regular, c), qPrintable(what + " is not bold"));
        }
    }
    const auto clear = [](QLabel* l) {
        for (QWidget* w : l->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(w == l || !w->geometry().intersects(l->geometry()),
                     qPrintable(l->text() + " meets " + w->objectName()));
    };
    const auto labelsOf = [&](QWidget* window, const auto& table) {
        for (const auto& row : table) {
            if (row.kind != srs::layout::Kind::Label) continue;
            auto* l = window->findChild<QLabel*>(
                QString::fromLatin1(row.name.data(), qsizetype(row.name.size())));
            QVERIFY(l != nullptr);
            clear(l);
        }
    };
    labelsOf(Form1, srs::layout::MainControls);
    labelsOf(Form2, srs::layout::WaitControls);
    if (QTest::currentTestFailed()) return;
    for (const std::string& count : srs::test::FaultCountCaptions()) {
        Form1->SetFaultCount(count);
        clear(Form1->errcnt);
        QVERIFY2(Form1->errcnt->geometry().right() < Form1->errcnt->parentWidget()->width(),
                 count.c_str());
    }
    Form1->SetFaultCount("");
}

// Where Wine's faces are installed they are the ones in use, and then the
// labels come out at the laid-out sizes.
void WindowTest::wineFaces() {
    if (FallbackFaces()) QSKIP("this run uses the fallback faces");
    if (!QFile::exists(QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf")) ||
        !QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf")))
        QSKIP("Wine's fonts are not installed");
    QCOMPARE(QFontInfo(Form1->font()).family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(QFontInfo(Form1->unitid->font()).family(), QStringLiteral("Tahoma"));
    QVERIFY(QFontInfo(Form1->unitid->font()).bold());
    QCOMPARE(Form1->Label1->size(), QSize(22, 13));
    QCOMPARE(Form1->Label2->size(), QSize(29, 13));

    // Bold must draw bold: Wine's bold Tahoma outline is as light as the
    // regular one, and only its bitmaps at the laid-out size are bold.
    const auto ink = [](const QFont& font) {
        QImage image(400, 20, QImage::Format_Grayscale8);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(2, 15, QStringLiteral("21 - Driver airbag - short circuit to earth"));
        p.end();
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += 255 - qGray(image.pixel(x, y));
        return sum;
    };
    for (QWidget* w : {static_cast<QWidget*>(Form1->langas), static_cast<QWidget*>(Form1->unitid),
                       static_cast<QWidget*>(Form1->errcnt)}) {
        QFont regular = w->font();
        regular.setBold(false);
        QVERIFY2(ink(w->font()) > ink(regular) * 5 / 4, qPrintable(w->objectName()));
    }
}

void WindowTest::lists() {
    QStringList years;
    for (int i = 0; i < Form1->metai->count(); ++i)
        years << Form1->metai->itemText(i);
    QCOMPARE(years, QStringList({"1993", "1994", "1995", "1996", "1997", "1998", "1999", "2000",
                                 "2001", "2002", "2003"}));
    QCOMPARE(TForm1::SelectedIndex(Form1->metai), -1);
    QVERIFY(Form1->metai->isEditable());
    QCOMPARE(Form1->model->count(), 0);
    QVERIFY(Form1->model->isEditable());
}

void WindowTest::reportArea() {
    QPlainTextEdit* m = Form1->langas;
    QVERIFY(m->isReadOnly());
    QCOMPARE(m->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(m->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(m->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    // A report may start with an empty line; each call is one line.
    auto& io = Form1->controller().Core();
    io.ClearReport();
    io.AppendReport("");
    io.AppendReport("21 - Driver airbag");
    io.AppendReport("");
    QCOMPARE(m->toPlainText(), QStringLiteral("\n21 - Driver airbag\n"));
    io.ClearReport();
    QCOMPARE(m->toPlainText(), QString());
    io.AppendReport("B0015   Driver airbag");
    QCOMPARE(m->toPlainText(), QStringLiteral("B0015   Driver airbag"));
    io.ClearReport();
}

void WindowTest::labelsFollowText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("identity") << "OPEL-SRS 1.0";
    QTest::newRow("count") << "12 errors";
    QTest::newRow("empty") << "";
}

void WindowTest::labelsFollowText() {
    QFETCH(QString, text);
    auto& io = Form1->controller().Core();
    io.SetUnitId(text.toStdString());
    io.SetFaultCount(text.toStdString());
    for (QLabel* l : {Form1->unitid, Form1->errcnt}) {
        QCOMPARE(l->text(), text);
        QCOMPARE(l->size(), FittedSize(l));
    }
    QCOMPARE(Form1->unitid->pos(), QPoint(45, 12));
    QCOMPARE(Form1->errcnt->pos(), QPoint(136, 12));
}

void WindowTest::flashBar_data() {
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("shown"); // filled part of the bar

    QTest::newRow("start") << 100 << 0 << 0.0;
    QTest::newRow("3 of 10 blocks") << 10 << 3 << 0.3;
    QTest::newRow("done, 40 blocks") << 40 << 100 << 1.0;
    QTest::newRow("done, 253 blocks") << 253 << 100 << 100.0 / 253.0;
    QTest::newRow("no blocks, start") << 0 << 0 << 0.0;
    QTest::newRow("no blocks, done") << 0 << 100 << 1.0;
    QTest::newRow("below the range") << 10 << -4 << 0.0;
}

void WindowTest::flashBar() {
    QFETCH(int, maximum);
    QFETCH(int, position);
    QFETCH(double, shown);
    auto& io = Form1->controller().Core();
    io.SetFlashRange(maximum);
    io.SetFlashPosition(position);
    const QProgressBar* bar = Form1->flashprogress;
    QVERIFY2(bar->maximum() > bar->minimum(), "an empty range would show a busy marker");
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(double(bar->value()) / bar->maximum(), shown);
    io.SetFlashRange(100);
    io.SetFlashPosition(0);
}

void WindowTest::waitWindow() {
    auto& io = Form1->controller().Core();
    const QPoint start(199, 102);
    QCOMPARE(Form1->frameGeometry().topLeft(), start);
    QVERIFY(!Form2->isVisible());

    io.ShowWait();
    QVERIFY(Form2->isVisible());
    QCOMPARE(Form2->frameGeometry().topLeft(), QPoint(349, 302));
    io.SetWaitPosition(0);
    QCOMPARE(Form2->ProgressBar1->value(), 0);
    io.SetWaitPosition(250);
    QCOMPARE(Form2->ProgressBar1->value(), 100);
    io.HideWait();
    QVERIFY(!Form2->isVisible());
    io.HideWait(); // hiding a hidden window does nothing

    // Moved far down: the wait window follows and may leave the screen.
    Form1->move(900, 1500);
    QTRY_COMPARE(Form1->frameGeometry().topLeft(), QPoint(900, 1500));
    io.ShowWait();
    QCOMPARE(Form2->frameGeometry().topLeft(), QPoint(1050, 1700));
    io.HideWait();
    Form1->move(start);
    QTRY_COMPARE(Form1->frameGeometry().topLeft(), start);
}

void WindowTest::openDialog() {
    QFileDialog* d = Form1->OpenDialog;
    QCOMPARE(d->parent(), Form1);
    QVERIFY(!d->isVisible());
    QCOMPARE(d->nameFilters(), QStringList({"All files (*)", "Bin files (*.bin)"}));
    QCOMPARE(d->selectedNameFilter(), QStringLiteral("All files (*)"));
    QVERIFY(d->defaultSuffix().isEmpty());
    QCOMPARE(d->fileMode(), QFileDialog::AnyFile);
    QCOMPARE(d->acceptMode(), QFileDialog::AcceptOpen);
}

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
