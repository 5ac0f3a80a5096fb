// SPDX-License-Identifier: GPL-3.0-or-later
// Unit main: the main window. It hosts every control and hands each user
// action to the core, which does the work and reports through io().
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QAction>
#include <QMenu>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "settings/port_in_use.h"
#include "report/report.h"
#include "controller/state.h"
#include "rs232/ports.h"
#include "qt/windowio.h"

// TForm1: the main window class; Form1 is its one instance.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Controls, in creation order; each also carries its name as objectName.
    QPlainTextEdit* langas = nullptr; // the report area ("window" in Lithuanian)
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
    QComboBox* metai = nullptr; // the model year ("years")
    QComboBox* model = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLabel* errcnt = nullptr;
    QFileDialog* OpenDialog = nullptr;

    // The report area's context menu adds these to its standard items. The
    // shortcuts work wherever the focus is in the window.
    QAction* SaveReportAction = nullptr; // "Save report...", Ctrl+S
    QAction* PrintAction = nullptr;      // "Print...", Ctrl+P
    QAction* SaveLogAction = nullptr;    // "Save support log..."

    srs::UserIO& io() { return io_; }
    srs::ui::WindowIO& windowIO() { return io_; }

    // The core's state: ComHandle, FaultData, the update's fields, the port.
    srs::MainState core;

    // The port in use and where the choice came from; core.Port follows it.
    const srs::PortInUse& portInUse() const { return portInUse_; }
    void SetPortInUse(srs::PortInUse use);

    // The serial ports the "Cable port" submenu offers; tests stand in.
    std::function<std::vector<rs232::SerialPortInfo>()> listPorts = [] {
        return rs232::ListSerialPorts();
    };

    // The window's context menu ("Cable port", "About srsdiag"), made anew
    // each time; the caller owns it.
    QMenu* BuildWindowMenu();

    // Messages go to the sink when one is set, else to a real message box.
    void setMessageSink(srs::ui::MessageSink sink) { sink_ = std::move(sink); }
    const srs::ui::MessageSink& messageSink() const { return sink_; }

    // Runs work as the one exchange of the moment: refused (false) while
    // another runs. Meanwhile input aimed at the two windows is dropped, also
    // the input that arrived during the work and is delivered after it.
    bool RunExclusive(const std::function<void()>& work);
    bool busy() const { return busy_; }

    // The item selected in a box's list, or -1. Text typed into the box's
    // field is no choice, even while an earlier choice is still current.
    static int SelectedIndex(const QComboBox* box);

    // The report of the last fault read, while the window shows it; none
    // after a read that failed or had no model.
    std::optional<srs::report::Report> CurrentReport() const;
    // Writes the current report to path, PDF when the name ends in ".pdf",
    // else plain text; or the support log. Replaces a file only once the new
    // one is whole. A failure is told in a message box, with the reason.
    bool SaveReportTo(const QString& path);
    bool SaveLogTo(const QString& path);
    // The support log's header for this run and port.
    srs::LogHeader SupportLogHeader() const;

    void FormCreate();
    void mfaultsClick();
    void mgetidClick();
    void mopenClick();
    void mflashClick();
    void metaiChange();
    void langasContextMenu(const QPoint& pos);
    void SaveReportClick();
    void PrintClick();
    void SaveLogClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateActions();
    void ShowReportActions();
    bool IsOwnWindow(QObject* o) const;
    bool WriteFile(const QString& path, const QByteArray& content, const QString& what);
    QString ChooseSaveFile(const QString& title, const QString& name, const QStringList& filters);

    void ChoosePort(const std::string& value);
    void About();

    srs::ui::WindowIO io_;
    srs::PortInUse portInUse_;
    srs::ui::MessageSink sink_;
    bool busy_ = false;
    int modelYear_ = 0;                                // the year whose models the model list holds
    std::optional<srs::report::ReadContext> lastRead_; // of a read that was decoded
    QString saveDir_;                                  // where the last save went
};

extern TForm1* Form1; // the one main window

// The program icon, shared by both windows.
QIcon AppIcon();

// Labels are as wide as their text (3 pixels while empty) and one line high.
void FitToText(QLabel* label);
