// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/windowio.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>

#include "rs232/timing.h"
#include "qt/wait_window.h"
#include "qt/main_window.h"

namespace srs::ui {

namespace {

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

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
    if (!m.detail.empty()) box.setDetailedText(Text(m.detail));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

WindowIO::WindowIO(TForm1& form) : form_(form) {
    TraceToEnvironmentFile(log_, [this] { return form_.SupportLogHeader(); });
}

void WindowIO::ShowMessage(const std::string& text, const std::string& title, Icon icon,
                           const std::string& detail) {
    // What the user was told belongs with the frames that led to it.
    log_.AddMessage(text, detail);

    const Message m{text, title, icon, detail};
    if (const auto& sink = form_.messageSink())
        sink(m);
    else
        ShowMessageBox(m);
}

// The exchanges run on the one UI thread. Waiting here lets the windows paint
// and answer the window system (a desktop offers to kill a window that stays
// silent for a few seconds), while user input waits until the exchange is over.
// A short pause only sleeps: it sits between a frame's bytes or before a
// purge, and a slow repaint there could push the purge past the cable's reply.
void WindowIO::Pause(unsigned ms) {
    if (ms < ShortPauseMs) {
        rs232::SleepMs(ms);
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto sliceEnd =
            std::min(Clock::now() + std::chrono::milliseconds(PauseSliceMs), deadline);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_until(sliceEnd);
        if (Clock::now() >= deadline) return;
    }
}

void WindowIO::KeepAlive() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WindowIO::Trace(const std::string& line) {
    log_.Add(line);
}

void WindowIO::SetUnitId(const std::string& text) {
    form_.unitid->setText(Text(text));
    FitToText(form_.unitid);
}

void WindowIO::ClearReport() {
    form_.langas->clear();
    reportLines_ = 0;
}

// One line per call, an empty one included: appendPlainText() would swallow
// empty lines at the top of the report.
void WindowIO::AppendReport(const std::string& line) {
    QTextCursor c(form_.langas->document());
    c.movePosition(QTextCursor::End);
    if (reportLines_ > 0) c.insertBlock();
    c.insertText(Text(line));
    ++reportLines_;
}

void WindowIO::SetFaultCount(const std::string& caption) {
    form_.errcnt->setText(Text(caption));
    FitToText(form_.errcnt);
}

void WindowIO::SetCableButtonsEnabled(bool enabled) {
    form_.mgetid->setEnabled(enabled);
    form_.mflash->setEnabled(enabled);
    form_.mopen->setEnabled(enabled);
}

void WindowIO::SetFlashRange(int maximum) {
    flashMax_ = maximum;
    ShowFlash();
}

void WindowIO::SetFlashPosition(int position) {
    flashPos_ = position;
    ShowFlash();
}

// Like the Windows bar: a position outside the range shows at its nearer end.
// An empty range shows full once any position past 0 was set.
void WindowIO::ShowFlash() {
    QProgressBar* bar = form_.flashprogress;
    if (flashMax_ <= 0) {
        bar->setRange(0, 1);
        bar->setValue(flashPos_ > 0 ? 1 : 0);
    } else {
        bar->setRange(0, flashMax_);
        bar->setValue(std::clamp(flashPos_, 0, flashMax_));
    }
    bar->repaint();
}

void WindowIO::RepaintMain() {
    form_.repaint();
}

void WindowIO::ShowWait() {
    if (Form2 == nullptr) return;
    Form2->show();
}

void WindowIO::SetWaitPosition(int position) {
    if (Form2 == nullptr) return;
    Form2->ProgressBar1->setValue(std::clamp(position, 0, 100));
    Form2->repaint();
}

void WindowIO::HideWait() {
    if (Form2 != nullptr) Form2->hide();
}

} // namespace srs::ui
