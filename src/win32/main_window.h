// SPDX-License-Identifier: GPL-3.0-or-later
// Unit main: the main window of the Windows program. It hosts every control
// and hands each user action to the core, which does the work and reports
// through io().
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controller/port_menu.h"
#include "controller/state.h"
#include "report/report.h"
#include "win32/form.h"
#include "win32/windowio.h"

// TForm1: the main window class; Form1 is its one instance.
class TForm1 final : public srs::win32::Form {
public:
    TForm1(); // makes the window, hidden, and runs FormCreate
    ~TForm1() override;

    // Shows the window where it was laid out, with the first control of the
    // tab order focused.
    void Show();

    // Controls, in creation order.
    HWND langas = nullptr; // the report area ("window" in Lithuanian)
    HWND mfaults = nullptr;
    HWND GroupBox1 = nullptr;
    HWND GroupBox2 = nullptr;
    HWND unitid = nullptr;
    HWND mgetid = nullptr;
    HWND romfile = nullptr;
    HWND mopen = nullptr;
    HWND flashprogress = nullptr;
    HWND mflash = nullptr;
    HWND GroupBox3 = nullptr;
    HWND Label1 = nullptr;
    HWND Label2 = nullptr;
    HWND metai = nullptr; // the model year ("years")
    HWND model = nullptr;
    HWND GroupBox4 = nullptr;
    HWND errcnt = nullptr;
    HWND hints = nullptr; // the tooltip control that shows the hints

    srs::UserIO& io() { return io_; }
    // The frames of the last few exchanges, for support.
    srs::SupportLog& log() { return io_.log(); }

    // The core's state: ComHandle, FaultData, the update's fields, the port.
    srs::MainState core;

    // The port in use and where the choice came from; core.Port follows it,
    // and the caption names it.
    const srs::PortInUse& portInUse() const { return portInUse_; }
    void SetPortInUse(srs::PortInUse use);

    // The serial ports the "Cable port" submenus offer; tests stand in.
    std::function<std::vector<rs232::SerialPortInfo>()> listPorts = [] {
        return rs232::ListSerialPorts();
    };

    // The window's context menu ("Cable port", "About srsdiag"), made anew
    // each time; the caller destroys it.
    HMENU BuildWindowMenu();
    // The "Cable port" submenu of the system menu, filled as it opens.
    HMENU SystemPortMenu() const { return sysPorts_; }
    // Replaces a port submenu's items with the ports of now.
    void FillPortMenu(HMENU menu);
    // A command of those menus, by id; false for any other.
    bool WindowMenuCommand(UINT id);
    void ChoosePort(const std::string& value);
    void About();

    // Messages go to the sink when one is set, else to a real message box.
    void setMessageSink(srs::win32::MessageSink sink) { sink_ = std::move(sink); }
    const srs::win32::MessageSink& messageSink() const { return sink_; }

    // Runs work as the one exchange of the moment: refused (false) while
    // another runs. Meanwhile input aimed at the two windows is dropped, also
    // the input that arrived during the work and is still queued after it,
    // and the window refuses to close.
    bool RunExclusive(const std::function<void()>& work);
    bool busy() const { return busy_; }

    // The item selected in a box's list, or -1. Text typed into the box's
    // field is no choice, even while an earlier choice is still current.
    static int SelectedIndex(HWND box);
    static std::wstring ItemText(HWND box, int index);

    // Whether a window is one of the program's two or inside them.
    bool Owns(HWND w) const;

    // The message loop's part of the window: Tab, the arrows, Enter and
    // Escape as in a dialog. True when the message was used up.
    bool PreTranslate(MSG& m);

    // Called once, after the window was first painted.
    std::function<void()> onFirstPaint;

    void FormCreate();
    void mfaultsClick();
    void mgetidClick();
    void mopenClick();
    void mflashClick();
    void metaiChange();

    // The report to keep and the support log (report_menu.cpp). The report
    // is the last fault read's while the report area shows it decoded.
    std::optional<srs::report::Report> CurrentReport() const;
    srs::LogHeader SupportLogHeader() const;
    bool CanSaveReport() const;                  // a report, and no exchange running
    bool SaveReportTo(const std::wstring& path); // text, or JSON for ".json"
    bool SaveLogTo(const std::wstring& path);
    void SaveReportClick();
    void PrintClick();
    void SaveLogClick();

protected:
    LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l) override;
    void Placed() override;

private:
    void AddHints();
    void AddToSystemMenu();
    void ShowWindowMenu(HWND target, LPARAM at);
    void RestoreFocus();
    bool WriteFile(const std::wstring& path, const std::string& content, const char* what);

    srs::win32::WindowIO io_;
    srs::win32::MessageSink sink_;
    bool busy_ = false;
    bool painted_ = false;
    HWND lastFocus_ = nullptr;
    std::vector<std::wstring> hintTexts_;
    srs::PortInUse portInUse_;
    std::vector<srs::PortMenuEntry> portEntries_; // of the port submenu filled last
    HMENU sysPorts_ = nullptr;
    int modelYear_ = 0; // the year whose models the model box lists
    std::optional<srs::report::ReadContext> lastRead_;
};

extern TForm1* Form1; // the one main window

namespace srs::win32 {

// The open dialog of the Open button: the layout's filter, the first entry
// chosen. Gives the full path of the file chosen, or nothing.
bool ChooseFirmwareFile(HWND owner, std::wstring& path);

// The filter string of the open dialog: pairs of name and pattern, each
// ended by a NUL, and a NUL at the end.
std::wstring OpenFilterString();

// The extension the dialog puts on a name typed without one: the layout's,
// without its "*."; none where that leaves a wildcard.
std::wstring OpenDefaultExtension();

// What follows a path's last '\' or '/'.
std::wstring NamePart(const std::wstring& path);

// Hands a message on as the program's loop does: the main window's keys
// first, then to its window.
void Dispatch(MSG& m);

// Handles every message waiting now as the loop would, for tests.
void ProcessPending();

// The program's message loop, until the main window is closed. Returns the
// exit code of the quit request.
int RunMessageLoop();

} // namespace srs::win32
