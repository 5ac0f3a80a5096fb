// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSessionManager>
#include <QSpacerItem>
#include <QStringList>
#include <QTextCursor>
#include <QTextEdit>
#include <QWindow>

#include "base/text.h"
#include "qt/build.h"
#include "qt/look.h"
#include "qt/wait_window.h"
#include "report/report_pdf.h"

TForm1* Form1 = nullptr;

namespace {

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

// A text of the program's, in UTF-8.
QString Q(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string Std(const QString& s) {
    return s.toStdString();
}

// A dialog's answer as the controller takes it.
std::optional<std::filesystem::path> SavePathOf(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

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

namespace srs::qt {

void ShowMessageBox(const Message& m) {
    QMessageBox box; // no owner window, like every message of the program
    box.setWindowTitle(Text(m.title));
    switch (m.icon) {
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    box.setTextFormat(Qt::PlainText);
    box.setText(Text(m.text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    if (!m.detail.empty()) {
        box.setDetailedText(Text(m.detail));
        // Wide enough for its caption and for the detail's lines: the box
        // otherwise takes the width of its text alone.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(new QSpacerItem(box.fontMetrics().averageCharWidth() * 64, 0,
                                          QSizePolicy::Minimum, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void OnChosen(QAction* action, QObject* context, std::function<void()> what) {
    QObject::connect(action, &QAction::triggered, context, [context, what = std::move(what)] {
        QMetaObject::invokeMethod(context, what, Qt::QueuedConnection);
    });
}

} // namespace srs::qt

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

TForm1::TForm1(srs::ControllerOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      controller_(*this, std::move(options)) {
    namespace layout = srs::layout;
    srs::qt::UseQtTranslations(); // the controller has set the language
    setObjectName(QString::fromLatin1(layout::MainFrame.name));
    setWindowTitle(Q(srs::tr(layout::MainFrame.caption)));
    setWindowIcon(AppIcon());
    setFont(srs::qt::FaceFont(layout::Face::Window));
    setFixedSize(layout::MainFrame.clientWidth, layout::MainFrame.clientHeight);
    move(layout::MainFrame.left, layout::MainFrame.top);
    CreateControls();
    CreateActions();
    // Logging out while an exchange runs ends it as a signal would.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { controller_.SessionEnds(); });
    controller_.FormCreate();
}

TForm1::~TForm1() {
    delete wait_; // while this window is whole: it tells this one it goes
    if (holding_) QCoreApplication::instance()->removeEventFilter(this);
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateControls() {
    srs::qt::Built built = srs::qt::BuildControls(this, srs::layout::MainControls);
    built.Take(srs::layout::names::Report, langas);
    built.Take(srs::layout::names::ReadFaults, mfaults);
    built.Take(srs::layout::names::CableBox, GroupBox1);
    built.Take(srs::layout::names::UnitIdBox, GroupBox2);
    built.Take(srs::layout::names::UnitId, unitid);
    built.Take(srs::layout::names::ReadId, mgetid);
    built.Take(srs::layout::names::RomFile, romfile);
    built.Take(srs::layout::names::OpenFile, mopen);
    built.Take(srs::layout::names::FlashProgress, flashprogress);
    built.Take(srs::layout::names::Flash, mflash);
    built.Take(srs::layout::names::VehicleBox, GroupBox3);
    built.Take(srs::layout::names::YearLabel, Label1);
    built.Take(srs::layout::names::ModelLabel, Label2);
    built.Take(srs::layout::names::Year, metai);
    built.Take(srs::layout::names::Model, model);
    built.Take(srs::layout::names::CountBox, GroupBox4);
    built.Take(srs::layout::names::Count, errcnt);
    srs::qt::SetTabChain(this, srs::layout::MainFrame);

    for (const auto& year : srs::Controller::YearItems())
        metai->addItem(Text(year));
    metai->setCurrentIndex(-1);

    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setFileMode(QFileDialog::AnyFile); // a typed name need not exist
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    SetOpenFilters();
    // No default suffix: a literal "*.*" would turn a typed "fw" into "fw.*.*".

    connect(mfaults, &QPushButton::clicked, this, &TForm1::mfaultsClick);
    connect(mgetid, &QPushButton::clicked, this, &TForm1::mgetidClick);
    connect(mopen, &QPushButton::clicked, this, &TForm1::mopenClick);
    connect(mflash, &QPushButton::clicked, this, &TForm1::mflashClick);
    // The year box changes when an item is picked and when its text is edited.
    connect(metai, &QComboBox::activated, this, &TForm1::metaiChange);
    connect(metai->lineEdit(), &QLineEdit::textEdited, this, &TForm1::metaiChange);
}

void TForm1::SetOpenFilters() {
    QStringList filters;
    for (const auto& f : srs::layout::OpenFilters) {
        // Qt's "*" is what "*.*" means on Windows: every file, dot or not.
        const QString pattern =
            f.pattern == "*.*" ? QStringLiteral("*") : QString::fromLatin1(f.pattern);
        filters << QStringLiteral("%1 (%2)").arg(Q(srs::tr(f.name)), pattern);
    }
    OpenDialog->setNameFilters(filters);
    OpenDialog->selectNameFilter(filters.constFirst());
}

// The window's actions carry the shortcuts, wherever the focus is; their
// texts are the menu's.
void TForm1::SetActionTexts() {
    for (const auto& entry : controller_.ReportMenu({})) {
        if (QAction* a = WindowAction(entry.command)) a->setText(Text(entry.label));
    }
}

QAction* TForm1::WindowAction(srs::ReportCommand command) const {
    switch (command) {
    case srs::ReportCommand::SaveReport:
        return SaveReportAction;
    case srs::ReportCommand::Print:
        return PrintAction;
    case srs::ReportCommand::SaveLog:
        return SaveLogAction;
    default:
        return nullptr;
    }
}

void TForm1::CreateActions() {
    SaveReportAction = new QAction(this);
    SaveReportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    PrintAction = new QAction(this);
    PrintAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    SaveLogAction = new QAction(this);
    SaveReportAction->setObjectName(QStringLiteral("SaveReportAction"));
    PrintAction->setObjectName(QStringLiteral("PrintAction"));
    SaveLogAction->setObjectName(QStringLiteral("SaveLogAction"));
    SetActionTexts();
    for (QAction* a : {SaveReportAction, PrintAction, SaveLogAction}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a); // so that the shortcuts work without the menu
    }
    srs::qt::OnChosen(SaveReportAction, this, [this] { SaveReportClick(); });
    srs::qt::OnChosen(PrintAction, this, [this] { PrintClick(); });
    srs::qt::OnChosen(SaveLogAction, this, [this] { SaveLogClick(); });
    SetReportActionsEnabled(controller_.CanSaveReport());

    langas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(langas, &QWidget::customContextMenuRequested, this, &TForm1::langasContextMenu);
}

int TForm1::SelectedIndex(const QComboBox* box) {
    const int i = box->currentIndex();
    if (i < 0 || box->currentText() != box->itemText(i)) return -1;
    return i;
}

// --- what the user does

void TForm1::mgetidClick() {
    controller_.ReadUnitId();
}

void TForm1::mfaultsClick() {
    controller_.ReadFaults(SelectedIndex(model));
}

void TForm1::mopenClick() {
    controller_.ChooseFirmwareFile([this]() -> std::optional<srs::ChosenFile> {
        const int result = OpenDialog->exec();
        CloseLeftPopups();
        if (result != QDialog::Accepted) return std::nullopt;
        const QStringList files = OpenDialog->selectedFiles();
        if (files.isEmpty()) return std::nullopt;
        const std::string path = QFile::encodeName(files.constFirst()).toStdString();
        return srs::ChosenFile{path, Std(QFile::decodeName(srs::text::FileNamePart(path).c_str()))};
    });
}

void TForm1::mflashClick() {
    controller_.StartUpdate(Std(romfile->text()));
}

void TForm1::metaiChange() {
    controller_.YearChosen(SelectedIndex(metai));
}

QMenu* TForm1::BuildReportMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("reportMenu"));
    const QTextCursor cursor = langas->textCursor();
    const srs::ReportArea area{cursor.hasSelection(), !langas->document()->isEmpty(), true};
    for (const auto& entry : controller_.ReportMenu(area)) {
        if (entry.groupStart) menu->addSeparator();
        // Copy and Select All as the toolkit's own menu gives them, with its
        // keys; the report's entries with the window's shortcuts.
        const QAction* own = WindowAction(entry.command);
        QString text = own != nullptr ? Text(entry.label) : Text(entry.keyed);
        const QKeySequence keys = own != nullptr ? own->shortcut()
                                  : entry.command == srs::ReportCommand::Copy
                                      ? QKeySequence::Copy
                                      : QKeySequence::SelectAll;
        if (!keys.isEmpty()) text += QLatin1Char('\t') + keys.toString(QKeySequence::NativeText);
        QAction* a = menu->addAction(text);
        if (own != nullptr) a->setObjectName(own->objectName());
        a->setEnabled(entry.enabled);
        srs::qt::OnChosen(a, this, [this, command = entry.command] { RunReportCommand(command); });
    }
    return menu;
}

void TForm1::RunReportCommand(srs::ReportCommand command) {
    switch (command) {
    case srs::ReportCommand::Copy:
        langas->copy();
        break;
    case srs::ReportCommand::SelectAll:
        langas->selectAll();
        break;
    case srs::ReportCommand::SaveReport:
        SaveReportClick();
        break;
    case srs::ReportCommand::Print:
        PrintClick();
        break;
    case srs::ReportCommand::SaveLog:
        SaveLogClick();
        break;
    }
}

void TForm1::langasContextMenu(const QPoint& pos) {
    QMenu* menu = BuildReportMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(langas->viewport()->mapToGlobal(pos));
}

QString TForm1::ChooseSaveFile(const QString& title, const QString& name,
                               const std::vector<srs::FileType>& types) {
    QFileDialog dialog(this, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const auto& type : types)
        filters << Text(type.label);
    dialog.setNameFilters(filters);
    // A name typed without a suffix takes the chosen type's.
    auto suffixOf = [&](const QString& filter) {
        const qsizetype i = filters.indexOf(filter);
        if (i < 0) return QString();
        return Text(srs::SuffixOf(types[static_cast<std::size_t>(i)])).mid(1);
    };
    dialog.setDefaultSuffix(suffixOf(filters.value(0)));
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
    controller_.SaveReportAs([this](const std::string& offered) {
        // TRANSLATORS: Title of the save dialog.
        return SavePathOf(ChooseSaveFile(Q(srs::tr("Save report")), Text(offered),
                                         controller_.SaveFileTypes(srs::SavedFile::Report)));
    });
}

void TForm1::PrintClick() {
    controller_.PrintReport([this](const srs::report::Report& report) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(Text(srs::report::SuggestedName(report, "")));
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted) srs::report::Paint(report, printer);
        return std::string();
    });
}

void TForm1::SaveLogClick() {
    controller_.SaveSupportLogAs([this](const std::string& offered) {
        // TRANSLATORS: Title of the save dialog.
        return SavePathOf(ChooseSaveFile(Q(srs::tr("Save support log")), Text(offered),
                                         controller_.SaveFileTypes(srs::SavedFile::SupportLog)));
    });
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing mid-exchange would leave the cable half way, maybe mid-update;
    // the caption says so while an update runs.
    if (!controller_.CanClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// --- what the controller shows

void TForm1::ShowMessage(const srs::Message& m) {
    if (sink_)
        sink_(m);
    else
        srs::qt::ShowMessageBox(m);
}

void TForm1::SetCaption(const std::string& caption) {
    setWindowTitle(Text(caption));
}

void TForm1::ShowLanguage() {
    srs::qt::UseQtTranslations();
    setFont(srs::qt::FaceFont(srs::layout::Face::Window));
    srs::qt::ShowTexts(this, srs::layout::MainControls);
    if (wait_ != nullptr) {
        wait_->setFont(srs::qt::FaceFont(srs::layout::Face::Window));
        srs::qt::ShowTexts(wait_, srs::layout::WaitControls);
    }
    SetOpenFilters();
    SetActionTexts();
}

void TForm1::ClearReport() {
    langas->clear();
    reportLines_ = 0;
}

// One line per call, an empty one included: appendPlainText() would swallow
// empty lines at the top of the report.
void TForm1::AppendReportLine(const std::string& line) {
    QTextCursor c(langas->document());
    c.movePosition(QTextCursor::End);
    if (reportLines_ > 0) c.insertBlock();
    c.insertText(Text(line));
    ++reportLines_;
}

void TForm1::SetFaultCount(const std::string& caption) {
    errcnt->setText(Text(caption));
    FitToText(errcnt);
}

void TForm1::SetFaultCountHint(const std::string& hint) {
    errcnt->setToolTip(Text(hint));
}

void TForm1::SetUnitId(const std::string& text) {
    unitid->setText(Text(text));
    FitToText(unitid);
}

// Only the list is replaced; the text standing in the model box stays.
void TForm1::SetModelItems(const std::vector<std::string>& models) {
    const QString text = model->currentText();
    model->clear();
    for (const auto& name : models)
        model->addItem(Text(name));
    model->setCurrentIndex(-1);
    model->setEditText(text);
}

void TForm1::SetFirmwareFileText(const std::string& text) {
    romfile->setText(Text(text));
}

void TForm1::SetCableButtonsEnabled(bool enabled) {
    mgetid->setEnabled(enabled);
    mflash->setEnabled(enabled);
    mopen->setEnabled(enabled);
}

void TForm1::SetFlashProgress(int position, int maximum) {
    flashprogress->setRange(0, maximum);
    flashprogress->setValue(position);
    flashprogress->repaint();
}

void TForm1::SetReportActionsEnabled(bool enabled) {
    SaveReportAction->setEnabled(enabled);
    PrintAction->setEnabled(enabled);
}

void TForm1::RepaintMain() {
    repaint();
}

void TForm1::ShowWait() {
    if (wait_ != nullptr) wait_->show();
}

void TForm1::SetWaitProgress(int position) {
    if (wait_ == nullptr) return;
    wait_->ProgressBar1->setValue(position);
    wait_->repaint();
}

void TForm1::HideWait() {
    if (wait_ != nullptr) wait_->hide();
}

void TForm1::HoldInput(bool hold) {
    if (hold == holding_) return;
    if (hold) {
        holding_ = true;
        QCoreApplication::instance()->installEventFilter(this);
        return;
    }
    // Input that came during the work is still queued; let it arrive while
    // the filter drops it, so that no click starts anything afterwards.
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(this);
    holding_ = false;
    // Told to end meanwhile: once the action has returned.
    if (ending_) QMetaObject::invokeMethod(this, &TForm1::EndProgram, Qt::QueuedConnection);
}

void TForm1::EndProgram() {
    if (!controller_.Busy()) {
        ending_ = false;
        QCoreApplication::quit(); // closes what is open, then the window
        return;
    }
    ending_ = true;
    controller_.SessionEnds();
    // A dialog that asks would wait for an answer nobody gives; a message
    // box stays until it is confirmed.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog != nullptr && dialog->isVisible() && qobject_cast<QMessageBox*>(w) == nullptr)
            dialog->reject();
    }
}

void TForm1::Pump() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm1::SetOutsideProgress(srs::OutsideProgress state, int percent) {
    launcher_.Show(state, percent);
}

bool TForm1::IsOwnWindow(QObject* o) const {
    if (const auto* w = qobject_cast<QWidget*>(o)) {
        const QWidget* top = w->window();
        return top == this || (wait_ != nullptr && top == wait_);
    }
    if (const auto* win = qobject_cast<QWindow*>(o)) {
        return win == windowHandle() || (wait_ != nullptr && win == wait_->windowHandle());
    }
    return false;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (holding_) {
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
