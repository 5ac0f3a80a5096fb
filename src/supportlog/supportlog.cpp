// SPDX-License-Identifier: GPL-3.0-or-later
#include "supportlog/supportlog.h"
#include "report/report.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <utility>

#ifdef _WIN32

#include "base/win32.h"
#else
#include <sys/utsname.h>
#endif

#include "base/file_kind.h"
#include "base/i18n.h"
#include "rs232/rs232.h"

namespace srs {

namespace {

// The system's words for errno as a sentence: "No space left on device.".
std::string SystemReason(int error) {
    std::string why = error != 0 ? std::strerror(error) : "";
    // TRANSLATORS: Why a file could not be written, when the system gives no reason.
    if (why.empty()) why = tr("the write failed");
    return why + ".";
}

// Keeps a bounded log in memory as runs of finished text lines, and hands each new line to an
// optional sink, which TraceToFile uses to append the same lines to a file. BeginExchange opens a
// run and Add appends to the newest one. Both count the text into size_ and end in Trim, which
// takes out what exceeds the limits. Text then puts a header before what is left, so lines trimmed
// there may still stand in the trace file.
std::string Field(const std::string& name, const std::string& value) {
    std::string s = name + ":";
    // This pads, but would also cut: a name over nine characters would lose its colon. "Language:"
    // is nine, which leaves one space.
    s.resize(10, ' ');
    return s + value + "\n";
}

#ifndef _WIN32
// PRETTY_NAME of os-release, without its quotes.
std::string Distribution() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        std::string v = line.substr(12);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
        return v;
    }
    return {};
}
#endif

} // namespace

std::string OperatingSystem() {
#ifdef _WIN32
    // GetVersionEx answers with Windows 8 to programs without a manifest.
    using RtlGetVersionFn = LONG(WINAPI*)(PRTL_OSVERSIONINFOW);
    RTL_OSVERSIONINFOW v{};
    // RtlGetVersion needs the structure's size filled in before the call.
    v.dwOSVersionInfoSize = sizeof v;
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const FARPROC p = ntdll != nullptr ? GetProcAddress(ntdll, "RtlGetVersion") : nullptr;
    if (p == nullptr) return "Windows";
    RtlGetVersionFn get = nullptr;
    // Copies the pointer's bytes, which avoids a cast between unrelated function types.
    std::memcpy(&get, &p, sizeof get);
    if (get(&v) != 0) return "Windows";
    return "Windows " + std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion) +
           " build " + std::to_string(v.dwBuildNumber);
#else
    std::string s = Distribution();
    utsname u{};
    // When uname fails the distribution's name stands alone; with neither, the result is
    // "unknown".
    if (uname(&u) == 0) {
        if (!s.empty()) s += ", ";
        s += std::string(u.sysname) + " " + u.release + " " + u.machine;
    }
    return s.empty() ? "unknown" : s;
#endif
}

std::string PortSettings(const CablePort& port) {
    if (port.IsInProcess()) return "built-in demo cable, no serial port";
    return rs232::DeviceLabel(port.device) + ", 9600 baud 8N1, no flow control";
}

std::string SupportLogName(WallClock::time_point when) {
    const std::string t = LocalDateTime(when); // "2024-05-01 14:03:22"
    // The example above gives srsdiag-support-2024-05-01-1403.txt. Colons are left out because
    // Windows file names cannot hold them; without the seconds, two logs of the same minute get
    // the same name.
    return "srsdiag-support-" + t.substr(0, 10) + "-" + t.substr(11, 2) + t.substr(14, 2) + ".txt";
}

LogHeader MakeLogHeader(const std::string& toolkit, const CablePort& port,
                        const std::vector<rs232::SerialPortInfo>& ports) {
    std::string adapter;
    if (!port.IsInProcess())
        for (const rs232::SerialPortInfo& p : ports)
            if (rs232::SamePort(p.value, port.device)) adapter = rs232::AdapterFacts(p);
    LogHeader h{SRSDIAG_VERSION, OperatingSystem(), toolkit, PortSettings(port)};
    h.language = i18n::CurrentLanguage();
    h.adapter = adapter;
    return h;
}

namespace logline {

std::string Header(const LogHeader& h) {
    return "srsdiag " + h.version + " support log\n" + Field("System", h.system) +
           Field("Toolkit", h.toolkit) + Field("Port", h.port) +
           (h.adapter.empty() ? std::string() : Field("Adapter", h.adapter)) +
           Field("Language", h.language);
}

std::string Exchange(WallClock::time_point when, std::string_view what) {
    // The date and time already end in the seconds, so only what follows the clock's first eight
    // characters is added. A shorter clock text would make substr throw.
    std::string s = "=== " + LocalDateTime(when) + LocalClock(when).substr(8);
    if (!what.empty()) s += "  " + std::string(what);
    return s + "\n";
}

std::string Line(WallClock::time_point when, std::string_view text) {
    return LocalClock(when) + "  " + std::string(text) + "\n";
}

std::string Said(std::string_view text, std::string_view detail) {
    std::string said = "! " + std::string(text);
    if (!detail.empty()) said += " (" + std::string(detail) + ")";
    for (char& c : said)
        if (c == '\r' || c == '\n') c = ' ';
    return said;
}

} // namespace logline

// At least one run is allowed, because Trim uses runs_.back() after dropping the surplus.
SupportLog::SupportLog(std::size_t exchanges, std::size_t budget)
    : maxRuns_(exchanges == 0 ? 1 : exchanges), budget_(budget) {}

void SupportLog::BeginExchange(std::string_view what, WallClock::time_point when) {
    Run run;
    run.start = logline::Exchange(when, what);
    size_ += run.start.size();
    if (sink_) sink_(run.start);
    runs_.push_back(std::move(run));
    Trim();
}

void SupportLog::Add(std::string_view text, WallClock::time_point when) {
    // A line that comes before any run opens an unnamed one, so runs_.back() below is valid.
    if (runs_.empty()) BeginExchange({}, when);
    std::string line = logline::Line(when, text);
    // Counted before the move below empties the string.
    size_ += line.size();
    if (sink_) sink_(line);
    runs_.back().lines.push_back(std::move(line));
    Trim();
}

void SupportLog::AddMessage(std::string_view text, std::string_view detail) {
    Add(logline::Said(text, detail));
}

// The oldest runs go first; a single run that outgrows the budget keeps its
// latest lines, which tell where it went wrong.
void SupportLog::Trim() {
    auto dropRun = [this] {
        // Lines that the run lost earlier were already subtracted, so only those still held count.
        size_ -= runs_.front().start.size();
        for (const auto& l : runs_.front().lines)
            size_ -= l.size();
        runs_.pop_front();
    };
    while (runs_.size() > maxRuns_)
        dropRun();
    while (size_ > budget_ && runs_.size() > 1)
        dropRun();
    Run& last = runs_.back();
    // The start line stays even when it alone exceeds the budget. With a budget of 100, a start of
    // 30 and two lines of 40, the size goes from 110 to 70 and dropped becomes 1.
    while (size_ > budget_ && !last.lines.empty()) {
        size_ -= last.lines.front().size();
        last.lines.pop_front();
        ++last.dropped;
    }
}

std::string SupportLog::Text(const LogHeader& header) const {
    std::string s = logline::Header(header);
    for (const auto& run : runs_) {
        s += run.start;
        if (run.dropped > 0)
            s += "(" + std::to_string(run.dropped) +
                 " earlier lines of this run were left out to keep the log small)\n";
        for (const auto& l : run.lines)
            s += l;
    }
    return s;
}

std::string TraceToFile(SupportLog& log, const std::filesystem::path& file,
                        std::function<LogHeader()> header) {
    if (file.empty()) return {};
    // TRANSLATORS: A message box at the window's start: the first %s is the file that
    // SRSDIAG_TRACE names, the second why it was not written to.
    const char* notWritten = tr("The trace was not written to %s (SRSDIAG_TRACE): %s");
    // Appending to a device or a FIFO would lose the trace or hang the window.
    if (const char* why = NotAFileText(KindOf(file))) {
        std::string refusal = Format(notWritten, PathText(file).c_str(), why);
        log.Add(refusal);
        return refusal;
    }
    // The header goes out at once, so that a missing folder or a full disk
    // is told now rather than costing the trace without a word.
    std::error_code ec;
    const bool existed = std::filesystem::exists(file, ec);
    auto out = std::make_shared<std::ofstream>();
    errno = 0;
    // Binary: the same bytes as a saved log, on Windows too.
    out->open(file, std::ios::app | std::ios::binary);
    if (out->is_open()) *out << logline::Header(header()) << std::flush;
    if (!out->good()) {
        const std::string why = SystemReason(errno);
        out->close();
        if (!existed) std::filesystem::remove(file, ec); // no empty file of ours is left
        std::string refusal = Format(notWritten, PathText(file).c_str(), why.c_str());
        log.Add(refusal);
        return refusal;
    }
    log.SetSink([out, file, &log](const std::string& line) {
        if (!out->is_open()) return;
        errno = 0;
        *out << line << std::flush;
        if (out->good()) return;
        const std::string why = SystemReason(errno);
        out->close();
        // Told in the log, which keeps what the file lost.
        log.Add(Format(
            // TRANSLATORS: A line of the support log: the first %s is the file that SRSDIAG_TRACE
            // names, the second why it could not be written any more.
            tr("The trace to %s (SRSDIAG_TRACE) stopped here: %s"), PathText(file).c_str(),
            why.c_str()));
    });
    return {};
}

namespace exchange {

std::string ReadFaults(bool chosen, int year, const std::string& model) {
    return chosen ? "Read fault codes: " + std::to_string(year) + " " + model
                  : "Read fault codes: no model chosen";
}

std::string Update(const std::string& file) {
    return "Update the cable's firmware: " + file;
}

std::string OnPort(std::string_view what, const CablePort& port) {
    return std::string(what) + "  [port " + report::PortName(port) + "]";
}

} // namespace exchange

} // namespace srs
