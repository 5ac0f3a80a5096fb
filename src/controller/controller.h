// SPDX-License-Identifier: GPL-3.0-or-later
// What every window of the program does, written once and without a
// toolkit: one call per user action, the state that lives between actions,
// and the rules of what is shown, cleared, enabled, logged and saved. A
// front end builds its controls from the layout table, forwards each event
// here and draws what this tells its MainView.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cable/connection_check.h"
#include "cable/identity.h"
#include "controller/layout.h"
#include "controller/port_menu.h"
#include "controller/report_menu.h"
#include "controller/state.h"
#include "controller/view.h"
#include "faults/fault_io.h"
#include "faults/read.h"
#include "report/report.h"
#include "report/report_file.h"
#include "settings/environment.h"
#include "settings/port_in_use.h"
#include "supportlog/supportlog.h"
#include "update/flash.h"
#include "update/update_io.h"

namespace srs {

struct ControllerOptions {
    // What the program's start found: SRSDIAG_COM1, the settings file, the
    // trace file, the user's languages (a browser page gives its
    // navigator.languages there). The controller sets the process's
    // language from the saved choice and these when it is made.
    Environment environment;
    // The toolkit for the support log's header: "Qt 6.4.2", "Win32".
    std::string toolkit = "none";
    // The system for that header, where the program's own cannot tell it (a
    // browser page names the browser's); empty: OperatingSystem().
    std::string system;
    // The serial ports that exist now.
    ListPorts listPorts = MachinePorts;
    // Where the connection check looks for who holds a port and which
    // drivers run; tests give made-up ones.
    rs232::SystemRoots systemRoots;
    // The build's PDF writer, if it has one; a .pdf name is refused without,
    // and the refusal tells how this front end makes a PDF instead, where
    // it can: the whole reason, in English, shown through tr().
    report::PdfWriter pdf;
    std::string pdfInstead;
    // The procedures the actions run. The controller decides by what they
    // return; tests put procedures here that show nothing.
    struct Procedures {
        std::function<IdentityRead(const CablePort&, UserIO&)> readUnitId = srs::ReadUnitId;
        std::function<FaultRead(const CablePort&, FaultBuffer&, FaultReadIO&, bool,
                                const std::string&)>
            readFaults = ReadFaultCodes;
        std::function<UpdateRun(const CablePort&, UpdateState&, UpdateIO&, const std::string&)>
            startUpdate = srs::StartUpdate;
    } procedures;
};

// Asks the user where to save, offering a name; nothing when cancelled.
using AskSavePath = std::function<std::optional<std::filesystem::path>(const std::string& offered)>;

// A file the user picked in the Open dialog: the path the loader opens and
// the name the file's box shows.
struct ChosenFile {
    std::string path;
    std::string shownName;
};

class Controller {
public:
    Controller(MainView& view, ControllerOptions options);
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // What the windows show besides the laid-out texts.
    static std::vector<std::string> YearItems();
    std::string Caption() const;
    // The menus' entries as they stand now; while an action runs every
    // entry is disabled, so that a menu that opens then tells why nothing
    // would happen.
    std::vector<MenuEntry> PortMenu() const;
    std::vector<MenuEntry> LanguageMenu() const;
    MenuEntry AboutEntry() const; // "About srsdiag", value "about"
    // "Check the connection...", value "check"; disabled while an action runs.
    MenuEntry CheckEntry() const;
    std::string AboutText() const;
    std::vector<ReportMenuEntry> ReportMenu(const ReportArea& area) const;
    // The save dialog's types, the first the one the offered name has.
    std::vector<FileType> SaveFileTypes(SavedFile what) const;

    // The user's actions, each run to its end. An action that would talk to
    // the cable or open a dialog is refused (false) while another runs.
    void FormCreate();               // the window was made: prime the port
    void YearChosen(int yearIndex);  // an item of the year list; -1 is none
    bool ReadUnitId();               // Read
    bool ReadFaults(int modelIndex); // Read fault codes; -1: no model picked
    bool ChooseFirmwareFile(const std::function<std::optional<ChosenFile>()>& ask); // Open
    bool StartUpdate(const std::string& fileBoxText);                               // Start
    void ChoosePort(const std::string& value); // an entry of the "Cable port" menu
    // An entry of the "Language" menu: shown at once and saved in the
    // settings file, where there is one.
    void ChooseLanguage(const std::string& value);
    void About(); // refused while another action runs
    // "Check the connection...": the check over the port in use, its result
    // in one box with everything it saw as the detail. Reads nothing from
    // the car. Refused (false) while another action runs.
    bool CheckConnection();
    // The browser's port chooser was closed without a port, or showed none:
    // the help people need there (a data cable, the drivers, Linux's
    // group and brltty). Refused while another action runs.
    void NoPortChosen();

    // The report to keep: the last fault read's, while the report area shows
    // what it read.
    bool CanSaveReport() const;
    std::optional<report::Report> CurrentReport() const;
    // A name to offer for the report ("srsdiag-1998-Astra-F-...") and the log.
    std::string SuggestedReportName(const std::string& suffix) const;
    static std::string SuggestedLogName();
    // "Save report...", "Save support log...", "Print...": the dialog that
    // asks runs as the action of the moment. A report is offered as PDF
    // where the build writes PDF, else as text. print returns why the report
    // was not printed, or "".
    bool SaveReportAs(const AskSavePath& ask);
    bool SaveSupportLogAs(const AskSavePath& ask);
    bool PrintReport(const std::function<std::string(const report::Report&)>& print);
    // Writes the report in the format its name asks for (JSON, PDF where
    // the build can, else text), or the support log. A failure is told in a
    // message box and leaves a file that was there whole.
    bool SaveReport(const std::filesystem::path& path);
    bool SaveSupportLog(const std::filesystem::path& path);
    std::string SupportLogText() const;
    // The support log's header: the program, the system, the toolkit, the port.
    LogHeader SupportLogHeader() const;

    // An exchange or a dialog of an action runs: the window may not close,
    // and no second action starts.
    bool Busy() const { return busy_; }
    bool CanClose() const { return !busy_; }
    // The desktop session ends (logout, shutdown) or the program was told to
    // stop: the exchange that runs stops as at a signal, at the next frame's
    // boundary, and an update says where it stopped and how to recover.
    void SessionEnds() {
        if (busy_) stopRequested_ = true;
    }

    // The port in use and where the choice came from.
    const srs::PortInUse& Port() const { return portInUse_; }
    // The state the procedures work on; tests point its port elsewhere.
    MainState& State() { return state_; }
    SupportLog& Log() { return log_; }

    // What the procedures report through, answered here and drawn by the view.
    class CoreIO final : public FaultReadIO, public UpdateIO {
    public:
        explicit CoreIO(Controller& c) : c_(c) {}
        void ShowMessage(const std::string& text, const std::string& title, Icon icon,
                         const std::string& detail) override;
        void Pause(unsigned ms) override;
        void KeepAlive() override;
        void Trace(const std::string& line) override;
        void TraceAt(const std::string& line, const TraceTime& at) override;
        void HoldTrace(bool hold) override;
        void SetUnitId(const std::string& text) override;
        void ClearReport() override;
        void AppendReport(const std::string& line) override;
        void SetFaultCount(const std::string& caption) override;
        void UpdateHoldsCable(bool holds) override;
        void SetFlashRange(int maximum) override;
        void SetFlashPosition(int position) override;
        void RecoveryAttemptFailed() override;
        void UpdateProgressed() override;
        void ShowWait() override;
        void SetWaitPosition(int position) override;
        void HideWait() override;
        bool StopRequested() override { return c_.stopRequested_; }

    private:
        Controller& c_;
    };

    // The procedures' reports, as this controller answers them.
    CoreIO& Core() { return io_; }

private:
    // Runs work as the one action of the moment; false when another runs.
    bool Exclusive(const std::function<void()>& work);
    void Tell(const Message& m);
    void SetPortInUse(srs::PortInUse use);
    void ShowFlash();
    void ShowLanguage();
    void ShowCountHint();

    MainView& view_;
    ControllerOptions options_;
    CoreIO io_{*this};
    MainState state_;
    srs::PortInUse portInUse_;
    SupportLog log_;
    bool busy_ = false;
    bool stopRequested_ = false;
    std::string traceRefusal_;    // why the trace file was not taken, told at the start
    std::string languageSetting_; // as saved: "system" or a language's code

    int modelsYear_ = 0;                          // the year whose models the model list holds
    std::vector<std::string> models_;             // that list
    std::string unitId_;                          // the identity shown, "" while none
    std::string count_;                           // the count shown
    std::string countHint_;                       // and its hint
    std::optional<report::ReadContext> lastRead_; // of a read that got its data
    bool undecoded_ = false;                      // and whose module type is not decoded

    // The update's bar as the core set it, and its start for the caption.
    bool updating_ = false;
    bool transferShown_ = false;
    int flashMax_ = layout::ProgressMax;
    int flashPos_ = 0;
    std::chrono::steady_clock::time_point updateStart_{};
};

} // namespace srs
