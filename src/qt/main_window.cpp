// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/main_window.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStringList>
#include <QWindow>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/save_file.h"
#include "base/text.h"
#include "cable/identity.h"
#include "cable/port.h"
#include "faults/catalogue.h"
#include "faults/read.h"
#include "qt/wait_window.h"
#include "qt/build.h"
#include "qt/look.h"
#include "report/report_pdf.h"
#include "update/flash.h"

TForm1* Form1 = nullptr;

namespace {

// A name typed into a file dialog and confirmed with Enter leaves the
// dialog's completion list open after the dialog has closed. The next click,
// on Start say, would only close the list and be lost.
void CloseLeftPopups() {
    for (int guard = 0; guard < 8; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr) return;
        popup->close();
    }
}

} // namespace

QIcon AppIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/srsdiag/srsdiag-%1.png").arg(size), QSize(size, size));
    return icon;
}

void FitToText(QLabel* label) {
    const QFontMetrics fm(label->font());
    const QString text = label->text();
    label->resize(text.isEmpty() ? 3 : fm.horizontalAdvance(text), fm.height());
}

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      io_(*this) {
    namespace layout = srs::layout;
    setObjectName(QString::fromLatin1(layout::MainFrame.name));
    setWindowTitle(QString::fromLatin1(layout::MainFrame.caption));
    setWindowIcon(AppIcon());
    setFont(srs::ui::FaceFont(layout::Face::Window));
    setFixedSize(layout::MainFrame.clientWidth, layout::MainFrame.clientHeight);
    move(layout::MainFrame.left, layout::MainFrame.top);
    CreateControls();
    CreateActions();
    SetPortInUse(srs::FindPortInUse());
    FormCreate();
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateControls() {
    srs::ui::Built built = srs::ui::BuildControls(this, srs::layout::MainControls);
    built.Take("langas", langas);
    built.Take("mfaults", mfaults);
    built.Take("GroupBox1", GroupBox1);
    built.Take("GroupBox2", GroupBox2);
    built.Take("unitid", unitid);
    built.Take("mgetid", mgetid);
    built.Take("romfile", romfile);
    built.Take("mopen", mopen);
    built.Take("flashprogress", flashprogress);
    built.Take("mflash", mflash);
    built.Take("GroupBox3", GroupBox3);
    built.Take("Label1", Label1);
    built.Take("Label2", Label2);
    built.Take("metai", metai);
    built.Take("model", model);
    built.Take("GroupBox4", GroupBox4);
    built.Take("errcnt", errcnt);
    srs::ui::SetTabChain(this, srs::layout::MainFrame);

    for (const auto& year : srs::YearItems())
        metai->addItem(QString::fromStdString(year));
    metai->setCurrentIndex(-1);

    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setFileMode(QFileDialog::AnyFile); // a typed name need not exist
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    QStringList filters;
    for (const auto& f : srs::layout::OpenFilters) {
        // Qt's "*" is what "*.*" means on Windows: every file, dot or not.
        const QString pattern =
            f.pattern == "*.*" ? QStringLiteral("*") : QString::fromLatin1(f.pattern);
        filters << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(f.name), pattern);
    }
    OpenDialog->setNameFilters(filters);
    OpenDialog->selectNameFilter(filters.constFirst());
    // No default suffix: a literal "*.*" would turn a typed "fw" into "fw.*.*".

    connect(mfaults, &QPushButton::clicked, this, &TForm1::mfaultsClick);
    connect(mgetid, &QPushButton::clicked, this, &TForm1::mgetidClick);
    connect(mopen, &QPushButton::clicked, this, &TForm1::mopenClick);
    connect(mflash, &QPushButton::clicked, this, &TForm1::mflashClick);
    // The year box changes when an item is picked and when its text is edited.
    connect(metai, &QComboBox::activated, this, &TForm1::metaiChange);
    connect(metai->lineEdit(), &QLineEdit::textEdited, this, &TForm1::metaiChange);
}

void TForm1::CreateActions() {
    SaveReportAction = new QAction(QStringLiteral("Save report..."), this);
    SaveReportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    PrintAction = new QAction(QStringLiteral("Print..."), this);
    PrintAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    SaveLogAction = new QAction(QStringLiteral("Save support log..."), this);
    for (QAction* a : {SaveReportAction, PrintAction, SaveLogAction}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a); // so that the shortcuts work without the menu
    }
    connect(SaveReportAction, &QAction::triggered, this, &TForm1::SaveReportClick);
    connect(PrintAction, &QAction::triggered, this, &TForm1::PrintClick);
    connect(SaveLogAction, &QAction::triggered, this, &TForm1::SaveLogClick);
    ShowReportActions();

    langas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(langas, &QWidget::customContextMenuRequested, this, &TForm1::langasContextMenu);
}

// Nothing to save or print while the report area holds no current result.
void TForm1::ShowReportActions() {
    SaveReportAction->setEnabled(lastRead_.has_value());
    PrintAction->setEnabled(lastRead_.has_value());
}

void TForm1::langasContextMenu(const QPoint& pos) {
    QMenu* menu = langas->createStandardContextMenu(pos);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    menu->addAction(SaveReportAction);
    menu->addAction(PrintAction);
    menu->addSeparator();
    menu->addAction(SaveLogAction);
    menu->popup(langas->viewport()->mapToGlobal(pos));
}

std::optional<srs::report::Report> TForm1::CurrentReport() const {
    if (!lastRead_) return std::nullopt;
    srs::report::ReadContext read = *lastRead_;
    if (!unitid->text().isEmpty()) read.unitId = unitid->text().toStdString();
    return srs::report::Build(core, read);
}

srs::LogHeader TForm1::SupportLogHeader() const {
    return srs::MakeLogHeader("Qt " + std::string(qVersion()), core.Port);
}

bool TForm1::WriteFile(const QString& path, const QByteArray& content, const QString& what) {
    // The old file stays until the new one is whole on disk. Unbuffered, a
    // disk that fills up shows as a short write: Qt would commit the part.
    QSaveFile file(path);
    QString reason;
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        errno = 0;
        const qint64 written = file.write(content);
        if (written != content.size()) {
            reason = written < 0 || errno == 0 ? file.errorString()
                                               : QString::fromLocal8Bit(std::strerror(errno));
            file.cancelWriting(); // the temporary file goes with the object
        } else if (!file.commit()) {
            reason = file.errorString();
        }
    } else {
        reason = file.errorString();
    }
    if (reason.isEmpty()) return true;
    io_.ShowMessage(srs::NotSavedText(what.toStdString(),
                                      QDir::toNativeSeparators(path).toStdString(),
                                      reason.toStdString()),
                    "Error", srs::Icon::Error);
    return false;
}

bool TForm1::SaveReportTo(const QString& path) {
    const auto report = CurrentReport();
    if (!report) return false;
    QByteArray content;
    if (srs::report::FormatOf(QFile::encodeName(path).toStdString()) ==
        srs::report::FileFormat::Pdf) {
        QBuffer buffer(&content);
        buffer.open(QIODevice::WriteOnly);
        srs::report::WritePdf(*report, buffer);
    } else {
        content = QByteArray::fromStdString(srs::report::Text(*report));
    }
    return WriteFile(path, content, QStringLiteral("report"));
}

bool TForm1::SaveLogTo(const QString& path) {
    return WriteFile(path, QByteArray::fromStdString(io_.log().Text(SupportLogHeader())),
                     QStringLiteral("support log"));
}

QString TForm1::ChooseSaveFile(const QString& title, const QString& name,
                               const QStringList& filters) {
    QFileDialog dialog(this, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // A name typed without a suffix takes the chosen filter's.
    auto suffixOf = [](const QString& filter) {
        const qsizetype dot = filter.indexOf(QLatin1String("(*."));
        return dot < 0 ? QString() : filter.mid(dot + 3).chopped(1);
    };
    dialog.setDefaultSuffix(suffixOf(filters.constFirst()));
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&](const QString& f) { dialog.setDefaultSuffix(suffixOf(f)); });
    dialog.setDirectory(saveDir_.isEmpty() ? QDir::homePath() : saveDir_);
    dialog.selectFile(name);
    const int result = dialog.exec();
    CloseLeftPopups();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString path = dialog.selectedFiles().constFirst();
    saveDir_ = QFileInfo(path).absolutePath();
    return path;
}

void TForm1::SaveReportClick() {
    const auto report = CurrentReport();
    if (!report) return;
    const QString path =
        ChooseSaveFile(QStringLiteral("Save report"),
                       QString::fromStdString(srs::report::SuggestedName(*report, ".pdf")),
                       {QStringLiteral("PDF files (*.pdf)"), QStringLiteral("Text files (*.txt)")});
    if (!path.isEmpty()) SaveReportTo(path);
}

void TForm1::PrintClick() {
    const auto report = CurrentReport();
    if (!report) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(srs::report::SuggestedName(*report, "")));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    srs::report::Paint(*report, printer);
}

void TForm1::SaveLogClick() {
    const QString path = ChooseSaveFile(QStringLiteral("Save support log"),
                                        QString::fromStdString(srs::SupportLogName()),
                                        {QStringLiteral("Text files (*.txt)")});
    if (!path.isEmpty()) SaveLogTo(path);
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
    RunExclusive([this] {
        io_.log().BeginExchange(srs::exchange::ReadUnitId);
        srs::ReadUnitId(core.Port, core.ComHandle, io_);
    });
}

void TForm1::mfaultsClick() {
    RunExclusive([this] {
        const int i = SelectedIndex(model);
        const std::string name = i >= 0 ? model->itemText(i).toStdString() : std::string();
        lastRead_.reset();
        ShowReportActions();
        io_.log().BeginExchange(srs::exchange::ReadFaults(i >= 0, modelYear_, name));
        const auto when = std::chrono::system_clock::now();
        srs::ReadFaultCodes(core.Port, core.ComHandle, core.FaultData, io_, i >= 0, name);
        // The read sets the count only once it has decoded its data.
        if (!errcnt->text().isEmpty())
            lastRead_ = srs::report::ReadContext{modelYear_, name, when, {}};
        ShowReportActions();
    });
}

void TForm1::mopenClick() {
    RunExclusive([this] {
        const int result = OpenDialog->exec();
        CloseLeftPopups();
        if (result != QDialog::Accepted) return;
        const QStringList files = OpenDialog->selectedFiles();
        if (files.isEmpty()) return;
        core.Rom.RomFileName = QFile::encodeName(files.constFirst()).toStdString();
        romfile->setText(QFile::decodeName(srs::text::FileNamePart(core.Rom.RomFileName).c_str()));
    });
}

void TForm1::mflashClick() {
    RunExclusive([this] {
        io_.log().BeginExchange(srs::exchange::Update(romfile->text().toStdString()));
        srs::StartUpdate(core.Port, core.ComHandle, core.Rom, io_, romfile->text().toStdString());
    });
}

void TForm1::metaiChange() {
    const int i = SelectedIndex(metai);
    if (i < 0) return;
    // Only the list is replaced; the text standing in the model box stays.
    const QString text = model->currentText();
    model->clear();
    modelYear_ = metai->itemText(i).toInt();
    for (const auto& name : srs::ModelsOfYear(modelYear_))
        model->addItem(QString::fromStdString(name));
    model->setCurrentIndex(-1);
    model->setEditText(text);
}
