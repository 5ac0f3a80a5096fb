// SPDX-License-Identifier: GPL-3.0-or-later
// The log for support: the frames of the last few exchanges with the cable,
// kept in memory with the time of each line, under a header that tells the
// program, the system and the port. A trace written as it goes (the window's
// SRSDIAG_TRACE, the command line's --trace) uses the same lines.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/timetext.h"
#include "cable/port.h"
#include "rs232/ports.h"

namespace srs {

struct LogHeader {
    std::string version; // the program's
    std::string system;  // OperatingSystem()
    std::string toolkit; // "Qt 6.4.2", or "none"
    std::string port;    // PortSettings()
    // The language of the messages the log holds: "en", "de", "pl".
    std::string language = "en";
    std::string adapter = {}; // rs232::AdapterFacts() of the port; "" (no line) for none
};

// The header as the front end fills it in; ports are the ones listed now,
// for the adapter behind the port (none given: no adapter line).
LogHeader MakeLogHeader(const std::string& toolkit, const CablePort& port,
                        const std::vector<rs232::SerialPortInfo>& ports = {});

// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 x86_64", say.
std::string OperatingSystem();

// "/dev/ttyS0, 9600 baud 8N1, no flow control", or the demo cable.
std::string PortSettings(const CablePort& port);

// The name a saved log is offered under: "srsdiag-support-2024-05-01-1403.txt".
std::string SupportLogName(WallClock::time_point when = WallClock::now());

// The lines of a log or trace, each ending in '\n'.
namespace logline {
std::string Header(const LogHeader& h);
// Where one button's run begins, with the date: "=== 2024-05-01 14:03:22.120  Read fault codes".
std::string Exchange(WallClock::time_point when, std::string_view what);
// One trace line: "14:03:22.123  > 2F 5A 47 ...".
std::string Line(WallClock::time_point when, std::string_view text);
// The text of a line saying what the user was told: "! text (detail)", on one line.
std::string Said(std::string_view text, std::string_view detail = {});
} // namespace logline

class SupportLog {
public:
    static constexpr std::size_t DefaultExchanges = 8;
    static constexpr std::size_t DefaultBudget = 512 * 1024; // bytes of text

    explicit SupportLog(std::size_t exchanges = DefaultExchanges,
                        std::size_t budget = DefaultBudget);

    // Marks where one button's run begins; older runs beyond the last few go.
    void BeginExchange(std::string_view what, WallClock::time_point when = WallClock::now());
    // A frame sent or received, or what the user was told.
    void Add(std::string_view text, WallClock::time_point when = WallClock::now());
    // What the user was told, on one line: "! text (detail)".
    void AddMessage(std::string_view text, std::string_view detail = {});

    // The header and every line kept, oldest first. Reads memory only.
    std::string Text(const LogHeader& header) const;
    // Size of the kept lines' text; never far above the budget.
    std::size_t Size() const { return size_; }

    // Receives each line as it is added, formatted as in Text().
    void SetSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

private:
    struct Run {
        std::string start; // the Exchange() line
        std::deque<std::string> lines;
        std::size_t dropped = 0; // its oldest lines, left out to keep within the budget
    };
    void Trim();

    std::size_t maxRuns_, budget_;
    std::deque<Run> runs_;
    std::size_t size_ = 0;
    std::function<void(const std::string&)> sink_;
};

// Sends each line the log gets from now on also to file (the windows'
// SRSDIAG_TRACE), unless it is empty: opened for appending at once, with
// header() at its head. Something there that is not a regular file (a
// device, a FIFO, a folder) is refused, and so is a file that cannot be
// written (a missing folder, a full disk): then the log gets a line that
// says so, and that line is returned for the window to show; otherwise "".
// A write that fails later ends the trace with a line in the log.
std::string TraceToFile(SupportLog& log, const std::filesystem::path& file,
                        std::function<LogHeader()> header);

// What each button's run is called in the log, the same in every front end.
namespace exchange {
inline constexpr std::string_view ReadUnitId = "Read unit ID code";
// chosen: whether a model was picked from the list.
std::string ReadFaults(bool chosen, int year, const std::string& model);
std::string Update(const std::string& file);
// A run's name with the port it used, for BeginExchange():
// "Read unit ID code  [port /dev/ttyUSB0]".
std::string OnPort(std::string_view what, const CablePort& port);
} // namespace exchange

} // namespace srs
