// SPDX-License-Identifier: GPL-3.0-or-later
// The support log: its lines, its header, and its bound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

#include "base/i18n.h"
#include "support/temp_dir.h"
#include "support/text_file.h"
#include "supportlog/supportlog.h"

namespace srs {
namespace {

using namespace std::chrono;

// 2024-05-01 14:03:22.120 UTC, plus ms.
WallClock::time_point At(int ms = 0) {
    // The offset carries over into the seconds: At(2150) is 14:03:24.270.
    return sys_days{year{2024} / 5 / 1} + hours{14} + minutes{3} + seconds{22} +
           milliseconds{120 + ms};
}

// Counts the places where what occurs. The search goes on one character after each hit, so
// overlapping hits count as well: "aa" is found twice in "aaa".
std::size_t Occurrences(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

class Log : public ::testing::Test {
protected:
    void SetUp() override {
        // Log lines show local time; with UTC set, the expected strings hold on any machine.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // Version, system, toolkit and port, in that order. The language is not given, and the
    // expected header shows it as en.
    const LogHeader header{"9.8.7", "TestOS 1", "Qt 6.4.2", "/dev/ttyS0, 9600 baud 8N1"};
};

TEST_F(Log, LinesCarryTheirTime) {
    // A line shows the time of day alone; the date stands in the "===" line that opens a run.
    EXPECT_EQ(logline::Line(At(3), "> 2F 5A"), "14:03:22.123  > 2F 5A\n");
    EXPECT_EQ(logline::Line(At(1000), "< 2F [status 0]"), "14:03:23.120  < 2F [status 0]\n");
    EXPECT_EQ(logline::Exchange(At(), "Read fault codes"),
              "=== 2024-05-01 14:03:22.120  Read fault codes\n");
}

// A log may hold runs on several ports: each run's line names its own.
TEST_F(Log, ExchangeLineNamesThePort) {
    CablePort demo{"demo", [] { return std::unique_ptr<Line>(); }};
    const struct {
        CablePort port;
        std::string what, line;
    } cases[] = {
        {{"/dev/ttyUSB0", {}},
         std::string(exchange::ReadUnitId),
         "=== 2024-05-01 14:03:22.120  Read unit ID code  [port /dev/ttyUSB0]\n"},
        {demo, exchange::ReadFaults(true, 1998, "Astra-F"),
         "=== 2024-05-01 14:03:22.120  Read fault codes: 1998 Astra-F  [port built-in demo "
         "cable]\n"},
    };
    for (const auto& c : cases) {
        SupportLog log;
        // OnPort adds the port to the run's title before the log sees it, so the log itself stores
        // plain text.
        log.BeginExchange(exchange::OnPort(c.what, c.port), At());
        EXPECT_EQ(log.Text(header), logline::Header(header) + c.line);
    }
}

TEST_F(Log, HeaderTellsProgramSystemToolkitPortAndLanguage) {
    EXPECT_EQ(logline::Header(header), "srsdiag 9.8.7 support log\n"
                                       "System:   TestOS 1\n"
                                       "Toolkit:  Qt 6.4.2\n"
                                       "Port:     /dev/ttyS0, 9600 baud 8N1\n"
                                       "Language: en\n");

    // The fixture's header has made-up values; this one is filled in by the program from its own
    // version, system, port settings and language.
    const LogHeader made = MakeLogHeader("Qt 6.4.2", CablePort{"/dev/ttyUSB1", {}});
    EXPECT_EQ(made.version, SRSDIAG_VERSION);
    EXPECT_EQ(made.port, "/dev/ttyUSB1, 9600 baud 8N1, no flow control");
    EXPECT_EQ(made.language, "en");
    // The messages a log holds are in the language shown.
    i18n::SetLanguage("pl");
    EXPECT_EQ(MakeLogHeader("Win32", CablePort{"COM1", {}}).language, "pl");
    // The language is shared by the whole process. The checks before this line are EXPECTs, which
    // go on after a failure, so it is reached in any case.
    i18n::SetLanguage("en");
    EXPECT_FALSE(made.system.empty());
    EXPECT_EQ(made.system, OperatingSystem());
    CablePort demo;
    demo.inProcess = [] { return std::unique_ptr<Line>(); };
    EXPECT_EQ(PortSettings(demo), "built-in demo cable, no serial port");
}

// The adapter behind the port gets a line of its own, with every fact and
// what is not known; a port without one (or the demo) gets none.
TEST_F(Log, HeaderNamesTheAdapter) {
    rs232::SerialPortInfo ftdi;
    ftdi.value = ftdi.device = "/dev/ttyUSB1";
    ftdi.name = "ttyUSB1";
    ftdi.usb = true;
    rs232::UsbIds ids;
    ids.vid = 0x0403;
    ids.pid = 0x6001;
    ids.bcdDevice = 0x0600;
    ftdi.adapter = rs232::AdapterOf(ids);
    ftdi.adapter.serial = "A50285BI";
    ftdi.adapter.driver = "ftdi_sio";
    ftdi.adapter.latencyMs = 16;
    rs232::SerialPortInfo bare;
    bare.value = bare.device = "/dev/ttyUSB2";
    bare.name = "ttyUSB2";
    bare.friendly = "USB serial port (ttyUSB2)";
    bare.usb = true;
    rs232::SerialPortInfo uart;
    uart.value = uart.device = "/dev/ttyS0";
    uart.name = "ttyS0";
    const std::vector<rs232::SerialPortInfo> ports = {ftdi, bare, uart};
    CablePort demo;
    demo.inProcess = [] { return std::unique_ptr<Line>(); };
    const struct {
        CablePort port;
        const char* adapter;
    } cases[] = {
        {CablePort{"/dev/ttyUSB1", {}},
         "FTDI FT232R, ttyUSB1: USB 0403:6001, release 0600, serial A50285BI, driver ftdi_sio, "
         "latency timer 16 ms"},
        {CablePort{"/dev/ttyUSB2", {}},
         "USB serial port (ttyUSB2): USB ids unknown, release unknown, serial unknown, driver "
         "unknown, latency timer unknown"},
        {CablePort{"/dev/ttyS0", {}}, ""},
        {CablePort{"/dev/ttyUSB9", {}}, ""},
        {demo, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port.device);
        const LogHeader h = MakeLogHeader("none", c.port, ports);
        EXPECT_EQ(h.adapter, c.adapter);
        const std::string text = logline::Header(h);
        EXPECT_EQ(text.find("Adapter:  ") != std::string::npos, *c.adapter != '\0') << text;
        EXPECT_NE(text.find("Port:     "), std::string::npos);
    }
}

TEST_F(Log, TextIsTheHeaderAndTheLinesAsTheyCame) {
    SupportLog log;
    std::string streamed;
    // The sink gets each line as it is added, which lets the test compare the running output with
    // the text asked for at the end.
    log.SetSink([&](const std::string& line) { streamed += line; });
    log.Add("> 00", At(0)); // before any run: still kept
    log.BeginExchange("Read", At(10));
    log.Add("> 2F 5A", At(11));
    log.Add("< 2F 5A  [status 0]", At(40));
    log.BeginExchange("Read fault codes", At(2000));
    log.Add("! No communication !", At(2150));

    EXPECT_EQ(log.Text(header), logline::Header(header) + streamed);
    // The line added before a run gets an "===" line without a title, stamped with its own time,
    // so that it too has a date above it.
    EXPECT_EQ(streamed, "=== 2024-05-01 14:03:22.120\n"
                        "14:03:22.120  > 00\n"
                        "=== 2024-05-01 14:03:22.130  Read\n"
                        "14:03:22.131  > 2F 5A\n"
                        "14:03:22.160  < 2F 5A  [status 0]\n"
                        "=== 2024-05-01 14:03:24.120  Read fault codes\n"
                        "14:03:24.270  ! No communication !\n");
}

TEST_F(Log, KeepsTheLastExchanges) {
    SupportLog log(3);
    for (int run = 1; run <= 7; ++run) {
        log.BeginExchange("run " + std::to_string(run), At(run * 100));
        log.Add("> frame of run " + std::to_string(run), At(run * 100 + 1));
    }
    const std::string text = log.Text(header);
    for (int run = 1; run <= 7; ++run) {
        // With room for three runs, the last three of seven stay: 5, 6 and 7.
        const bool kept = run >= 5;
        EXPECT_EQ(text.find("run " + std::to_string(run) + "\n") != std::string::npos, kept) << run;
        EXPECT_EQ(text.find("frame of run " + std::to_string(run)) != std::string::npos, kept)
            << run;
    }
    EXPECT_LT(text.find("run 5\n"), text.find("run 7\n"));
}

// An update sends thousands of frames; the log keeps to its budget and keeps
// the newest lines, which tell where things went wrong.
TEST_F(Log, KeepsWithinItsBudget) {
    const std::size_t budget = 16 * 1024;
    SupportLog log(8, budget);
    log.BeginExchange("Read", At());
    log.Add("> earlier run's frame", At());
    log.BeginExchange("Start", At(5));
    // The lines come to roughly 284,000 bytes, far above the budget of 16,384, so dropping goes on
    // through most of the loop.
    const int lines = 5000;
    for (int i = 0; i < lines; ++i) {
        log.Add("> 2F 5A 47 D1 E4 7E 46 46 0A 46 frame " + std::to_string(i), At(10 + i));
        // Checked after each line, since the bound must hold at all times and not just at the end.
        // ASSERT stops at the first breach instead of reporting thousands.
        ASSERT_LE(log.Size(), budget);
    }
    const std::string text = log.Text(header);
    // The budget covers the stored lines; the extra 1024 bytes leave room for the header and the
    // note.
    EXPECT_LE(text.size(), budget + 1024);
    // The older run makes way first, and its line is not part of the count of dropped lines
    // checked below.
    EXPECT_EQ(text.find("earlier run's frame"), std::string::npos);
    EXPECT_NE(text.find("Start\n("), std::string::npos) << "the run's start stays, with a note";
    EXPECT_NE(text.find("frame " + std::to_string(lines - 1) + "\n"), std::string::npos);
    EXPECT_EQ(text.find("frame 0\n"), std::string::npos);

    // The note tells how many lines went: together with those kept, all of them.
    const auto open = text.find("Start\n(") + 7;
    const std::size_t dropped = std::stoul(text.substr(open));
    EXPECT_EQ(dropped + Occurrences(text, " frame "), static_cast<std::size_t>(lines));
}

// The trace (SRSDIAG_TRACE) appends only to a regular file, through a link if it names
// one; anything else is refused with a line that says so, in the log and to
// the window, and nothing waits on it.
TEST_F(Log, TraceGoesOnlyToARegularFile) {
    test::TempDir dir;
    const std::string real = dir.path() + "/real.txt", link = dir.path() + "/link.txt",
                      device = dir.path() + "/device.txt", fifo = dir.path() + "/fifo.txt";
    // The link is made before its target exists, so writing the trace has to create real.txt
    // through it.
    std::filesystem::create_symlink(real, link);
    std::filesystem::create_symlink("/dev/null", device);
    // Opening a pipe for writing normally blocks until a reader comes. None does here, so a trace
    // that simply opened its path would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string refusal; // "" when the trace is written
    } cases[] = {
        {link, ""},
        {device, "The trace was not written to " + device +
                     " (SRSDIAG_TRACE): It is a device, not a file."},
        {fifo, "The trace was not written to " + fifo +
                   " (SRSDIAG_TRACE): It is a pipe (FIFO), not a file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        SupportLog log;
        // Set up before the first run so that the file receives every line. The result is the
        // refusal, or "" when the trace is on.
        EXPECT_EQ(TraceToFile(log, c.path, [&] { return header; }), c.refusal);
        log.BeginExchange("Read unit ID code", At());
        log.Add("> 2F 5A", At(1));
        if (c.refusal.empty()) {
            // The file holds the header and the lines exactly as the log gives them, and the link
            // is still a link: the trace went through it and did not replace it.
            EXPECT_EQ(test::ReadText(real), log.Text(header));
            EXPECT_TRUE(std::filesystem::is_symlink(link));
        } else {
            // The refusal is itself a log line, with its time and two spaces in front, so the log
            // explains why there is no trace.
            EXPECT_NE(log.Text(header).find("  " + c.refusal + "\n"), std::string::npos)
                << log.Text(header);
        }
    }
    // A refused target must be left as it was and not be replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// A file size limit makes every write past it fail, as a full disk does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, SIG_DFL);
    }

private:
    rlimit old_{};
};

// A trace that cannot be written is told, at the start when its header
// cannot go out, and in the log when a later line cannot; no empty file
// of the trace's own is left behind.
TEST_F(Log, TraceThatCannotBeWrittenIsTold) {
    test::TempDir dir;
    const std::string missing = dir.path() + "/missing/trace.txt", file = dir.path() + "/trace.txt";
    const std::size_t headerSize = logline::Header(header).size();
    const struct {
        const char* name;
        std::string path;
        std::size_t limit;   // 0 for none
        std::string refusal; // at the start; "" when the trace starts
        std::string stopped; // in the log, after the start
        bool fileLeft;
    } cases[] = {
        {"a missing folder", missing, 0,
         "The trace was not written to " + missing + " (SRSDIAG_TRACE): No such file or directory.",
         "", false},
        {"a full device", "/dev/full", 0,
         "The trace was not written to /dev/full (SRSDIAG_TRACE): It is a device, not a file.", "",
         true},
        {"a disk full at the start", file, 10,
         "The trace was not written to " + file + " (SRSDIAG_TRACE): File too large.", "", false},
        {"a disk full later", file, headerSize + 40, "",
         "The trace to " + file + " (SRSDIAG_TRACE) stopped here: File too large.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        SupportLog log;
        std::string refusal;
        {
            std::optional<FileSizeLimit> limit;
            if (c.limit > 0) limit.emplace(c.limit);
            refusal = TraceToFile(log, c.path, [&] { return header; });
            log.BeginExchange("Read unit ID code", At());
            for (int i = 0; i < 5; ++i)
                log.Add("> 2F 5A 47 D1 E4 7E 10 10 0A 10 2D", At(1 + i));
        }
        EXPECT_EQ(refusal, c.refusal);
        const std::string text = log.Text(header);
        if (!c.refusal.empty()) {
            EXPECT_NE(text.find("  " + c.refusal + "\n"), std::string::npos) << text;
        }
        if (!c.stopped.empty()) {
            EXPECT_EQ(Occurrences(text, c.stopped), 1u) << text;
            // The file has its header, and no more than the disk took.
            const std::string written = test::ReadText(file);
            EXPECT_EQ(written.rfind(logline::Header(header), 0), 0u);
            EXPECT_LE(written.size(), c.limit);
        }
        EXPECT_EQ(std::filesystem::exists(c.path), c.fileLeft);
    }
}

} // namespace
} // namespace srs
