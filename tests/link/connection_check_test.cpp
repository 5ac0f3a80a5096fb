// SPDX-License-Identifier: GPL-3.0-or-later
// The connection check: its checklist for each thing it can see, what it
// sees on a line (srsdiag-sim on a pseudo-terminal) and in a system (a
// made-up /proc and /sys), and srsdiag-cli doctor's output and exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "cable/connection_check.h"
#include "support/recording_io.h"
#include "support/sim_process.h"

namespace srs::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Ids(const ConnectionFacts& f) {
    std::vector<std::string> ids;
    for (const auto& i : Checklist(f))
        ids.push_back(i.id);
    return ids;
}

std::string AllText(const ConnectionFacts& f) {
    std::string all;
    for (const auto& i : Checklist(f))
        all += i.text + "\n";
    return all;
}

ConnectionFacts Opened(LineSeen line, bool answered) {
    ConnectionFacts f;
    f.platform = CheckPlatform::Linux;
    f.port = "/dev/ttyUSB0";
    f.open = PortOpen::Opened;
    f.line = line;
    f.answered = answered;
    if (answered) f.unitId = "OPEL 1.0";
    return f;
}

struct ChecklistCase {
    const char* name;
    ConnectionFacts facts;
    std::vector<std::string> ids;
    std::vector<std::string> says; // each in some point's text
};

std::vector<ChecklistCase> ChecklistCases() {
    std::vector<ChecklistCase> cases;
    {
        ConnectionFacts f;
        f.port = "/dev/ttyUSB0";
        f.open = PortOpen::Missing;
        cases.push_back({"Unplugged", f, {"unplugged"}, {"/dev/ttyUSB0 is not there"}});
        f.taken = {{0x1a86, 0x7523, "USB Serial", "usbfs"}};
        f.running = {"brltty", "ModemManager"};
        cases.push_back({"TakenByBrltty",
                         f,
                         {"adapter-taken", "brltty"},
                         {"USB Serial (1a86:7523)", "usbfs holds it", "sudo apt remove brltty"}});
    }
    {
        ConnectionFacts f;
        f.port = "/dev/ttyUSB0";
        f.open = PortOpen::Denied;
        f.group = "uucp";
        cases.push_back(
            {"DeniedUucp", f, {"permission"}, {"sudo usermod -aG uucp $USER", "log out and in"}});
        f.group = "";
        cases.push_back({"DeniedGroupUnknown", f, {"permission"}, {"-aG dialout"}});
    }
    {
        ConnectionFacts f;
        f.port = "/dev/ttyUSB0";
        f.open = PortOpen::Busy;
        f.holders = {{4242, "minicom"}};
        cases.push_back({"BusyHolderNamed", f, {"busy"}, {"held by minicom (process 4242)"}});
        f.holders.clear();
        cases.push_back({"BusyHolderUnseen", f, {"busy"}, {"Another program holds"}});
    }
    cases.push_back({"NoByte",
                     Opened(LineSeen::NoByte, false),
                     {"no-power", "wrong-port", "tx-rx"},
                     {"ignition on"}});
    cases.push_back({"EchoOnly", Opened(LineSeen::EchoOnly, false), {"echo-only"}, {"loopback"}});
    cases.push_back(
        {"BytesNoFrame", Opened(LineSeen::BytesNoFrame, false), {"no-frame"}, {"clone chip"}});
    {
        ConnectionFacts f = Opened(LineSeen::Slow, true);
        f.latencyMs = 16;
        f.lowLatency = false;
        cases.push_back({"SlowLinux", f, {"latency", "low-latency"}, {"up to 16 ms"}});
        f.platform = CheckPlatform::Windows;
        cases.push_back(
            {"SlowWindows", f, {"latency", "latency-timer"}, {"Advanced, Latency Timer"}});
        f.platform = CheckPlatform::Web;
        cases.push_back({"SlowPage", f, {"latency", "latency-timer"}, {"Web Serial"}});
    }
    cases.push_back({"Good", Opened(LineSeen::Good, true), {}, {}});
    {
        ConnectionFacts f = Opened(LineSeen::BytesNoFrame, false);
        f.chip = rs232::IdentifyUsbChip({0x0403, 0x0000, {}, {}, {}});
        cases.push_back({"FtdiClonePidZero", f, {"ftdi-pid-0000", "no-frame"}, {"0000"}});
        f = Opened(LineSeen::NoByte, false);
        f.platform = CheckPlatform::Windows;
        f.chip.family = rs232::ChipFamily::Pl2303;
        f.chip.oldPl2303 = true;
        cases.push_back({"OldPl2303OnWindows",
                         f,
                         {"old-pl2303", "no-power", "wrong-port", "tx-rx"},
                         {"Code 10"}});
    }
    {
        ConnectionFacts f = Opened(LineSeen::Good, true);
        f.platform = CheckPlatform::Windows;
        f.latencyMs = 16;
        cases.push_back({"GoodWindowsTimerHigh", f, {"latency-timer"}, {}});
    }
    {
        ConnectionFacts f = Opened(LineSeen::NoByte, false);
        f.port = "/dev/ttyACM0";
        f.running = {"ModemManager"};
        cases.push_back(
            {"ModemManagerOnAcm", f, {"modemmanager", "no-power", "wrong-port", "tx-rx"}, {}});
    }
    return cases;
}

// Slow: replies that spread as a latency timer spreads them, or that all
// came late; a steady line is not, whatever its own time.
TEST(ConnectionCheck, SlowRepliesSpreadOrComeLate) {
    EXPECT_FALSE(SlowReplies({}));
    EXPECT_FALSE(SlowReplies({0, 1, 0, 2, 1, 0}));
    EXPECT_FALSE(SlowReplies({6, 7, 6, 6, 8, 6})); // a real line's bytes take their time
    std::vector<int> busy(QueryRepeats, 0);        // one late reply on a busy machine
    busy.back() = 30;
    EXPECT_FALSE(SlowReplies(busy));
    EXPECT_TRUE(SlowReplies({3, 12, 15, 1, 9, 6, 14}));
    EXPECT_TRUE(SlowReplies({41, 40, 42}));
}

TEST(ConnectionCheck, ChecklistFollowsWhatWasSeen) {
    for (const auto& c : ChecklistCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ids(c.facts), c.ids);
        const std::string text = AllText(c.facts);
        for (const auto& s : c.says)
            EXPECT_NE(text.find(s), std::string::npos) << text;
        // The detail ends with the same points.
        const std::string detail = CheckDetail(c.facts);
        for (const auto& i : Checklist(c.facts))
            EXPECT_NE(detail.find("- " + i.text), std::string::npos) << detail;
        EXPECT_EQ(CableAnswered(c.facts), c.facts.answered);
    }
}

// What the line does, through srsdiag-sim, and the times of the replies.
struct LineCase {
    const char* name;
    std::vector<std::string> cable;
    LineSeen seen;
    bool answered;
    std::vector<std::string> adapter = {}; // srsdiag-sim's adapter stage
};

TEST(ConnectionCheck, SeesWhatTheLineDid) {
    const std::vector<LineCase> cases = {
        {"Good", {"id OPEL 1.0"}, LineSeen::Good, true},
        {"NoByte", {"inject reply 1 silent", "inject reply 2 silent"}, LineSeen::NoByte, false},
        {"EchoOnly", {"echo only"}, LineSeen::EchoOnly, false},
        {"BytesNoFrame",
         {"inject reply 1 preamble", "inject reply 2 badsum"},
         LineSeen::BytesNoFrame,
         false},
        {"SlowCable", {"reply-delay 40"}, LineSeen::Slow, true},
        {"Through16msAdapter", {}, LineSeen::Slow, true, {"--adapter-latency", "16"}},
        {"Through1msAdapterWithEcho",
         {},
         LineSeen::Good,
         true,
         {"--adapter-latency", "1", "--adapter-echo"}},
        {"EchoOnlyThrough16msAdapter",
         {"echo only"},
         LineSeen::EchoOnly,
         false,
         {"--adapter-latency", "16"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = SimProcess::ScenarioArgs(c.cable);
        args.insert(args.end(), c.adapter.begin(), c.adapter.end());
        SimProcess sim(args);
        RecordingIO io;
        const ConnectionFacts f = CheckConnection(sim.port(), sim.link(), {}, {}, io);
        EXPECT_EQ(f.open, PortOpen::Opened);
        EXPECT_EQ(f.line, c.seen) << CheckDetail(f);
        EXPECT_EQ(f.answered, c.answered);
        // The check shows its own box: the identity read's stays unshown.
        EXPECT_TRUE(io.messages.empty());
        if (!c.answered) continue;
        // The wake-up's, then every identity query's.
        ASSERT_EQ(f.replies.size(), 1u + QueryRepeats) << CheckDetail(f);
        EXPECT_EQ(f.replies[0].frame, "wake-up");
        EXPECT_EQ(f.replies[1].frame, "identity");
        EXPECT_NE(CheckDetail(f).find("Replies to the identity query, in ms: "), std::string::npos);
    }
}

// A made-up system: a CH340 that brltty took, and brltty running.
class FakeSystem : public testing::Test {
protected:
    void SetUp() override {
        roots.proc = dir.path() + "/proc";
        roots.sys = dir.path() + "/sys";
        const fs::path usb = fs::path(roots.sys) / "bus/usb/devices";
        Write(usb / "1-1/idVendor", "1a86\n");
        Write(usb / "1-1/idProduct", "7523\n");
        Write(usb / "1-1/product", "USB Serial\n");
        fs::create_directories(usb / "1-1/1-1:1.0");
        fs::create_symlink("../../../../bus/usb/drivers/usbfs", usb / "1-1/1-1:1.0/driver");
        // An FTDI with its tty, and a hub: neither was taken.
        Write(usb / "1-2/idVendor", "0403\n");
        Write(usb / "1-2/idProduct", "6001\n");
        fs::create_directories(usb / "1-2/1-2:1.0/ttyUSB0");
        Write(usb / "usb1/idVendor", "1d6b\n");
        Write(usb / "usb1/idProduct", "0002\n");
        Write(fs::path(roots.proc) / "812/comm", "brltty\n");
        Write(fs::path(roots.proc) / "900/comm", "bash\n");
    }
    static void Write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    TempDir dir;
    rs232::SystemRoots roots;
};

TEST_F(FakeSystem, MissingPortTellsATakenAdapter) {
    RecordingIO io;
    CheckSystem system{roots, CheckPlatform::Linux};
    const ConnectionFacts f =
        CheckConnection({dir.path() + "/ttyUSB1", {}}, dir.path() + "/ttyUSB1", {}, system, io);
    EXPECT_EQ(f.open, PortOpen::Missing);
    ASSERT_EQ(f.taken.size(), 1u);
    EXPECT_EQ(f.taken[0].vendor, 0x1a86);
    EXPECT_EQ(f.taken[0].driver, "usbfs");
    EXPECT_EQ(f.running, std::vector<std::string>{"brltty"});
    EXPECT_EQ(Ids(f), (std::vector<std::string>{"adapter-taken", "brltty"}));
}

TEST_F(FakeSystem, HolderFromTheProcessesFds) {
    const std::string device = dir.path() + "/ttyUSB0";
    Write(device, "");
    fs::create_directories(fs::path(roots.proc) / "900/fd");
    fs::create_symlink(device, fs::path(roots.proc) / "900/fd/3");
    const auto holders = rs232::PortHolders(device, roots);
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0].pid, 900);
    EXPECT_EQ(holders[0].command, "bash");
}

TEST_F(FakeSystem, OddSysfsValuesAreNoAdapter) {
    const fs::path usb = fs::path(roots.sys) / "bus/usb/devices";
    Write(usb / "2-1/idVendor", "ffff\n");
    Write(usb / "2-1/idProduct", "\n");
    Write(usb / "2-2/idVendor", "zz03\n");
    Write(usb / "2-2/idProduct", "6001\n");
    EXPECT_EQ(rs232::UnboundAdapters(roots).size(), 1u); // the CH340 alone
}

TEST(ConnectionCheck, BusyPortNamesItsHolder) {
    SimProcess sim;
    rs232::OpenResult held = rs232::OpenComDevice(sim.link());
    ASSERT_TRUE(held);
    RecordingIO io;
    const ConnectionFacts f = CheckConnection(sim.port(), sim.link(), {}, {}, io);
    EXPECT_EQ(f.open, PortOpen::Busy);
    bool self = false;
    for (const auto& h : f.holders)
        self = self || h.pid == static_cast<int>(getpid());
    EXPECT_TRUE(self) << CheckDetail(f);
    rs232::CloseComPort(held.port);
}

// srsdiag-cli doctor: the exit status says whether the cable answered, and
// --json keeps its shape.
TEST(CliDoctor, ExitStatusAndJson) {
    struct Row {
        const char* name;
        std::vector<std::string> cable;
        int exitCode;
        const char* open;
        const char* line;
        const char* firstItem;
    };
    const std::vector<Row> rows = {
        {"Good", {"id OPEL 1.0"}, 0, "opened", "good", nullptr},
        {"NoByte",
         {"inject reply 1 silent", "inject reply 2 silent"},
         1,
         "opened",
         "no-byte",
         "no-power"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SimProcess sim(SimProcess::ScenarioArgs(row.cable));
        const auto r =
            test::Run({SimProcess::CliBinary(), "doctor", "--json", "--port", sim.link()}, {});
        EXPECT_EQ(r.exitCode, row.exitCode) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        for (const char* key : {"answered", "unit_id", "port", "demo", "ports", "open", "reason",
                                "group", "holders", "taken", "running", "adapter", "latency_ms",
                                "low_latency", "line", "replies", "summary", "checklist"})
            EXPECT_TRUE(j.contains(key)) << key;
        EXPECT_EQ(j["open"], row.open);
        EXPECT_EQ(j["line"], row.line);
        EXPECT_EQ(j["answered"], row.exitCode == 0);
        if (row.firstItem) {
            ASSERT_FALSE(j["checklist"].empty());
            EXPECT_EQ(j["checklist"][0]["id"], row.firstItem);
        } else {
            EXPECT_TRUE(j["checklist"].empty());
            EXPECT_EQ(j["unit_id"], "OPEL 1.0");
        }
    }
}

TEST(CliDoctor, TextForAPortThatIsNotThereOrNotAllowed) {
    SimProcess sim;
    auto r = test::Run({SimProcess::CliBinary(), "doctor", "--port", sim.link() + ".gone"}, {});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("is not there: plug the adapter in"), std::string::npos) << r.out;
    if (geteuid() != 0) return;
    // The pseudo-terminal's device belongs to root: another user may not open it.
    RunOptions nobody;
    nobody.userWhenRoot = 65534;
    r = test::Run({SimProcess::CliBinary(), "doctor", "--port", sim.link()}, {}, {}, nobody);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("sudo usermod -aG "), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("log out and in again"), std::string::npos);
}

} // namespace
} // namespace srs::test
