#include "ui/main.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QStringList>
#include <QWindow>

#include "cable/identity.h"
#include "cable/port.h"
#include "faults/catalogue.h"
#include "faults/read.h"
#include "ui/Winfo.h"
#include "ui/look.h"
#include "update/flash.h"

TForm1* Form1 = nullptr;

QIcon AppIcon() {
    return QIcon(QStringLiteral(":/srsdiag/srsdiag.png"));
}

void FitToText(QLabel* label) {
    const QFontMetrics fm(label->font());
    const QString text = label->text();
    label->resize(text.isEmpty() ? 3 : fm.horizontalAdvance(text), fm.height());
}

namespace {

template <class W>
W* Make(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(left, top, width, height);
    return w;
}

QPushButton* MakeButton(QWidget* parent, const char* name, int left, int top, int width, int height,
                        const QString& text) {
    auto* b = Make<QPushButton>(parent, name, left, top, width, height);
    b->setText(text);
    b->setAutoDefault(false);
    return b;
}

QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, const QString& text,
                  const QFont& font) {
    auto* l = Make<QLabel>(parent, name, left, top, 3, 13);
    l->setFont(font);
    l->setText(text);
    FitToText(l);
    return l;
}

QComboBox* MakeCombo(QWidget* parent, const char* name, int left, int top) {
    auto* c = Make<QComboBox>(parent, name, left, top, 105, 21);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert); // typed text never becomes an item
    return c;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      io_(*this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Opel"));
    setWindowIcon(AppIcon());
    setFont(srs::ui::WindowFont());
    setFixedSize(588, 475);
    move(199, 102);
    CreateControls();
    FormCreate();
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateControls() {
    langas = Make<QPlainTextEdit>(this, "langas", 0, 48, 385, 425);
    langas->setFont(srs::ui::ReportFont());
    langas->setReadOnly(true);
    langas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    langas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    langas->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    langas->setTabChangesFocus(true);

    mfaults = MakeButton(this, "mfaults", 440, 48, 105, 25, QStringLiteral("Read fault codes"));

    GroupBox1 = Make<QGroupBox>(this, "GroupBox1", 392, 232, 193, 241);
    GroupBox1->setTitle(QStringLiteral("Cable"));
    GroupBox2 = Make<QGroupBox>(GroupBox1, "GroupBox2", 16, 16, 161, 33);
    GroupBox2->setToolTip(QStringLiteral("Unit ID code"));
    unitid = MakeLabel(GroupBox2, "unitid", 45, 12, QString(), srs::ui::TahomaFont(true));
    mgetid = MakeButton(GroupBox1, "mgetid", 56, 56, 81, 25, QStringLiteral("Read"));
    mgetid->setToolTip(QStringLiteral("Read Unit ID code"));
    romfile = Make<QLineEdit>(GroupBox1, "romfile", 32, 96, 129, 21);
    romfile->setFont(srs::ui::TahomaFont(false));
    mopen = MakeButton(GroupBox1, "mopen", 56, 128, 81, 25, QStringLiteral("Open"));
    mopen->setToolTip(QStringLiteral("Open file"));
    flashprogress = Make<QProgressBar>(GroupBox1, "flashprogress", 16, 168, 161, 17);
    flashprogress->setRange(0, 100);
    flashprogress->setValue(0);
    flashprogress->setTextVisible(false);
    mflash = MakeButton(GroupBox1, "mflash", 56, 200, 81, 25, QStringLiteral("Start"));
    mflash->setToolTip(QStringLiteral("Start updating operation"));

    GroupBox3 = Make<QGroupBox>(this, "GroupBox3", 392, 96, 193, 113);
    GroupBox3->setTitle(QStringLiteral("Vehicle"));
    Label1 = MakeLabel(GroupBox3, "Label1", 24, 32, QStringLiteral("Year"), font());
    Label2 = MakeLabel(GroupBox3, "Label2", 24, 72, QStringLiteral("Model"), font());
    metai = MakeCombo(GroupBox3, "metai", 64, 28);
    for (const auto& year : srs::YearItems())
        metai->addItem(QString::fromStdString(year));
    metai->setCurrentIndex(-1);
    model = MakeCombo(GroupBox3, "model", 64, 68);

    GroupBox4 = Make<QGroupBox>(this, "GroupBox4", 24, 0, 329, 33);
    errcnt = MakeLabel(GroupBox4, "errcnt", 136, 12, QString(), srs::ui::TahomaFont(true));

    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setFileMode(QFileDialog::AnyFile); // a typed name need not exist
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setNameFilters(
        {QStringLiteral("All files (*)"), QStringLiteral("Bin files (*.bin)")});
    OpenDialog->selectNameFilter(OpenDialog->nameFilters().constFirst());
    // No default suffix: a literal "*.*" would turn a typed "fw" into "fw.*.*".

    // Tab order, parent by parent: the report, the fault button, then the
    // cable group, then the vehicle group.
    QWidget::setTabOrder(langas, mfaults);
    QWidget::setTabOrder(mfaults, mgetid);
    QWidget::setTabOrder(mgetid, romfile);
    QWidget::setTabOrder(romfile, mopen);
    QWidget::setTabOrder(mopen, mflash);
    QWidget::setTabOrder(mflash, metai);
    QWidget::setTabOrder(metai, model);

    connect(mfaults, &QPushButton::clicked, this, &TForm1::mfaultsClick);
    connect(mgetid, &QPushButton::clicked, this, &TForm1::mgetidClick);
    connect(mopen, &QPushButton::clicked, this, &TForm1::mopenClick);
    connect(mflash, &QPushButton::clicked, this, &TForm1::mflashClick);
    // The year box changes when an item is picked and when its text is edited.
    connect(metai, &QComboBox::activated, this, &TForm1::metaiChange);
    connect(metai->lineEdit(), &QLineEdit::textEdited, this, &TForm1::metaiChange);
}

void TForm1::FormCreate() {
    srs::PrimePort(core.Port);
}

int TForm1::SelectedIndex(const QComboBox* box) {
    const int i = box->currentIndex();
    if (i < 0 || box->currentText() != box->itemText(i)) return -1;
    return i;
}

bool TForm1::RunExclusive(const std::function<void()>& work) {
    if (busy_) return false;
    struct Busy {
        TForm1& f;
        explicit Busy(TForm1& form) : f(form) {
            f.busy_ = true;
            QCoreApplication::instance()->installEventFilter(&f);
        }
        ~Busy() {
            QCoreApplication::instance()->removeEventFilter(&f);
            f.busy_ = false;
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
    } busy(*this);
    work();
    // Input that came during the work is still queued; let it arrive while
    // the filter drops it, so that no click starts anything afterwards.
    QCoreApplication::processEvents();
    return true;
}

bool TForm1::IsOwnWindow(QObject* o) const {
    if (const auto* w = qobject_cast<QWidget*>(o)) {
        const QWidget* top = w->window();
        return top == this || (Form2 != nullptr && top == Form2);
    }
    if (const auto* win = qobject_cast<QWindow*>(o)) {
        return win == windowHandle() || (Form2 != nullptr && win == Form2->windowHandle());
    }
    return false;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (busy_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
            if (IsOwnWindow(watched)) return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing mid-exchange would leave the cable half way, maybe mid-update.
    if (busy_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TForm1::mgetidClick() {
    RunExclusive([this] { srs::ReadUnitId(core.Port, core.ComHandle, io_); });
}

void TForm1::mfaultsClick() {
    RunExclusive([this] {
        const int i = SelectedIndex(model);
        const std::string name = i >= 0 ? model->itemText(i).toStdString() : std::string();
        srs::ReadFaultCodes(core.Port, core.ComHandle, core.FaultData, io_, i >= 0, name);
    });
}

void TForm1::mopenClick() {
    RunExclusive([this] {
        if (OpenDialog->exec() != QDialog::Accepted) return;
        const QStringList files = OpenDialog->selectedFiles();
        if (files.isEmpty()) return;
        core.Rom.RomFileName = QFile::encodeName(files.constFirst()).toStdString();
        romfile->setText(QFile::decodeName(srs::FileNamePart(core.Rom.RomFileName).c_str()));
    });
}

void TForm1::mflashClick() {
    RunExclusive([this] {
        srs::StartUpdate(core.Port, core.ComHandle, core.Rom, io_, romfile->text().toStdString());
    });
}

void TForm1::metaiChange() {
    const int i = SelectedIndex(metai);
    if (i < 0) return;
    // Only the list is replaced; the text standing in the model box stays.
    const QString text = model->currentText();
    model->clear();
    for (const auto& name : srs::ModelsOfYear(metai->itemText(i).toInt()))
        model->addItem(QString::fromStdString(name));
    model->setCurrentIndex(-1);
    model->setEditText(text);
}
