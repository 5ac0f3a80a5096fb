// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_io.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/i18n.h"
#include "cli/stop_signals.h"
#include "cli/unattended.h"
#include "rs232/ports.h"
#include "supportlog/supportlog.h"

#include <unistd.h>

#ifdef _WIN32
#include "base/win32.h"
#endif

namespace srs::cli {

#ifdef _WIN32
namespace {
UINT consoleCodePage = 0;
} // namespace

void UseUtf8Console() {
    consoleCodePage = GetConsoleOutputCP(); // 0 without a console
    if (consoleCodePage == 0 || consoleCodePage == CP_UTF8) return;
    SetConsoleOutputCP(CP_UTF8);
    std::atexit([] {
        // What is still buffered goes out in UTF-8 first.
        std::fflush(stdout);
        std::fflush(stderr);
        SetConsoleOutputCP(consoleCodePage);
    });
}
#else
void UseUtf8Console() {}
#endif

namespace {
int terminalColumns = 0;

// Characters of UTF-8 text: its bytes that start one.
std::size_t Characters(const std::string& s) {
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
} // namespace

void SetTerminalColumns(int columns) {
    terminalColumns = columns;
}

std::string FitToColumns(const std::string& line, const std::string& ending, int columns) {
    const std::size_t room = static_cast<std::size_t>(std::max(columns > 0 ? columns : 80, 2) - 1);
    if (Characters(line) <= room) return line;
    std::string shorter = line;
    if (!ending.empty() && shorter.size() >= ending.size() &&
        shorter.compare(shorter.size() - ending.size(), ending.size(), ending) == 0)
        shorter.resize(shorter.size() - ending.size());
    // Cut after `room` characters, never inside one.
    std::size_t kept = 0, at = 0;
    for (; at < shorter.size(); ++at)
        if ((static_cast<unsigned char>(shorter[at]) & 0xC0) != 0x80 && kept++ == room) break;
    shorter.resize(at);
    return shorter;
}

std::string TerminalText(const std::string& text) {
    std::string s = text;
    for (auto& c : s)
        if (c == '\r') c = '\n';
    return s;
}

void CliIO::ShowMessage(const std::string& text, const std::string& title, Icon icon,
                        const std::string& detail) {
    if (notedHangUp_ || notedClosed_) Trace(logline::Said(text, detail));
    if (progressShown_) {
        std::fputc('\n', stderr);
        progressShown_ = false;
    }
    if (icon == Icon::Information) {
        std::printf("%s\n", TerminalText(text).c_str());
        std::fflush(stdout);
        return;
    }
    (void)title;
    std::fprintf(stderr, "%s\n", TerminalText(text).c_str());
    if (!detail.empty()) std::fprintf(stderr, "%s\n", detail.c_str());
}

CliIO::CliIO(bool trace, const CablePort& port, const std::string& what) : trace_(trace) {
    if (!trace_) return;
    // The adapter behind the port, for the header: listed only for a device.
    const std::vector<rs232::SerialPortInfo> ports =
        port.IsInProcess() ? std::vector<rs232::SerialPortInfo>{} : rs232::ListSerialPorts();
    std::fputs(logline::Header(MakeLogHeader("none", port, ports)).c_str(), stderr);
    std::fputs(logline::Exchange(WallClock::now(), exchange::OnPort(what, port)).c_str(), stderr);
}

void CliIO::Pause(unsigned ms) {
    // The long pauses of a restart end soon after a stop was asked for.
    constexpr unsigned Slice = 50;
    if (ms < ShortPauseMs) {
        rs232::SleepMs(ms);
        return;
    }
    while (ms > 0 && !StopRequested()) {
        const unsigned part = ms < Slice ? ms : Slice;
        rs232::SleepMs(part);
        ms -= part;
    }
}

bool CliIO::StopRequested() {
    if (stopped_) return true;
    if (StopSignal() != 0) return stopped_ = true;
    const bool hungUp = HungUp();
    // A terminal that hung up has closed its outputs too: one note says it.
    const bool closed = !hungUp && (notedClosed_ || OutputClosed());
    if (!hungUp && !closed) return false;
    // Nobody asked for a stop: an update that has begun goes on, as a stop
    // would leave the cable's firmware incomplete.
    const bool stop = !replacing_ || (hungUp && HangUpEndsTheProgram);
    NoteUnattended(hungUp, closed, stop);
    return stopped_ = stop;
}

void CliIO::NoteUnattended(bool hungUp, bool closed, bool stop) {
    const char* const what =
        stop ? ": stopping between two frames"
             : ": the update goes on to its end, as a stop would leave the cable's firmware "
               "incomplete";
    if (hungUp && !notedHangUp_) {
        notedHangUp_ = true;
        Trace(std::string(HangUpEndsTheProgram ? "the console window was closed"
                                               : "hang-up (SIGHUP)") +
              what);
    }
    if (closed && !notedClosed_) {
        notedClosed_ = true;
        Trace(std::string("stdout or stderr has no reader") + what);
    }
}

void CliIO::Trace(const std::string& line) {
    if (trace_) std::fputs(logline::Line(WallClock::now(), line).c_str(), stderr);
}

void CliIO::SetFlashRange(int maximum) {
    flashMax_ = maximum;
    flashPos_ = 0;
    blocksLogged_ = 0;
    flashStart_ = std::chrono::steady_clock::now();
    DrawProgress(false);
}

void CliIO::SetFlashPosition(int position) {
    flashPos_ = position;
    DrawProgress(false);
    LogBlocks();
}

// Where no line can be redrawn (a log, a pipe) or a trace runs, each block
// the cable took is a line of its own, so that the log shows where an update
// stopped.
void CliIO::LogBlocks() {
    if (isatty(STDERR_FILENO) != 0 && !trace_) return;
    while (blocksLogged_ < std::min(flashPos_, flashMax_)) {
        // TRANSLATORS: srsdiag-cli flash, where its progress cannot be redrawn (a log): a block the
        // cable took, and the file's number of blocks.
        const std::string line = Format(tr("block %d of %d"), ++blocksLogged_, flashMax_);
        if (trace_)
            Trace(line);
        else
            std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void CliIO::DrawProgress(bool) {
    if (isatty(STDERR_FILENO) == 0 || trace_ || flashMax_ <= 0) return;
    const int done = flashPos_ > flashMax_ ? flashMax_ : flashPos_;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - flashStart_).count();
    const int pct = done * 100 / flashMax_;
    std::string eta;
    // The estimate settles after a few blocks; before that it only jumps about.
    if (done >= 3 && done < flashMax_) {
        const double left = elapsed / done * (flashMax_ - done);
        eta = Format(
            // TRANSLATORS: End of srsdiag-cli flash's progress line: minutes and seconds still to
            // go.
            tr(", %d:%02d left"), static_cast<int>(left) / 60, static_cast<int>(left) % 60);
    }
    const std::string line = FitToColumns(
        Format(
            // TRANSLATORS: srsdiag-cli flash's progress line: block, blocks, percent, minutes and
            // seconds so far, then nothing or ", %d:%02d left".
            tr("block %d of %d, %3d%%, %d:%02d elapsed%s"), done, flashMax_, pct,
            static_cast<int>(elapsed) / 60, static_cast<int>(elapsed) % 60, eta.c_str()),
        eta, terminalColumns);
#ifdef _WIN32
    // The console takes no escape sequences everywhere: what the last line
    // had more is blanked with spaces.
    const std::size_t width = Characters(line);
    std::fprintf(stderr, "\r%s%s", line.c_str(),
                 std::string(drawnWidth_ > width ? drawnWidth_ - width : 0, ' ').c_str());
    drawnWidth_ = width;
#else
    // Back to the line's start, and whatever the last one had more cleared.
    std::fprintf(stderr, "\r%s\x1B[K", line.c_str());
#endif
    std::fflush(stderr);
    progressShown_ = true;
}

} // namespace srs::cli
