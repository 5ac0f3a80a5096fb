// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows programs under Wine against srsdiag-sim: the serial line's own
// test, srsdiag-cli.exe on every road next to the Linux srsdiag-cli on an
// identical cable, which must agree on exit code, stdout and stderr, and the
// native window's test program (the UnderWine.Window* tests), which needs a
// display.
//
// tools/wine-check cross-builds the programs, makes the Wine prefix, maps its
// COM1 to a fixed link, and runs this with
//   SRSDIAG_WINE        the wine loader
//   SRSDIAG_WIN_BUILD   the cross build folder
//   SRSDIAG_WINE_COM1   the fixed link, which each case points at its own sim
//   SRSDIAG_WINE_DPI    the prefix's pixels per inch, for the window (96 if unset)
//   SRSDIAG_WINE_SMALL_SCREEN  set where the display is 900 pixels high
// and for the window tests DISPLAY, an X display with a window manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cable/frame.h"
#include "support/protocol_timing.h"
#include "support/rom_file.h"
#include "support/sim_process.h"

namespace srs::test {
namespace {

struct WineSetup {
    std::string wine, build, com1, missing;
};

const WineSetup& Env() {
    static const WineSetup s = [] {
        WineSetup w;
        const char* names[] = {"SRSDIAG_WINE", "SRSDIAG_WIN_BUILD", "SRSDIAG_WINE_COM1"};
        std::string* fields[] = {&w.wine, &w.build, &w.com1};
        for (int i = 0; i < 3; ++i) {
            const char* v = std::getenv(names[i]);
            if (v == nullptr || *v == '\0')
                w.missing += std::string(w.missing.empty() ? "" : ", ") + names[i];
            else
                *fields[i] = v;
        }
        // The Windows programs inherit this environment: COM1 must come from
        // the prefix's mapping, not from a leftover variable.
        unsetenv("SRSDIAG_COM1");
        return w;
    }();
    return s;
}

// Fails loudly when run without the set-up: no Wine must never read as a pass.
class UnderWine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Env().missing.empty())
            << "run through tools/wine-check; not set: " << Env().missing;
    }
};

std::string Exe(const std::string& relative) {
    return Env().build + "/" + relative;
}

// The Windows name of a file of this machine, through Wine's drive Z:.
std::string WindowsPath(const std::string& unixPath) {
    std::string p = "Z:" + unixPath;
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
}

// Points the prefix's COM1 at this sim; the rename makes the switch atomic.
void UseAsWineCom1(const SimProcess& sim) {
    const std::string tmp = Env().com1 + ".new";
    std::filesystem::remove(tmp);
    std::filesystem::create_symlink(sim.link(), tmp);
    std::filesystem::rename(tmp, Env().com1);
}

// A Windows program writes its text mode's CR LF; compare lines as lines.
std::string Lines(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
}

RunResult RunWine(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv{Env().wine};
    argv.insert(argv.end(), args.begin(), args.end());
    RunResult r = Run(argv, env);
    r.out = Lines(r.out);
    r.err = Lines(r.err);
    return r;
}

TEST_F(UnderWine, SerialLineRoutines) {
    SimProcess sim({"--id", "AB"});
    UseAsWineCom1(sim);
    const RunResult r = RunWine({Exe("tests/windows/serial_win32_tests.exe")});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err << "the cable's log:\n" << sim.log();
    // The program's measurements, for the record.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("measured:", 0) == 0) std::printf("wine %s\n", line.c_str());
}

// --- The roads, on Linux and under Wine ----------------------------------------

const char* const Firmware = "{firmware}";

struct RoadCase {
    const char* name;
    std::vector<std::string> cable; // srsdiag-sim's arguments
    std::vector<std::string> cli;   // srsdiag-cli's; Firmware stands for the file
    int exitCode;
    std::string outEnds;     // stdout's end (all of it when shows is empty)
    std::string shows;       // a line stdout must hold
    std::string err;         // all of stderr
    timing::Bounds time;     // what the protocol allows, s
    std::uint8_t blocks = 0; // the firmware file's blocks; on success the cable holds them
};

// The zeros that pad printed fault bytes to 64.
std::string Zeros(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += " 00";
    return s;
}

const std::vector<RoadCase>& Roads() {
    static const std::vector<RoadCase> roads = {
        {"identity",
         {"--id", "OPEL-SRS 1.0"},
         {"id"},
         0,
         "OPEL-SRS 1.0\n",
         "",
         "",
         timing::IdentityRoad()},
        {"identity, traced",
         {"--id", "A"},
         {"--trace", "id"},
         0,
         "A\n",
         "",
         "> 2F 5A 47 D1 E4 7E 10 AA 0A 10 C7\n< 2F 5A 47 D1 E4 7E 00 06 09 12  [status 0]\n"
         "> 2F 5A 47 D1 E4 7E 10 10 0A 10 2D\n< 2F 5A 47 D1 E4 7E 41 10 0A 41 DE  [status 0]\n",
         timing::IdentityRoad()},
        {"identity, silent cable",
         {"-e", "inject reply 2 silent"},
         {"id"},
         1,
         "",
         "",
         "No communication. Turn power OFF/ON !\n",
         timing::IdentityRoad(timing::PreambleWait)},
        {"faults, type 1",
         {"-e", "vehicle 1", "-e", "data 1 0C 00 00 15 2C", "-e", "data 2 59 38", "-e",
          "data 3 00"},
         {"faults", "--year", "1998", "--model", "Astra-F"},
         0,
         "5 errors\n",
         "21 - Driver airbag - short circuit to earth\n",
         "",
         timing::FaultReadRoad(1)},
        {"faults, type 5",
         {"-e", "vehicle 5", "-e", "data 1 0A 86 70 00 90 00 00 A0 50 00"},
         {"faults", "--year", "2002", "--model", "Corsa-C", "--raw"},
         0,
         "3 errors\n",
         "B1000   SRS control module/crash data stored\n",
         "",
         timing::FaultReadRoad(5)},
        {"faults, type 6, not decoded",
         {"-e", "vehicle 6", "-e", "data 1 0C 00 00 15 2C"},
         {"faults", "--year", "2002", "--model", "Vectra-C"},
         3,
         "raw: 0C 00 00 15 2C" + Zeros(59) + "\n",
         "Not decoded\n",
         "",
         timing::FaultReadRoad(6)},
        {"faults, type 5, JSON",
         {"-e", "vehicle 5", "-e", "data 1 0A 86 70 00 90 00 00 A0 50 00"},
         {"faults", "--year", "2002", "--model", "Corsa-C", "--json"},
         0,
         "\"caption\":\"3 errors\",\"raw\":\"0A 86 70 00 90 00 00 A0 50 00" + Zeros(54) + "\"}\n",
         "{\"moduleType\":5,\"decoded\":true,\"entries\":[{\"code\":\"B0670\",",
         "",
         timing::FaultReadRoad(5)},
        {"faults, data reply lost",
         {"-e", "vehicle 1", "-e", "inject reply 3 silent"},
         {"faults", "--year", "1998", "--model", "Astra-F"},
         1,
         "",
         "",
         "No communication !\n",
         timing::FaultReadRoad(1, 2, timing::PreambleWait)},
        {"update, 2 blocks",
         {},
         {"flash", Firmware},
         0,
         "Update completed successfully !\n",
         "",
         "block 1 of 2\nblock 2 of 2\n", // stderr is no terminal here, as in a log
         timing::UpdateRoad(2),
         2},
        {"update, commit lost",
         {"-e", "inject block 1 commit unplug", "-e", "replug -1"},
         {"flash", Firmware},
         1,
         "",
         "",
         "Cable is silent\nTurn power OFF/ON\n" + WayBack(1, 1, Firmware) + "\n",
         timing::UpdateLost(1, timing::FramesPerBlock),
         1},
    };
    return roads;
}

struct Outcome {
    RunResult run;
    Bytes firmware;
    std::string log;
    std::string file; // the firmware file, as the program was given it
};

Outcome RunRoad(const RoadCase& c, bool windows) {
    SimProcess sim(c.cable);
    std::vector<std::string> args = c.cli;
    Outcome o;
    if (c.blocks > 0) {
        const std::string path = WriteBytes(sim.dir() + "/fw.bin", RomOf(c.blocks));
        o.file = windows ? WindowsPath(path) : path;
        std::replace(args.begin(), args.end(), std::string(Firmware), o.file);
    }
    if (windows) {
        UseAsWineCom1(sim);
        args.insert(args.begin(), Exe("src/cli/srsdiag-cli.exe"));
        o.run = RunWine(args);
    } else {
        args.insert(args.begin(), SimProcess::CliBinary());
        o.run = Run(args, {"SRSDIAG_COM1=" + sim.link()});
    }
    o.firmware = ReadBytes(sim.firmwarePath());
    o.log = sim.log();
    return o;
}

// A --trace on stderr without what differs from run to run and from system
// to system: the support log's header, the exchange's start, each line's time.
std::string TracedFrames(const std::string& err) {
    if (err.rfind("srsdiag ", 0) != 0) return err;
    std::string out;
    std::size_t at = err.find("\n=== ");
    at = at == std::string::npos ? err.size() : err.find('\n', at + 1);
    while (at != std::string::npos && at + 1 < err.size()) {
        const std::size_t end = err.find('\n', at + 1);
        const std::string line = err.substr(at + 1, end - at - 1);
        const std::size_t text = line.find("  ");
        out += (text == std::string::npos ? line : line.substr(text + 2)) + "\n";
        at = end;
    }
    return out;
}

TEST_F(UnderWine, CliRoadsAgreeWithLinux) {
    std::printf("| road | exit | Linux s | Wine s | least s | allowed on Linux s |\n"
                "|---|---|---|---|---|---|\n");
    for (const RoadCase& c : Roads()) {
        SCOPED_TRACE(c.name);
        const Outcome onLinux = RunRoad(c, false);
        const Outcome underWine = RunRoad(c, true);
        std::printf("| %s | %d | %.2f | %.2f | %.2f | %.2f |\n", c.name, underWine.run.exitCode,
                    onLinux.run.seconds, underWine.run.seconds, c.time.least, c.time.Allowed());

        for (const Outcome* o : {&onLinux, &underWine}) {
            const bool isWine = o == &underWine;
            SCOPED_TRACE(isWine ? "srsdiag-cli.exe under Wine" : "srsdiag-cli on Linux");
            const RunResult& r = o->run;
            EXPECT_EQ(r.exitCode, c.exitCode) << r.err << "the cable's log:\n" << o->log;
            std::string err = c.err;
            if (const auto at = err.find(Firmware); at != std::string::npos)
                err.replace(at, std::string(Firmware).size(), o->file);
            EXPECT_EQ(TracedFrames(r.err), err);
            if (c.shows.empty()) {
                EXPECT_EQ(r.out, c.outEnds);
            } else {
                EXPECT_GE(r.out.size(), c.outEnds.size());
                EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), c.outEnds.size())),
                          c.outEnds);
                EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
            }
            if (c.blocks > 0 && c.exitCode == 0) {
                EXPECT_EQ(o->firmware, AcceptedOf(RomOf(c.blocks), c.blocks));
            }
            EXPECT_GE(r.seconds, c.time.least);
        }
        EXPECT_LE(onLinux.run.seconds, c.time.Allowed());
        EXPECT_EQ(underWine.run.out, onLinux.run.out);
        // Wine starts in about 3 s when its server is not up; the rest is the
        // same pauses and time-outs as on Linux.
        EXPECT_LE(underWine.run.seconds, 2 * onLinux.run.seconds + 10.0);
    }
}

// The window program is a GUI program without a console: its --version and
// --help still reach a pipe, and leave before any window.
TEST_F(UnderWine, WindowProgramPrintsVersionAndHelp) {
    const struct {
        const char* arg;
        std::string outStarts;
    } cases[] = {
        {"--version", std::string("srsdiag ") + SRSDIAG_VERSION + "\n"},
        {"--help", "Usage: srsdiag [--help | --version]\n"},
        {"-h", "Usage: srsdiag [--help | --version]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        const RunResult r = RunWine({Exe("src/win32/srsdiag.exe"), c.arg}, {"DISPLAY"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out.rfind(c.outStarts, 0), 0u) << r.out;
    }
}

// srsdiag-cli.exe in the user's interface language, which Wine takes from
// the locale it was started in (LC_ALL), or in --lang's; the text survives
// the pipe as UTF-8.
TEST_F(UnderWine, CliSpeaksTheUsersLanguage) {
    const struct {
        std::vector<std::string> env, lang;
        const char* first; // the report's first line
        const char* count;
    } cases[] = {
        {{}, {}, "21 - Driver airbag - short circuit to earth", "5 errors"},
        {{"LC_ALL=de_DE.UTF-8"}, {}, "21 - Fahrerairbag - Kurzschluss nach Masse", "5 Fehler"},
        {{"LC_ALL=pl_PL.UTF-8"},
         {},
         "21 - Poduszka powietrzna kierowcy - zwarcie do masy",
         "5 błędów"},
        {{"LC_ALL=de_DE.UTF-8"},
         {"--lang", "pl"},
         "21 - Poduszka powietrzna kierowcy - zwarcie do masy",
         "5 błędów"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env.empty() ? std::string("no locale") : c.env[0]);
        std::vector<std::string> args{Exe("src/cli/srsdiag-cli.exe")};
        args.insert(args.end(), c.lang.begin(), c.lang.end());
        args.insert(args.end(),
                    {"--device", "demo", "faults", "--year", "1998", "--model", "Astra-F"});
        const RunResult r = RunWine(args, c.env);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out.rfind(std::string("\n") + c.first + "\n", 0), 0u) << r.out;
        const std::string last = std::string("\n") + c.count + "\n";
        EXPECT_TRUE(r.out.size() >= last.size() &&
                    r.out.compare(r.out.size() - last.size(), last.size(), last) == 0)
            << r.out;
    }
}

TEST_F(UnderWine, CliPortNamesAndFailures) {
    SimProcess sim;
    UseAsWineCom1(sim);
    const std::string cli = Exe("src/cli/srsdiag-cli.exe");
    const std::string missing = "Can`t open COM1 port !\nDevice: \\\\.\\COM9\nReason: ";
    const std::string hint =
        " (error 2)\nsrsdiag-cli ports lists the ports; --device COM7 uses a port once; "
        "srsdiag-cli port set COM7 keeps a choice.\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        int exitCode;
        std::string errStarts, errEnds;
        std::string outHas;
    } cases[] = {
        {"COM1 named in the environment", {"id"}, {"SRSDIAG_COM1=COM9"}, 1, missing, hint, ""},
        {"COM1 named on the command line", {"--device", "COM9", "id"}, {}, 1, missing, hint, ""},
        {"the full device name", {"--device", "\\\\.\\COM9", "id"}, {}, 1, missing, hint, ""},
        {"the prefix's COM1", {"id"}, {}, 0, "", "", "SRSDIAG-SIM\n"},
        {"options after the command", {"id", "--device", "COM9"}, {}, 1, missing, hint, ""},
        {"unknown command",
         {"bogus"},
         {},
         2,
         "srsdiag-cli: unknown command 'bogus'\n",
         "Run 'srsdiag-cli --help' for more.\n",
         ""},
        {"usage names the port's sources",
         {"--help"},
         {},
         0,
         "",
         "",
         "(otherwise $SRSDIAG_COM1, the saved port, or automatic)\n"},
        {"ports that exist", {"ports"}, {}, 0, "", "", "COM1  Serial port (COM1)\n"},
        {"the port in use",
         {"ports"},
         {"SRSDIAG_COM1=COM7"},
         0,
         "",
         "",
         "in use: COM7 (SRSDIAG_COM1)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{cli};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunWine(args, c.env);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.err.rfind(c.errStarts, 0), 0u) << r.err;
        EXPECT_GE(r.err.size(), c.errEnds.size());
        EXPECT_EQ(r.err.substr(r.err.size() - std::min(r.err.size(), c.errEnds.size())), c.errEnds);
        EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out;
    }
}

// --- Pacing and time-outs, measured ------------------------------------------

struct Gaps {
    std::vector<double> all;
    double Quantile(double q) const {
        std::vector<double> v = all;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
    }
};

// The "rx CMD hex gaps g1 g2 ..." lines of the cable's log.
void AddGaps(const std::string& log, Gaps& g) {
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("rx ", 0) != 0) continue;
        std::istringstream nums(line.substr(line.find(" gaps") + 5));
        for (double ms = 0; nums >> ms;)
            g.all.push_back(ms);
    }
}

TEST_F(UnderWine, ByteGapsAndTimeOutsMatchLinux) {
    const RoadCase& good = Roads()[0];
    const RoadCase& silent = Roads()[2];
    std::printf("| platform | byte gaps min / median / 95%% / max, ms | identity s | "
                "silent identity s | time-out, s |\n|---|---|---|---|---|\n");
    for (const bool windows : {false, true}) {
        Gaps gaps;
        double goodSeconds = 1e9, silentSeconds = 1e9;
        // Best of three: the time-out is what is left when no start-up or
        // load adds to it.
        for (int i = 0; i < 3; ++i) {
            const Outcome g = RunRoad(good, windows);
            const Outcome s = RunRoad(silent, windows);
            ASSERT_EQ(g.run.exitCode, 0) << g.run.err;
            ASSERT_EQ(s.run.exitCode, 1) << s.run.err;
            AddGaps(g.log, gaps);
            goodSeconds = std::min(goodSeconds, g.run.seconds);
            silentSeconds = std::min(silentSeconds, s.run.seconds);
        }
        const double timeOut = silentSeconds - goodSeconds;
        std::printf("| %s | %.2f / %.2f / %.2f / %.2f | %.3f | %.3f | %.3f |\n",
                    windows ? "Wine" : "Linux", gaps.Quantile(0), gaps.Quantile(0.5),
                    gaps.Quantile(0.95), gaps.Quantile(1), goodSeconds, silentSeconds, timeOut);
        // A measurement: the exact lower bounds are the serial line test's
        // (every pause between written bytes, every silent read) and each
        // road's least time. The cable's clock sees when it read a byte, which
        // may be late by a scheduling delay, so its gaps are no bound.
        SCOPED_TRACE(windows ? "Wine" : "Linux");
        EXPECT_EQ(gaps.all.size(), 3u * 2 * 10) << "every frame whole";
        EXPECT_LT(gaps.Quantile(0.5), 10.0);
        EXPECT_LT(timeOut, 1.0); // the identity reply's 300 ms, less the reply that came
    }
}

// --- The native window -------------------------------------------------------

// window_tests.exe (tests/windows/window_*test.cpp) drives the window in
// process.
class WindowUnderWine : public UnderWine {
protected:
    void SetUp() override {
        UnderWine::SetUp();
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display != nullptr && *display != '\0')
            << "the window needs an X display: run through tools/wine-check";
    }
    static RunResult RunWindowTests(const std::string& filter, std::vector<std::string> env = {}) {
        env.push_back("SRSDIAG_TEST_EXE=" + WindowsPath(Exe("src/win32/srsdiag.exe")));
        const char* dpi = std::getenv("SRSDIAG_WINE_DPI");
        env.push_back(std::string("SRSDIAG_TEST_DPI=") + (dpi != nullptr && *dpi ? dpi : "96"));
        return RunWine({Exe("tests/windows/window_tests.exe"), "--gtest_filter=" + filter}, env);
    }
};

// Layout, keys, boxes, the open dialog, and what an exchange holds back.
TEST_F(WindowUnderWine, WithoutCable) {
    const RunResult r = RunWindowTests("-OnCom1.*");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ]"), std::string::npos) << r.out;
}

// On a screen 900 pixels high the window fits the work area, Start in view,
// at 200 % at a lower density. tools/wine-check runs it on such a display
// and says so with SRSDIAG_WINE_SMALL_SCREEN.
TEST_F(WindowUnderWine, OnAScreen900PixelsHigh) {
    if (std::getenv("SRSDIAG_WINE_SMALL_SCREEN") == nullptr)
        GTEST_SKIP() << "tools/wine-check runs this on a screen 900 pixels high";
    const RunResult r =
        RunWindowTests("Layout.FitsTheWorkAreaOfItsMonitor", {"SRSDIAG_TEST_SMALL_SCREEN=1"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out << r.err;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("measured: ", 0) == 0) std::printf("%s\n", line.c_str());
}

// Each road against the cable it needs; the names are window_roads_test.cpp's.
TEST_F(WindowUnderWine, Roads) {
    const struct {
        const char* test;
        std::vector<std::string> cable;
        int blocks; // the firmware file's; on success the cable holds them
    } roads[] = {
        {"OnCom1.Identity", {"--id", "OPEL-SRS 1.0"}, 0},
        // Behind a USB adapter with a 16 ms latency timer and echo.
        {"OnCom1.Identity",
         {"--id", "OPEL-SRS 1.0", "--adapter-latency", "16", "--adapter-echo"},
         0},
        {"OnCom1.FaultsOfAType1Vehicle",
         {"-e", "vehicle 1", "-e", "data 1 0C 00 00 15 2C", "-e", "data 2 59 38", "-e",
          "data 3 00"},
         0},
        {"OnCom1.FaultsOfAType5Vehicle",
         {"-e", "vehicle 5", "-e", "data 1 0A 86 70 00 90 00 00 A0 50 00"},
         0},
        {"OnCom1.AnUpdateOfTwoBlocks", {}, 2},
    };
    for (const auto& road : roads) {
        std::string name = road.test; // with the cable, which tells the identity's two apart
        for (const auto& a : road.cable)
            name += " " + a;
        SCOPED_TRACE(name);
        // Under Wine the purge also empties the pseudo-terminal's transmit
        // side: a frame's last byte that the sim has not read within the
        // 1 ms before the purge is lost ("rx-partial" in its log), which a
        // real serial port never does. On a loaded machine that happens now
        // and then; such a run is run once more, any other failure is one.
        for (int attempt = 1;; ++attempt) {
            SimProcess sim(road.cable);
            UseAsWineCom1(sim);
            std::vector<std::string> env;
            if (road.blocks > 0) {
                const Bytes file = RomOf(static_cast<std::uint8_t>(road.blocks));
                SimProcess::WriteFile(sim.dir(), "cable.bin",
                                      std::string(file.begin(), file.end()));
                env.push_back("SRSDIAG_TEST_FIRMWARE=" + WindowsPath(sim.dir() + "/cable.bin"));
            }
            const RunResult r = RunWindowTests(road.test, env);
            const std::string log = sim.log();
            if (r.exitCode != 0 && attempt == 1 && log.find("rx-partial") != std::string::npos) {
                std::printf("%s: the pseudo-terminal lost a byte to the purge; once more\n",
                            road.test);
                continue;
            }
            EXPECT_EQ(r.exitCode, 0) << r.out << r.err << "the cable's log:\n" << log;
            EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
            if (road.blocks > 0) {
                std::ifstream fw(sim.firmwarePath(), std::ios::binary);
                const Bytes got{std::istreambuf_iterator<char>(fw),
                                std::istreambuf_iterator<char>()};
                EXPECT_EQ(got, AcceptedOf(RomOf(static_cast<std::uint8_t>(road.blocks)),
                                          static_cast<std::size_t>(road.blocks)));
            }
            break;
        }
    }
}

} // namespace
} // namespace srs::test
