// SPDX-License-Identifier: GPL-3.0-or-later
// The fault memory read against srsdiag-sim playing the cable and a vehicle.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "controller/state.h"
#include "faults/messages.h"
#include "faults/read.h"
#include "rs232/timing.h"
#include "support/recording_io.h"
#include "support/replay_line.h"
#include "support/sim_process.h"

namespace srs {
namespace {

using test::SimProcess;

struct ReadCase {
    const char* name;
    std::vector<std::string> scenario; // lines for the sim
    std::string model;                 // "" for no model selected
    std::string opening;               // hex of the opening frame the sim must see, "" for none
    std::string message;               // "" when the read succeeds
    std::vector<std::string> report;   // after the read
    std::string count;                 // after the read
    Outcome outcome;                   // the read returned
};

std::string FirstFrame(const std::string& log) {
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("rx ", 0) == 0) return line.substr(6, line.find(" gaps") - 6);
    return "";
}

TEST(FaultRead, Roads) {
    const std::string o = "2F 5A 47 D1 E4 7E 4F 4F 0A 4F B5";
    const std::string k = "2F 5A 47 D1 E4 7E 4B 4B 0A 4B A5";
    const std::string cleared = ""; // no count beside an emptied report
    const std::string lost = "No communication, power OFF/ON !";
    const std::string refused = "No communication !";
    const std::vector<std::string> type1Report{
        "", "21 - Driver airbag - short circuit to earth",
        "", "89 - Front side airbag, passenger side - low resistance",
        "", "89 - Front side crash sensor, passenger side"};
    const std::vector<std::string> type1Data{"vehicle 1", "stream 3 5",
                                             "data 1 09 00 00 15 C8 59 00"};
    auto with = [](std::vector<std::string> v, const std::string& extra) {
        v.push_back(extra);
        return v;
    };
    // Code 79 alone: the second data reply is its request byte for byte.
    const std::vector<std::string> code79Data{"vehicle 1", "data 1 06 00 00", "data 2 4F"};
    const std::vector<std::string> code79Report{"", "79 - Front side crash sensor, driver side"};

    const std::vector<std::string> type4Data{"vehicle 4", "data 1 0C 90 15 00 90 1A 00",
                                             "data 2 90 88 00"};
    const std::vector<std::string> type4Report{
        "B0015   Passenger airbag - high resistance", "",
        "B0088   Side airbag, passenger side - short circuit to positive", ""};

    const ReadCase cases[] = {
        {"type 1", type1Data, "Astra-F", o, "", type1Report, "3 errors", Outcome::Done},
        {"type 4", type4Data, "Agila", k, "", type4Report, "2 errors", Outcome::Done},
        // A second copy of each reply is no answer to the frame after it.
        {"type 1 answered twice", with(type1Data, "twice"), "Astra-F", o, "", type1Report,
         "3 errors", Outcome::Done},
        {"type 4 answered twice", with(type4Data, "twice"), "Agila", k, "", type4Report, "2 errors",
         Outcome::Done},
        {"type 4 answered twice, a byte gap apart", with(type4Data, "twice gap"), "Agila", k, "",
         type4Report, "2 errors", Outcome::Done},
        {"type 4 answered twice, the copy late", with(type4Data, "twice late"), "Agila", k, "",
         type4Report, "2 errors", Outcome::Done},
        {"type 5",
         {"vehicle 5", "stream 0", "data 1 0A 86 70 00 90 00 00 A0 50 00"},
         "Corsa-C",
         k,
         "",
         {"B0670   SRS warning lamp - circuit malfunction Fuse", "",
          "B1000   SRS control module/crash data stored", "",
          "B2050   Passenger seat pressure sensor - communication error Fuse", ""},
         "3 errors",
         Outcome::Done},
        {"type 2 is not decoded",
         {"vehicle 2", "data 1 09 00 00 15"},
         "Monterey",
         o,
         "",
         {},
         "Not decoded",
         Outcome::NotDecoded},
        {"no faults stored", {"vehicle 1"}, "Vectra-B", o, "", {}, "No errors", Outcome::Done},
        {"a data reply equal to its request", code79Data, "Astra-F", o, "", code79Report, "1 error",
         Outcome::Done},
        {"the same reply behind the line's echo", with(code79Data, "echo"), "Astra-F", o, "",
         code79Report, "1 error", Outcome::Done},
        {"no model selected", type1Data, "", "", "", {}, cleared, Outcome::NoVehicle},
        {"silence after the opening",
         {"stream silent"},
         "Astra-F",
         o,
         lost,
         {},
         cleared,
         Outcome::NoAnswer},
        {"opening for the wrong module type",
         {"vehicle 4"},
         "Astra-G",
         o,
         lost,
         {},
         cleared,
         Outcome::NoAnswer},
        {"acknowledgement refused",
         {"ack 15"},
         "Astra-F",
         o,
         refused,
         {},
         cleared,
         Outcome::RefusedReply},
        {"acknowledgement missing",
         {"inject reply 1 silent"},
         "Astra-F",
         o,
         refused,
         {},
         cleared,
         Outcome::RefusedReply},
        {"acknowledgement with a bad checksum still passes",
         with(type1Data, "inject reply 1 badsum"), "Astra-F", o, "", type1Report, "3 errors",
         Outcome::Done},
        {"data reply with a bad checksum",
         with(type1Data, "inject reply 2 badsum"),
         "Astra-F",
         o,
         refused,
         {},
         cleared,
         Outcome::RefusedReply},
        {"data reply cut short",
         with(type1Data, "inject reply 4 cut"),
         "Astra-F",
         o,
         refused,
         {},
         cleared,
         Outcome::RefusedReply},
        {"data reply with a wrong code",
         with(type1Data, "data-code 46"),
         "Astra-F",
         o,
         refused,
         {},
         cleared,
         Outcome::RefusedReply},
        {"data reply stalls",
         with(type1Data, "inject reply 3 stall"),
         "Astra-F",
         o,
         refused,
         {},
         cleared,
         Outcome::RefusedReply},
        {"cable unplugged",
         with(type1Data, "inject reply 2 unplug"),
         "Astra-F",
         o,
         refused,
         {},
         cleared,
         Outcome::RefusedReply},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim(SimProcess::ScenarioArgs(c.scenario));
        test::RecordingIO io;
        io.report = {"old line"};
        MainState s;
        s.Port = sim.port();
        const FaultRead r = ReadFaultCodes(s.Port, s.FaultData, io, !c.model.empty(), c.model);
        EXPECT_EQ(r.outcome, c.outcome);
        // What was read is handed back as it was shown.
        if (c.outcome == Outcome::Done || c.outcome == Outcome::NotDecoded) {
            EXPECT_EQ(r.report.lines, c.report);
            EXPECT_EQ(r.report.caption, c.count);
            EXPECT_EQ(r.bytes, s.FaultData);
            EXPECT_FALSE(r.line.entries.empty());
        }

        if (c.message.empty()) {
            EXPECT_TRUE(io.messages.empty()) << io.messages[0].text;
        } else {
            ASSERT_EQ(io.messages.size(), 1u);
            EXPECT_EQ(io.messages[0].text, c.message);
            EXPECT_EQ(io.messages[0].title, "Error");
            EXPECT_EQ(io.messages[0].icon, Icon::Error);
            EXPECT_EQ(OutcomeOf(msg::FaultReadOutcomes, c.message), c.outcome);
        }
        EXPECT_EQ(io.report, c.report);
        EXPECT_EQ(io.count, c.count);
        EXPECT_EQ(FirstFrame(sim.log()), c.opening);
        EXPECT_FALSE(io.waitShown);
        // An unplugged cable comes back after a moment; a held port never would.
        rs232::OpenResult opened;
        for (int i = 0; i < 40 && !opened; ++i) {
            opened = rs232::OpenComDevice(sim.link());
            if (!opened && opened.error.code != ENOENT) break;
            if (!opened) rs232::SleepMs(50);
        }
        EXPECT_TRUE(opened) << "COM1 still held";
    }
}

TEST(FaultRead, RepliesFillTheBufferInOrder) {
    struct Case {
        std::vector<std::string> scenario;
        std::size_t filled;
    };
    std::string b21;
    for (int i = 1; i <= 21; ++i)
        b21 += " 6" + std::string(1, "0123456789ABCDEF"[i % 16]);
    const Case cases[] = {
        {{"data 1 01 02 03 04 05", "data 3 06 07 08 09 0A 0B 0C"}, 12},
        {{"data 1" + b21, "data 2" + b21, "data 3" + b21}, 63},
        {{}, 0},
    };
    for (const auto& c : cases) {
        SimProcess sim(SimProcess::ScenarioArgs(c.scenario));
        test::RecordingIO io;
        MainState s;
        s.Port = sim.port();
        s.FaultData.fill(0xEE);
        ReadFaultCodes(s.Port, s.FaultData, io, true, "Movano");
        ASSERT_TRUE(io.messages.empty());
        for (std::size_t i = 0; i < 64; ++i) {
            if (i >= c.filled) {
                EXPECT_EQ(s.FaultData[i], 0) << "position " << i + 1;
            } else {
                EXPECT_NE(s.FaultData[i], 0) << "position " << i + 1;
            }
        }
        if (c.filled == 12) {
            EXPECT_EQ(s.FaultData[5], 0x06); // the third reply follows the first
        }
    }
}

TEST(FaultRead, WaitWindowProgress) {
    struct Case {
        std::string stream;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {"stream 30 5", {0, 1, 2, 100}},
        {"stream 13 1", {0, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream);
        SimProcess sim({"-e", c.stream});
        test::RecordingIO io;
        MainState s;
        s.Port = sim.port();
        ReadFaultCodes(s.Port, s.FaultData, io, true, "Tigra");
        EXPECT_EQ(io.waitPositions, c.positions);
        EXPECT_TRUE(io.messages.empty());
        EXPECT_EQ(io.Events({"wait"}), "wait shown wait hidden");
    }
}

// A cable that keeps sending other bytes and never gets through is given up
// once the bar is full, at the 1500th poll. The bytes are replayed: a real
// cable's stream on a loaded machine may pause long enough to end the wait
// before.
TEST(FaultReadWait, GivesUpWhenTheBarIsFull) {
    test::ReplayLine line(Bytes(2000, 0x55));
    test::RecordingIO io({.realTime = false});
    CableLink link(line, io);
    FaultBuffer FaultData{};
    EXPECT_EQ(FaultExchange(link, io, FaultData, 1).outcome, Outcome::NoAnswer);

    std::vector<int> full;
    for (int i = 0; i <= 100; ++i)
        full.push_back(i);
    EXPECT_EQ(io.waitPositions, full);
    EXPECT_EQ(line.consumed(), 1500u);
    ASSERT_EQ(io.messages.size(), 1u);
    EXPECT_EQ(io.messages[0].text, "No communication, power OFF/ON !");
    EXPECT_EQ(io.messages[0].detail, ""); // bytes came: none of the line's cases
}

// A line that stays silent after the opening says so in the box's detail,
// with the way to the connection check.
TEST(FaultReadWait, SilenceIsToldInTheDetail) {
    test::ReplayLine line(Bytes{});
    test::RecordingIO io({.realTime = false});
    CableLink link(line, io);
    FaultBuffer FaultData{};
    EXPECT_EQ(FaultExchange(link, io, FaultData, 1).outcome, Outcome::NoAnswer);
    ASSERT_EQ(io.messages.size(), 1u);
    EXPECT_EQ(io.messages[0].text, "No communication, power OFF/ON !");
    EXPECT_EQ(io.messages[0].detail,
              "Seen: no byte came back.\n\"Check the connection...\" in the window's context "
              "menu checks the connection further.");
}

TEST(FaultRead, RefusalsBeforeThePort) {
    struct Case {
        bool selected;
        std::string model;
        std::string message, title;
        Outcome outcome;
    };
    const Case cases[] = {
        {false, "Astra-F", "", "", Outcome::NoVehicle},
        {true, "Astra", "Select vehicle type !", "Opel", Outcome::NoVehicle},
        {true, "Astra-F", "Can`t open COM1 port !", "Error", Outcome::PortRefused},
    };
    for (const auto& c : cases) {
        test::RecordingIO io;
        io.report = {"old"};
        MainState s;
        s.Port = CablePort{"/nonexistent/tty", {}};
        EXPECT_EQ(ReadFaultCodes(s.Port, s.FaultData, io, c.selected, c.model).outcome, c.outcome);
        EXPECT_TRUE(io.report.empty());
        EXPECT_EQ(io.count, "");
        EXPECT_FALSE(io.waitShown);
        if (c.message.empty()) {
            EXPECT_TRUE(io.messages.empty());
            continue;
        }
        ASSERT_EQ(io.messages.size(), 1u);
        EXPECT_EQ(io.messages[0].text, c.message);
        EXPECT_EQ(io.messages[0].title, c.title);
        EXPECT_EQ(io.messages[0].icon, c.title == "Opel" ? Icon::Warning : Icon::Error);
    }
}

} // namespace
} // namespace srs
