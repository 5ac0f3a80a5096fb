// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line face of the core: messages to stderr (success to stdout),
// pauses as plain sleeps, and an update's progress: a line redrawn on a
// terminal, one line per block anywhere else.
#pragma once

#include <chrono>
#include <string>

#include "cable/port.h"
#include "faults/fault_io.h"
#include "rs232/timing.h"
#include "update/update_io.h"

namespace srs::cli {

class CliIO final : public FaultReadIO, public UpdateIO {
public:
    // With trace, every frame goes to stderr as it comes, in the support
    // log's format, under its header and a line naming the exchange
    // (exchange::*) and the port.
    CliIO(bool trace, const CablePort& port, const std::string& what);

    FrontEnd Where() const override { return FrontEnd::Terminal; }

    void ShowMessage(const std::string& text, const std::string& title, Icon icon,
                     const std::string& detail) override;
    void Pause(unsigned ms) override;
    void Trace(const std::string& line) override;
    void TraceAt(const std::string& line, const TraceTime& at) override;
    void HoldTrace(bool hold) override;
    // After SIGINT or SIGTERM (see stop_signals.h); after a hang-up or a
    // closed output too (unattended.h), except in an update that has begun
    // to replace the cable's firmware: that one runs to its end. Both are
    // noted in the trace, and so is every message after them, as nobody may
    // see the screen.
    bool StopRequested() override;
    void BlockFramesBegin() override { replacing_ = true; }

    void SetFlashRange(int maximum) override;
    void SetFlashPosition(int position) override;

private:
    void DrawProgress(bool final);
    void LogBlocks();
    void NoteUnattended(bool hungUp, bool closed, bool stop);
#ifdef _WIN32
    std::size_t drawnWidth_ = 0; // of the line last drawn, which spaces blank
#endif

    bool trace_;
    bool progressShown_ = false;
    int flashMax_ = 0, flashPos_ = 0;
    int blocksLogged_ = 0;
    bool replacing_ = false; // the first block frame is going out
    bool stopped_ = false;   // StopRequested() said so
    bool notedHangUp_ = false, notedClosed_ = false;
    std::chrono::steady_clock::time_point flashStart_{};
    std::chrono::steady_clock::time_point traceStart_ = std::chrono::steady_clock::now();
    bool traceHeld_ = false;
    std::string traceWaiting_; // lines held back from stderr
};

// The terminal's width in columns, as the program's start found it (its
// window's size, else COLUMNS); 0 for none known, which is taken as 80.
void SetTerminalColumns(int columns);

// The progress line as a terminal of that many columns shows it without
// wrapping: the line itself, else the line without its ending (", 0:41
// left"), else that cut short. At most columns - 1 characters, as the last
// column would start a new line on some terminals.
std::string FitToColumns(const std::string& line, const std::string& ending, int columns);

// A message's text for a terminal: each '\r' becomes a newline.
std::string TerminalText(const std::string& text);

// On Windows, the console shows the program's UTF-8 as it is, in every
// language, until the program ends; then it gets its own code page back.
// Elsewhere the terminal takes the bytes as they are.
void UseUtf8Console();

} // namespace srs::cli
