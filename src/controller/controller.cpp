// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/controller.h"

#include <algorithm>
#include <cstdlib>

#include "base/i18n.h"
#include "base/save_file.h"
#include "cable/identity.h"
#include "cable/messages.h"
#include "controller/caption.h"
#include "controller/layout.h"
#include "faults/catalogue.h"
#include "faults/decoder.h"
#include "faults/read.h"
#include "rs232/ports.h"
#include "rs232/timing.h"
#include "settings/settings.h"
#include "update/flash.h"

namespace srs {

namespace {

using Clock = std::chrono::steady_clock;

// Longest stretch a long pause sleeps before the windows paint again.
constexpr unsigned PauseSliceMs = 20;

} // namespace

Controller::Controller(MainView& view, ControllerOptions options)
    : view_(view), options_(std::move(options)) {
    // The language first: every text from here on is in it.
    languageSetting_ =
        LoadSettings(options_.environment.settingsFile).settings.language.value_or(SystemLanguage);
    i18n::SetLanguage(LanguageInUse(languageSetting_, options_.environment.languages));
    portInUse_ = FindPortInUse(std::nullopt, options_.environment, options_.listPorts);
    state_.Port = portInUse_.port;
    // After the port: the trace's header names it.
    traceRefusal_ =
        TraceToFile(log_, options_.environment.traceFile, [this] { return SupportLogHeader(); });
}

std::vector<std::string> Controller::YearItems() {
    return srs::YearItems();
}

std::string Controller::Caption() const {
    return WindowCaption(portInUse_.choice.value);
}

namespace {

std::vector<MenuEntry> Disabled(std::vector<MenuEntry> entries) {
    for (auto& e : entries)
        e.enabled = false;
    return entries;
}

} // namespace

std::vector<MenuEntry> Controller::PortMenu() const {
    auto menu = srs::PortMenu(portInUse_, options_.listPorts());
    return busy_ ? Disabled(std::move(menu)) : menu;
}

std::vector<MenuEntry> Controller::LanguageMenu() const {
    auto menu = srs::LanguageMenu(languageSetting_);
    return busy_ ? Disabled(std::move(menu)) : menu;
}

MenuEntry Controller::AboutEntry() const {
    return {tr(AboutMenuTitle), "about", false, !busy_};
}

std::vector<ReportMenuEntry> Controller::ReportMenu(const ReportArea& area) const {
    return srs::ReportMenu(area, lastRead_.has_value(), busy_);
}

std::vector<FileType> Controller::SaveFileTypes(SavedFile what) const {
    return srs::SaveFileTypes(what, static_cast<bool>(options_.pdf));
}

std::string Controller::AboutText() const {
    return srs::AboutText(portInUse_, options_.listPorts());
}

void Controller::SetPortInUse(srs::PortInUse use) {
    // A file that has become unreadable says nothing of the user's choice:
    // the port that was loaded stays in use, rather than another one.
    if (use.settingsUnreadable) {
        use.choice = portInUse_.choice;
        use.port = portInUse_.port;
    }
    portInUse_ = std::move(use);
    state_.Port = portInUse_.port;
    view_.SetCaption(Caption());
}

LogHeader Controller::SupportLogHeader() const {
    LogHeader h = MakeLogHeader(options_.toolkit, state_.Port,
                                state_.Port.IsInProcess() ? std::vector<rs232::SerialPortInfo>{}
                                                          : options_.listPorts());
    if (!options_.system.empty()) h.system = options_.system;
    return h;
}

// What the user was told goes into the support log with the frames that
// led to it, whoever told it.
void Controller::Tell(const Message& m) {
    log_.AddMessage(m.text, m.detail);
    if (transferShown_) {
        if (m.icon == Icon::Error) view_.SetOutsideProgress(OutsideProgress::Error, 0);
        // A box during the transfer tells its outcome: the transfer is over,
        // and so is the caption's "updating".
        view_.SetCaption(Caption());
    }
    view_.ShowMessage(m);
}

bool Controller::Exclusive(const std::function<void()>& work) {
    if (busy_) return false;
    busy_ = true;
    stopRequested_ = false; // an end of the session that did not come stops nothing more
    view_.HoldInput(true);
    work();
    view_.HoldInput(false);
    busy_ = false;
    return true;
}

void Controller::FormCreate() {
    view_.SetCaption(Caption());
    PrimePort(state_.Port);
    if (!traceRefusal_.empty()) Tell({traceRefusal_, tr(msg::Opel), Icon::Warning, {}});
}

void Controller::YearChosen(int yearIndex) {
    const auto years = YearItems();
    if (yearIndex < 0 || static_cast<std::size_t>(yearIndex) >= years.size()) return;
    modelsYear_ = std::atoi(years[static_cast<std::size_t>(yearIndex)].c_str());
    models_ = ModelsOfYear(modelsYear_);
    view_.SetModelItems(models_);
}

bool Controller::ReadUnitId() {
    return Exclusive([this] {
        log_.BeginExchange(exchange::OnPort(exchange::ReadUnitId, state_.Port));
        const IdentityRead r = options_.procedures.readUnitId(state_.Port, io_);
        if (r.outcome == Outcome::Done) unitId_ = r.unitId;
    });
}

bool Controller::ReadFaults(int modelIndex) {
    return Exclusive([this, modelIndex] {
        const bool chosen =
            modelIndex >= 0 && static_cast<std::size_t>(modelIndex) < models_.size();
        const std::string name = chosen ? models_[static_cast<std::size_t>(modelIndex)] : "";
        lastRead_.reset();
        ShowCountHint();
        view_.SetReportActionsEnabled(false);
        log_.BeginExchange(
            exchange::OnPort(exchange::ReadFaults(chosen, modelsYear_, name), state_.Port));
        const auto when = WallClock::now();
        const FaultRead r =
            options_.procedures.readFaults(state_.Port, state_.FaultData, io_, chosen, name);
        if (r.outcome == Outcome::Done || r.outcome == Outcome::NotDecoded) {
            state_.FaultData = r.bytes;
            lastRead_ = report::ReadContext{modelsYear_, name, when, {}};
            undecoded_ = r.outcome == Outcome::NotDecoded;
        }
        ShowCountHint();
        view_.SetReportActionsEnabled(lastRead_.has_value());
    });
}

bool Controller::ChooseFirmwareFile(const std::function<std::optional<ChosenFile>()>& ask) {
    return Exclusive([&] {
        const std::optional<ChosenFile> file = ask();
        if (!file || file->path.empty()) return;
        state_.Rom.RomFileName = file->path;
        view_.SetFirmwareFileText(file->shownName);
    });
}

bool Controller::StartUpdate(const std::string& fileBoxText) {
    return Exclusive([&] {
        log_.BeginExchange(exchange::OnPort(exchange::Update(fileBoxText), state_.Port));
        updating_ = true;
        updateStart_ = Clock::now();
        options_.procedures.startUpdate(state_.Port, state_.Rom, io_, fileBoxText);
        updating_ = false;
        if (transferShown_) {
            transferShown_ = false;
            view_.SetOutsideProgress(OutsideProgress::None, 0);
            view_.SetCaption(Caption());
        }
    });
}

void Controller::ChoosePort(const std::string& value) {
    if (busy_ || value.empty()) return;
    const std::string why = SavePortChoice(portInUse_.settingsPath, value);
    if (!why.empty()) {
        // TRANSLATORS: Message box; the reason follows on the next line.
        Tell({tr("The port could not be saved.") + std::string("\r") + why,
              tr(msg::Error),
              Icon::Error,
              {}});
        return;
    }
    SetPortInUse(FindPortInUse(std::nullopt, options_.environment, options_.listPorts));
}

void Controller::ChooseLanguage(const std::string& value) {
    if (busy_ || (value != SystemLanguage && !i18n::IsLanguage(value))) return;
    // Where there is no settings file (the browser), the choice holds until the end.
    const std::string why = portInUse_.settingsPath.empty()
                                ? std::string()
                                : SaveLanguageChoice(portInUse_.settingsPath, value);
    // Shown at once, saved or not: the user wants to read it now.
    languageSetting_ = value;
    i18n::SetLanguage(LanguageInUse(languageSetting_, options_.environment.languages));
    ShowLanguage();
    if (!why.empty())
        // TRANSLATORS: Message box; the reason follows on the next line. The language chosen is
        // shown all the same, until the program ends.
        Tell({tr("The language could not be saved.") + std::string("\r") + why,
              tr(msg::Error),
              Icon::Error,
              {}});
}

// Everything on screen anew in the language in use: what the view shows of
// its own, the caption, and the report of the last read, decoded again.
void Controller::ShowLanguage() {
    view_.ShowLanguage();
    countHint_.clear(); // the view's own hints are back
    // The port's texts too: its refusal and the settings file's warnings.
    SetPortInUse(FindPortInUse(std::nullopt, options_.environment, options_.listPorts));
    if (!lastRead_) return;
    view_.ClearReport();
    const FaultReport r = DecodeFaultData(ModuleTypeOf(lastRead_->model), state_.FaultData);
    for (const std::string& line : r.lines)
        view_.AppendReportLine(line);
    count_ = r.caption;
    view_.SetFaultCount(count_);
    ShowCountHint();
}

// A read of a module type that is not decoded shows "Not decoded" and no
// report: the hint tells where its bytes are kept.
void Controller::ShowCountHint() {
    const bool undecoded = lastRead_ && undecoded_;
    const std::string hint =
        undecoded ? Format(
                        // TRANSLATORS: The hint of the fault count "Not decoded". %s is the report
                        // area's menu item "Save report...", as translated.
                        tr("This module type is not decoded; %s keeps the fault bytes that were "
                           "read."),
                        tr("Save report..."))
                  : std::string();
    if (hint == countHint_) return;
    countHint_ = hint;
    view_.SetFaultCountHint(hint);
}

void Controller::About() {
    if (busy_) return;
    Tell({AboutText(), tr(AboutMenuTitle), Icon::Information, {}});
}

bool Controller::CanSaveReport() const {
    return lastRead_.has_value() && !busy_;
}

std::optional<report::Report> Controller::CurrentReport() const {
    if (!lastRead_) return std::nullopt;
    report::ReadContext read = *lastRead_;
    if (!unitId_.empty()) read.unitId = unitId_;
    if (!state_.Port.IsInProcess())
        read.adapter = rs232::AdapterLabelFor(state_.Port.device, options_.listPorts());
    return report::Build(state_.FaultData, state_.Port, read);
}

std::string Controller::SuggestedReportName(const std::string& suffix) const {
    const auto r = CurrentReport();
    return r ? report::SuggestedName(*r, suffix) : std::string();
}

std::string Controller::SuggestedLogName() {
    return SupportLogName();
}

bool Controller::SaveReportAs(const AskSavePath& ask) {
    if (!CanSaveReport()) return false;
    return Exclusive([&] {
        const auto path = ask(SuggestedReportName(options_.pdf ? ".pdf" : ".txt"));
        if (path) SaveReport(*path);
    });
}

bool Controller::SaveSupportLogAs(const AskSavePath& ask) {
    return Exclusive([&] {
        const auto path = ask(SuggestedLogName());
        if (path) SaveSupportLog(*path);
    });
}

bool Controller::PrintReport(const std::function<std::string(const report::Report&)>& print) {
    const auto r = CurrentReport();
    if (!r || busy_) return false;
    return Exclusive([&] {
        const std::string why = print(*r);
        if (!why.empty())
            // TRANSLATORS: Message box (Windows); the reason follows on the next line.
            Tell({tr("The report was not printed.") + std::string("\r") + why,
                  tr(msg::Error),
                  Icon::Error,
                  {}});
    });
}

bool Controller::SaveReport(const std::filesystem::path& path) {
    const auto r = CurrentReport();
    if (!r) return false;
    const report::FileFormat format = report::FormatOf(path);
    std::string bytes, why;
    if (format == report::FileFormat::Pdf && !options_.pdf && !options_.pdfInstead.empty())
        why = tr(options_.pdfInstead);
    else if (report::Render(*r, format, options_.pdf, bytes, why))
        why = WriteAtomically(path, bytes);
    if (why.empty()) return true;
    const auto shown = path.u8string();
    // TRANSLATORS: Message box; the file and the reason follow on the next line.
    Tell({NotSavedText(tr("The report was not saved."), std::string(shown.begin(), shown.end()),
                       why),
          tr(msg::Error),
          Icon::Error,
          {}});
    return false;
}

bool Controller::SaveSupportLog(const std::filesystem::path& path) {
    const std::string why = WriteAtomically(path, SupportLogText());
    if (why.empty()) return true;
    const auto shown = path.u8string();
    // TRANSLATORS: Message box; the file and the reason follow on the next line.
    Tell({NotSavedText(tr("The support log was not saved."),
                       std::string(shown.begin(), shown.end()), why),
          tr(msg::Error),
          Icon::Error,
          {}});
    return false;
}

std::string Controller::SupportLogText() const {
    return log_.Text(SupportLogHeader());
}

// A position outside the range shows at its nearer end; an empty range shows
// full once any position past 0 was set.
void Controller::ShowFlash() {
    int position = 0, maximum = 1;
    if (flashMax_ <= 0) {
        position = flashPos_ > 0 ? 1 : 0;
    } else {
        maximum = flashMax_;
        position = std::clamp(flashPos_, 0, flashMax_);
    }
    view_.SetFlashProgress(position, maximum);
    if (!transferShown_) return;
    const int percent = position * 100 / maximum;
    std::optional<std::chrono::seconds> left;
    if (position > 0 && position < maximum) {
        const auto spent = Clock::now() - updateStart_;
        left = std::chrono::duration_cast<std::chrono::seconds>(spent * (maximum - position) /
                                                                position);
    }
    view_.SetCaption(UpdatingCaption(Caption(), percent, left));
    view_.SetOutsideProgress(OutsideProgress::Normal, percent);
}

void Controller::CoreIO::ShowMessage(const std::string& text, const std::string& title, Icon icon,
                                     const std::string& detail) {
    c_.Tell({text, title, icon, detail});
}

// A long pause lets the windows paint and answer the system (a desktop
// offers to kill a window that stays silent for a few seconds) while user
// input waits. A short one only sleeps: it sits between a frame's bytes or
// before a purge, and a slow repaint there could push the purge past the
// cable's reply. Either is never shorter than asked.
void Controller::CoreIO::Pause(unsigned ms) {
    if (ms < ShortPauseMs) {
        rs232::SleepMs(ms);
        return;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        c_.view_.Pump();
        if (c_.stopRequested_) return; // the exchange ends at its next frame boundary
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0) return;
        const auto leftMs = static_cast<unsigned>((left + 999) / 1000);
        rs232::SleepMs(std::min(leftMs, PauseSliceMs));
    }
}

void Controller::CoreIO::KeepAlive() {
    c_.view_.Pump();
}

void Controller::CoreIO::Trace(const std::string& line) {
    c_.log_.Add(line);
}

void Controller::CoreIO::SetUnitId(const std::string& text) {
    c_.view_.SetUnitId(text);
}

void Controller::CoreIO::ClearReport() {
    c_.view_.ClearReport();
}

void Controller::CoreIO::AppendReport(const std::string& line) {
    c_.view_.AppendReportLine(line);
}

void Controller::CoreIO::SetFaultCount(const std::string& caption) {
    c_.count_ = caption;
    c_.view_.SetFaultCount(caption);
}

// Read, Open and Start wait while the update holds the cable.
void Controller::CoreIO::UpdateHoldsCable(bool holds) {
    c_.view_.SetCableButtonsEnabled(!holds);
}

// The transfer sets the bar's range once the cable has allowed the update:
// from then on the caption and the taskbar tell how far it is.
void Controller::CoreIO::SetFlashRange(int maximum) {
    c_.flashMax_ = maximum;
    if (c_.updating_) c_.transferShown_ = true;
    c_.ShowFlash();
}

void Controller::CoreIO::SetFlashPosition(int position) {
    c_.flashPos_ = position;
    c_.ShowFlash();
}

// Both come while no window loop runs: the window is painted at once.
void Controller::CoreIO::RecoveryAttemptFailed() {
    c_.view_.RepaintMain();
}

void Controller::CoreIO::UpdateProgressed() {
    c_.view_.RepaintMain();
}

void Controller::CoreIO::ShowWait() {
    c_.view_.ShowWait();
}

void Controller::CoreIO::SetWaitPosition(int position) {
    c_.view_.SetWaitProgress(std::clamp(position, 0, layout::ProgressMax));
}

void Controller::CoreIO::HideWait() {
    c_.view_.HideWait();
}

} // namespace srs
