// SPDX-License-Identifier: GPL-3.0-or-later
// Unit main: the main window of the Windows program. It builds its controls
// from the layout table, hands each user action to the controller and draws
// what the controller tells it; what a click means is decided there.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controller/controller.h"
#include "controller/view.h"
#include "win32/file_dialogs.h"
#include "win32/form.h"
#include "win32/message_box.h"
#include "win32/taskbar.h"

class TForm2;

// TForm1: the main window class; Form1 is its one instance.
class TForm1 final : public srs::win32::Form, public srs::MainView {
public:
    explicit TForm1(srs::ControllerOptions options); // makes the window, hidden
    ~TForm1() override;

    // Shows the window where it was laid out, with the first control of the
    // tab order focused.
    void Show();

    // Controls, in creation order.
    HWND langas = nullptr; // the report area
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
    HWND metai = nullptr; // the model year
    HWND model = nullptr;
    HWND GroupBox4 = nullptr;
    HWND errcnt = nullptr;
    HWND hints = nullptr; // the tooltip control that shows the hints

    srs::Controller& controller() { return controller_; }
    const srs::Controller& controller() const { return controller_; }

    // The wait window this one shows during a fault read.
    void SetWaitWindow(TForm2* wait) { wait_ = wait; }

    // The window's context menu ("Cable port", "Language", "About srsdiag"),
    // made anew each time; the caller destroys it.
    HMENU BuildWindowMenu();
    // The "Cable port" and "Language" submenus of the system menu, filled as
    // they open.
    HMENU SystemPortMenu() const { return sysPorts_; }
    HMENU SystemLanguageMenu() const { return sysLanguages_; }
    // Replaces a submenu's items with the ports of now, or the languages.
    void FillPortMenu(HMENU menu);
    void FillLanguageMenu(HMENU menu);
    // A command of those menus, by id; false for any other.
    bool WindowMenuCommand(UINT id);
    // "Save report..." and "Print..." as the controller last set them: Ctrl+S
    // and Ctrl+P do nothing while they are off.
    bool ReportActionsEnabled() const { return reportActions_; }

    // Messages go to the sink when one is set, else to a real message box.
    void setMessageSink(srs::win32::MessageSink sink) { sink_ = std::move(sink); }
    // The update's progress goes to the system's taskbar unless a test
    // stands in for it.
    void setTaskbar(std::unique_ptr<srs::win32::TaskbarProgress> taskbar) {
        taskbar_ = std::move(taskbar);
    }

    // The item selected in a box's list, or -1. Text typed into the box's
    // field is no choice, even while an earlier choice is still current.
    static int SelectedIndex(HWND box);
    static std::wstring ItemText(HWND box, int index);

    // Whether a window is one of the program's two or inside them.
    bool Owns(HWND w) const;

    // Called once, after the window was first painted.
    std::function<void()> onFirstPaint;

    // The handlers: each forwards to the controller.
    void mfaultsClick();
    void mgetidClick();
    void mopenClick();
    void mflashClick();
    void metaiChange();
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

    bool HoldsInput() const override { return hook_ != nullptr; }

protected:
    LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l) override;
    bool PreTranslate(MSG& m) override;
    void Placed() override;

private:
    void AddHints();
    void ShowHints();
    void AddToSystemMenu();
    void ShowWindowMenu(HWND target, LPARAM at);
    void ShowSystemMenuEntries(HMENU system);
    void RestoreFocus();
    // The save dialog, opened in the folder of the last save or in Documents.
    std::optional<std::filesystem::path> AskSavePath(const std::wstring& title,
                                                     const std::string& offered,
                                                     const std::vector<srs::FileType>& types);
    // Handles what waits in the queue, dropping user input; a quit request
    // met there is kept and posted again once the input is let go.
    void PumpHoldingInput();

    srs::Controller controller_;
    TForm2* wait_ = nullptr;
    srs::win32::MessageSink sink_;
    std::unique_ptr<srs::win32::TaskbarProgress> taskbar_ = srs::win32::SystemTaskbar();
    HHOOK hook_ = nullptr; // set while input is held back
    bool reportActions_ = false;
    HWND focusBeforeHold_ = nullptr;
    bool quitRequested_ = false;
    int quitCode_ = 0;
    bool painted_ = false;
    HWND lastFocus_ = nullptr;
    std::vector<std::wstring> hintTexts_;
    std::wstring countHint_;                  // the fault count's, the text its tool points to
    std::vector<srs::MenuEntry> portEntries_; // of the port submenu filled last
    HMENU sysPorts_ = nullptr;
    HMENU sysLanguages_ = nullptr;
    std::vector<srs::MenuEntry> languageEntries_; // of the language submenu filled last
    std::wstring saveFolder_;                     // of the last save
    std::wstring report_; // the report area's text, its lines joined by CR LF
    int reportLines_ = 0;
};

extern TForm1* Form1; // the one main window

namespace srs::win32 {

// What the Windows window brings to its controller: the environment the
// program's start read, and what it knows of Windows.
ControllerOptions WindowOptions(Environment environment);

// Hands a message on as the program's loop does: the keys of the window it
// is for first, then to its window.
void Dispatch(MSG& m);

// Handles every message waiting now as the loop would, for tests.
void ProcessPending();

// The program's message loop, until the main window is closed. Returns the
// exit code of the quit request.
int RunMessageLoop();

} // namespace srs::win32
