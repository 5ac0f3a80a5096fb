// SPDX-License-Identifier: GPL-3.0-or-later
// Unit main: the main window on Qt. It builds its controls from the layout
// table, hands each user action to the controller and draws what the
// controller tells it; what a click means is decided there, not here.
#pragma once

#include <functional>
#include <utility>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "controller/controller.h"
#include "controller/view.h"
#include "qt/launcher_progress.h"

class TForm2;

namespace srs::qt {

// Where messages go; tests answer them here instead of on screen.
using MessageSink = std::function<void(const Message&)>;

// The real thing: a modal box without owner, OK only, the detail behind
// "Show Details...". Each '\r' of the text breaks the line.
void ShowMessageBox(const Message& m);

// Runs what when the action is chosen, once the event that chose it has
// returned: from a menu, what opens a dialog or a box spins event loops, and
// one of them would delete the menu (it goes when it closes) while its key or
// mouse handler is still running. Nothing runs once context is gone.
void OnChosen(QAction* action, QObject* context, std::function<void()> what);

} // namespace srs::qt

// TForm1: the main window class; Form1 is its one instance.
class TForm1 : public QWidget, public srs::MainView {
    Q_OBJECT

public:
    explicit TForm1(srs::ControllerOptions options, QWidget* parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Controls, in creation order; each also carries its name as objectName.
    QPlainTextEdit* langas = nullptr; // the report area
    QPushButton* mfaults = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* unitid = nullptr;
    QPushButton* mgetid = nullptr;
    QLineEdit* romfile = nullptr;
    QPushButton* mopen = nullptr;
    QProgressBar* flashprogress = nullptr;
    QPushButton* mflash = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* metai = nullptr; // the model year
    QComboBox* model = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLabel* errcnt = nullptr;
    QFileDialog* OpenDialog = nullptr;

    // The report area's entries that have a shortcut, or keep the window's
    // choice: the shortcuts work wherever the focus is in the window.
    QAction* SaveReportAction = nullptr; // "Save report...", Ctrl+S
    QAction* PrintAction = nullptr;      // "Print...", Ctrl+P
    QAction* SaveLogAction = nullptr;    // "Save support log..."

    srs::Controller& controller() { return controller_; }
    const srs::Controller& controller() const { return controller_; }

    // The wait window this one shows during a fault read.
    void SetWaitWindow(TForm2* wait) { wait_ = wait; }

    // The window's context menu ("Cable port", "Language", "About srsdiag"),
    // made anew each time; the caller owns it.
    QMenu* BuildWindowMenu();
    // The report area's context menu, from the controller's entries, made
    // anew each time; the caller owns it.
    QMenu* BuildReportMenu();
    void RunReportCommand(srs::ReportCommand command);

    // Messages go to the sink when one is set, else to a real message box.
    void setMessageSink(srs::qt::MessageSink sink) { sink_ = std::move(sink); }

    // The item selected in a box's list, or -1. Text typed into the box's
    // field is no choice, even while an earlier choice is still current.
    static int SelectedIndex(const QComboBox* box);

    // The program was told to end (SIGTERM, SIGHUP): the exchange that runs
    // stops at its next frame's boundary, a file or print dialog is
    // cancelled, and once the action is over (its last box confirmed) the
    // program ends as closing the window ends it. Logging out is not this:
    // the session ends the program itself.
    void EndProgram();

    // The handlers: each forwards to the controller.
    void mfaultsClick();
    void mgetidClick();
    void mopenClick();
    void mflashClick();
    void metaiChange();
    void langasContextMenu(const QPoint& pos);
    void SaveReportClick();
    void PrintClick();
    void SaveLogClick();

    // srs::MainView
    void ShowMessage(const srs::Message& m) override;
    void SetCaption(const std::string& caption) override;
    void ShowLanguage() override;
    void ClearReport() override;
    void AppendReportLine(const std::string& line) override;
    void SetFaultCount(const std::string& caption) override;
    void SetFaultCountHint(const std::string& hint) override;
    void SetUnitId(const std::string& text) override;
    void SetModelItems(const std::vector<std::string>& models) override;
    void SetFirmwareFileText(const std::string& text) override;
    void SetCableButtonsEnabled(bool enabled) override;
    void SetFlashProgress(int position, int maximum) override;
    void SetReportActionsEnabled(bool enabled) override;
    void RepaintMain() override;
    void ShowWait() override;
    void SetWaitProgress(int position) override;
    void HideWait() override;
    void HoldInput(bool hold) override;
    void Pump() override;
    void SetOutsideProgress(srs::OutsideProgress state, int percent) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateActions();
    void SetOpenFilters();
    void SetActionTexts();
    QAction* WindowAction(srs::ReportCommand command) const;
    bool IsOwnWindow(QObject* o) const;
    QString ChooseSaveFile(const QString& title, const QString& name,
                           const std::vector<srs::FileType>& types);

    srs::Controller controller_;
    TForm2* wait_ = nullptr;
    srs::qt::MessageSink sink_;
    srs::qt::LauncherProgress launcher_;
    bool holding_ = false;
    bool ending_ = false; // told to end while an action ran
    int reportLines_ = 0;
    QString saveDir_; // where the last save went
};

extern TForm1* Form1; // the one main window

// The program icon, shared by both windows.
QIcon AppIcon();

// Labels are as wide as their text (3 pixels while empty) and one line high.
void FitToText(QLabel* label);
