// SPDX-License-Identifier: GPL-3.0-or-later
// What every window does, tested once: the controller behind a view that
// only records, against srsdiag-sim on a pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "controller/controller.h"
#include "controller/fixture.h"
#include "rs232/rs232.h"
#include "support/rom_file.h"
#include "support/sim_process.h"
#include "support/temp_dir.h"

namespace srs {
namespace {

namespace fs = std::filesystem;
using test::ControllerTest;
using test::FileText;
using test::RecordingView;
using test::SimProcess;

int ModelIndex(const RecordingView& v, const std::string& model) {
    const auto it = std::find(v.models.begin(), v.models.end(), model);
    return it == v.models.end() ? -1 : static_cast<int>(it - v.models.begin());
}

// Runs the real procedures and keeps what each returned.
void RecordOutcomes(ControllerOptions& options, std::vector<Outcome>& outcomes) {
    options.procedures.readUnitId = [&outcomes](const CablePort& port, UserIO& ui) {
        IdentityRead r = ReadUnitId(port, ui);
        outcomes.push_back(r.outcome);
        return r;
    };
    options.procedures.readFaults = [&outcomes](const CablePort& port, FaultBuffer& data,
                                                FaultReadIO& ui, bool chosen,
                                                const std::string& model) {
        FaultRead r = ReadFaultCodes(port, data, ui, chosen, model);
        outcomes.push_back(r.outcome);
        return r;
    };
    options.procedures.startUpdate = [&outcomes](const CablePort& port, UpdateState& s,
                                                 UpdateIO& ui, const std::string& text) {
        UpdateRun r = StartUpdate(port, s, ui, text);
        outcomes.push_back(r.outcome);
        return r;
    };
}

// Each road a user takes through the main window, clicked once.
TEST_F(ControllerTest, Roads) {
    const std::string missing = "/nonexistent/ttyUSB9";
    struct Road {
        const char* name;
        std::vector<std::string> scenario; // the sim's; none: the port does not open
        std::function<void(Controller&, RecordingView&, SimProcess*)> act;
        std::vector<std::string> messages;
        std::string unitId, count, firstLine; // "(unset)": the view was not told
        bool saveEnabled;
        std::string events;            // of the kinds below, in order
        std::vector<Outcome> outcomes; // the procedures returned, in order
    } roads[] = {
        {"identity",
         {"id OPEL-SRS 1.0"},
         [](Controller& c, RecordingView&, SimProcess*) { c.ReadUnitId(); },
         {},
         "OPEL-SRS 1.0",
         "(unset)",
         "",
         false,
         "hold id:OPEL-SRS 1.0 release",
         {Outcome::Done}},
        {"a fault read of type 1",
         {"strict 5", "vehicle 1", "stream 20 10", "data 1 05 00 00 15 00"},
         [](Controller& c, RecordingView& v, SimProcess*) {
             c.YearChosen(5); // 1998
             c.ReadFaults(ModelIndex(v, "Astra-F"));
         },
         {},
         "(unset)",
         "1 error",
         "",
         true,
         "models:12 hold save:off clear count: wait shown clear count:1 error wait hidden save:on "
         "release",
         {Outcome::Done}},
        {"a fault read of type 5",
         {"strict 5", "vehicle 5", "data-k 1 0A 86 70 00 90 00 00 A0 50 00"},
         [](Controller& c, RecordingView& v, SimProcess*) {
             c.YearChosen(9); // 2002
             c.ReadFaults(ModelIndex(v, "Corsa-C"));
         },
         {},
         "(unset)",
         "3 errors",
         "B0670   SRS warning lamp - circuit malfunction Fuse",
         true,
         "models:10 hold save:off clear count: wait shown clear count:3 errors wait hidden save:on "
         "release",
         {Outcome::Done}},
        {"a fault read of type 4",
         {"strict 5", "vehicle 4", "data-k 1 0C 90 15 00 90 88 00"},
         [](Controller& c, RecordingView& v, SimProcess*) {
             c.YearChosen(9); // 2002
             c.ReadFaults(ModelIndex(v, "Agila"));
         },
         {},
         "(unset)",
         "2 errors",
         "B0015   Passenger airbag - high resistance",
         true,
         "models:10 hold save:off clear count: wait shown clear count:2 errors wait hidden save:on "
         "release",
         {Outcome::Done}},
        {"a fault read that is not decoded",
         {"vehicle 3", "data 1 09 00 00 15"},
         [](Controller& c, RecordingView& v, SimProcess*) {
             c.YearChosen(5);
             c.ReadFaults(ModelIndex(v, "Movano"));
         },
         {},
         "(unset)",
         "Not decoded",
         "(none)",
         true,
         // The hint tells where the bytes that were read are kept.
         "models:12 hold save:off clear count: wait shown count:Not decoded wait hidden "
         "hint:This module type is not decoded; Save report... keeps the fault bytes that were "
         "read. save:on release",
         {Outcome::NotDecoded}},
        {"a port that will not open",
         {},
         [](Controller& c, RecordingView&, SimProcess*) { c.ReadUnitId(); },
         {"Can`t open COM1 port !"},
         "(unset)",
         "(unset)",
         "(none)",
         false,
         "hold msg:Can`t open COM1 port ! release",
         {Outcome::PortRefused}},
        {"a field cleared after a failed read",
         {"strict 5", "vehicle 1", "stream 20 10", "data 1 05 00 00 15 00"},
         [](Controller& c, RecordingView& v, SimProcess* sim) {
             c.YearChosen(5);
             c.ReadFaults(ModelIndex(v, "Astra-F"));
             ASSERT_EQ(v.count, "1 error");
             SimProcess silent({"-e", "stream silent"});
             c.State().Port = silent.port();
             c.ReadFaults(ModelIndex(v, "Astra-F"));
             c.State().Port = sim->port();
         },
         {"No communication, power OFF/ON !"},
         "(unset)",
         "",
         "(none)",
         false,
         "models:12 hold save:off clear count: wait shown clear count:1 error wait hidden save:on "
         "release hold save:off clear count: wait shown msg:No communication, power OFF/ON ! "
         "wait hidden save:off release",
         {Outcome::Done, Outcome::NoAnswer}},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<SimProcess> sim;
        if (!r.scenario.empty())
            sim = std::make_unique<SimProcess>(SimProcess::ScenarioArgs(r.scenario));
        view = RecordingView();
        std::vector<Outcome> outcomes;
        RecordOutcomes(options, outcomes);
        Controller& c = Start(sim ? sim->port() : CablePort{missing, {}});
        r.act(c, view, sim.get());
        EXPECT_EQ(outcomes, r.outcomes);

        std::vector<std::string> texts;
        for (const auto& m : view.messages)
            texts.push_back(m.text);
        EXPECT_EQ(texts, r.messages);
        for (const auto& m : view.messages) {
            EXPECT_EQ(m.title, "Error");
            EXPECT_EQ(m.icon, Icon::Error);
        }
        if (sim == nullptr) {
            ASSERT_FALSE(view.messages.empty());
            EXPECT_NE(view.messages[0].detail.find(missing), std::string::npos);
        }
        EXPECT_EQ(view.unitId, r.unitId);
        if (r.count != "(unset)") {
            EXPECT_EQ(view.count, r.count);
        }
        if (r.firstLine == "(none)") {
            EXPECT_TRUE(view.report.empty());
        } else if (!view.report.empty()) {
            EXPECT_EQ(view.report.front(), r.firstLine);
        }
        EXPECT_EQ(view.saveEnabled, r.saveEnabled);
        EXPECT_EQ(c.CanSaveReport(), r.saveEnabled);
        EXPECT_EQ(view.Events({"hold", "release", "msg:", "id:", "models:", "save:", "clear",
                               "count:", "wait shown", "wait hidden", "hint:"}),
                  r.events);
        EXPECT_FALSE(c.Busy());
        // The port was given back whatever happened.
        if (sim) {
            EXPECT_TRUE(rs232::OpenComDevice(sim->link()));
        }
    }
}

// The controller goes by what the procedures return, not by what they
// showed: these show nothing at all, and the report, its entries and the
// hint still follow the outcome.
TEST_F(ControllerTest, ActsOnTheOutcomeAlone) {
    FaultBuffer read{};
    read[0] = 0x09;
    struct Case {
        const char* name;
        Outcome identity, faults;
        bool saveEnabled;
        std::string unitId; // of the report; "(none)": no report
        std::string events;
    } cases[] = {
        {"a decoded read", Outcome::Done, Outcome::Done, true, "STUB 1",
         "hold release models:12 hold save:off save:on release"},
        {"a read that is not decoded", Outcome::Done, Outcome::NotDecoded, true, "STUB 1",
         "hold release models:12 hold save:off hint:This module type is not decoded; Save "
         "report... keeps the fault bytes that were read. save:on release"},
        {"no identity, then a read", Outcome::NoAnswer, Outcome::Done, true, "",
         "hold release models:12 hold save:off save:on release"},
        {"a read that got no answer", Outcome::Done, Outcome::NoAnswer, false, "(none)",
         "hold release models:12 hold save:off save:off release"},
        {"a stopped read", Outcome::Done, Outcome::Stopped, false, "(none)",
         "hold release models:12 hold save:off save:off release"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        view = RecordingView();
        options.procedures.readUnitId = [&k](const CablePort&, UserIO&) {
            IdentityRead r;
            r.outcome = k.identity;
            r.unitId = "STUB 1";
            return r;
        };
        options.procedures.readFaults = [&](const CablePort&, FaultBuffer&, FaultReadIO&, bool,
                                            const std::string&) {
            FaultRead r;
            r.outcome = k.faults;
            r.bytes = read;
            return r;
        };
        Controller& c = Start(CablePort{"/nonexistent/ttyUSB9", {}});
        c.ReadUnitId();
        c.YearChosen(5); // 1998
        c.ReadFaults(ModelIndex(view, "Astra-F"));

        EXPECT_EQ(view.Events({"hold", "release", "msg:", "id:", "models:", "save:", "clear",
                               "count:", "wait shown", "wait hidden", "hint:"}),
                  k.events);
        EXPECT_EQ(view.unitId, "(unset)");
        EXPECT_EQ(view.saveEnabled, k.saveEnabled);
        EXPECT_EQ(c.CanSaveReport(), k.saveEnabled);
        const auto report = c.CurrentReport();
        if (k.unitId == "(none)") {
            EXPECT_FALSE(report);
            continue;
        }
        ASSERT_TRUE(report);
        EXPECT_EQ(report->faultData, read);
        EXPECT_EQ(report->unitId.value_or(""), k.unitId);
    }
}

TEST_F(ControllerTest, ReportLinesOfEachDecodedType) {
    SimProcess sim(SimProcess::ScenarioArgs({"data-k 1 0A 86 70 00 90 00 00 A0 50 00"}));
    Controller& c = Start(sim.port());
    c.YearChosen(9); // 2002
    c.ReadFaults(ModelIndex(view, "Corsa-C"));
    EXPECT_EQ(view.report,
              (std::vector<std::string>{
                  "B0670   SRS warning lamp - circuit malfunction Fuse", "",
                  "B1000   SRS control module/crash data stored", "",
                  "B2050   Passenger seat pressure sensor - communication error Fuse", ""}));
    const auto r = c.CurrentReport();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->year, 2002);
    EXPECT_EQ(r->model, "Corsa-C");
    EXPECT_EQ(r->moduleType, 5);
}

// The update as the Start button runs it: the bar, the buttons, the caption
// that tells how far it is, the taskbar, and the outcome.
TEST_F(ControllerTest, Update) {
    const Bytes rom = test::RomOf(2);
    struct Case {
        const char* name;
        std::vector<std::string> scenario;
        std::string message;
        std::string outside; // what the taskbar was told, in order, repeats dropped
        bool firmwareWhole;
    } cases[] = {
        {"succeeds",
         {},
         "Update completed successfully !",
         "outside:normal 0 outside:normal 50 outside:normal 100 outside:none",
         true},
        {"fails in the second block",
         {"inject block 2 data 5 unplug", "replug -1"},
         "Communication lost !",
         "outside:normal 0 outside:normal 50 outside:error outside:none",
         false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        SimProcess sim(SimProcess::ScenarioArgs(k.scenario));
        view = RecordingView();
        Controller& c = Start(sim.port());
        const std::string path = test::WriteBytes(sim.dir() + "/cable.bin", rom);
        std::vector<std::string> captions;
        view.onPump = [&] {
            if (captions.empty() || captions.back() != view.caption)
                captions.push_back(view.caption);
        };
        EXPECT_TRUE(c.ChooseFirmwareFile([&] {
            return std::optional<ChosenFile>({path, "cable.bin"});
        }));
        EXPECT_EQ(view.fileBox, "cable.bin");
        EXPECT_TRUE(c.StartUpdate("cable.bin"));

        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].text, k.message);
        std::vector<std::string> outside;
        for (const auto& e : view.events)
            if (e.rfind("outside:", 0) == 0 && (outside.empty() || outside.back() != e))
                outside.push_back(e);
        std::string told;
        for (const auto& e : outside)
            told += (told.empty() ? "" : " ") + e;
        EXPECT_EQ(told, k.outside);
        // Read, Open and Start are off from the file's test to the end; the
        // transfer itself turns them off and on again inside that.
        EXPECT_EQ(view.Events({"buttons:"}), "buttons:off buttons:off buttons:on buttons:on");
        // While it ran the caption said so; afterwards it is the port's again.
        bool updating = false;
        for (const auto& cap : captions)
            updating = updating || (cap.rfind(c.Caption() + " - updating, ", 0) == 0 &&
                                    cap.find(", do not close") != std::string::npos);
        EXPECT_TRUE(updating) << testing::PrintToString(captions);
        EXPECT_EQ(view.caption, c.Caption());
        // Beside the outcome's box too: the transfer is over.
        std::string besideBox;
        for (const auto& e : view.events) {
            if (e.rfind("caption:", 0) == 0) besideBox = e.substr(8);
            if (e == "msg:" + k.message) break;
        }
        EXPECT_EQ(besideBox, c.Caption());
        EXPECT_EQ(test::ReadBytes(sim.firmwarePath()) == test::AcceptedOf(rom, 2), k.firmwareWhole);
    }
}

// The report to keep, in the format its name asks for.
TEST_F(ControllerTest, SaveReport) {
    SimProcess sim(SimProcess::ScenarioArgs({"data 1 05 00 00 15 00"}));
    const fs::path dir = home.path();
    struct Case {
        const char* name;
        const char* file;
        bool withPdfWriter;
        bool saved;
        std::string starts; // the file's first bytes, or the message's
    } cases[] = {
        {"text", "r.txt", false, true, "srsdiag " SRSDIAG_VERSION ", SRS fault report\n"},
        {"any other name is text", "r.report", false, true, "srsdiag "},
        {"JSON", "r.JSON", false, true, "{\n  \"program\": \"srsdiag\""},
        {"PDF without a writer", "r.pdf", false, false, "The report was not saved."},
        {"PDF with one", "r.pdf", true, true, "%PDF-fake"},
        {"into a folder that is not there", "gone/r.txt", false, false,
         "The report was not saved."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        options.pdf =
            k.withPdfWriter
                ? report::PdfWriter([](const report::Report& r) { return "%PDF-fake " + r.model; })
                : report::PdfWriter();
        view = RecordingView();
        Controller& c = Start(sim.port());
        EXPECT_FALSE(c.SaveReport(dir / k.file)); // nothing read yet
        c.YearChosen(5);
        c.ReadFaults(ModelIndex(view, "Astra-F"));
        ASSERT_TRUE(c.CanSaveReport());
        fs::remove(dir / k.file);
        view.Clear();
        EXPECT_EQ(c.SaveReport(dir / k.file), k.saved);
        if (k.saved) {
            EXPECT_TRUE(view.messages.empty());
            EXPECT_EQ(FileText(dir / k.file).rfind(k.starts, 0), 0u) << FileText(dir / k.file);
        } else {
            ASSERT_EQ(view.messages.size(), 1u);
            EXPECT_EQ(view.messages[0].text.rfind(k.starts, 0), 0u) << view.messages[0].text;
            EXPECT_NE(view.messages[0].text.find(k.file), std::string::npos);
            EXPECT_FALSE(fs::exists(dir / k.file));
        }
    }
    // The JSON has the same keys as the command line's fault read.
    const std::string json = FileText(dir / "r.JSON");
    for (const char* key : {"\"moduleType\"", "\"decoded\"", "\"entries\"", "\"count\"",
                            "\"caption\"", "\"raw\"", "\"vehicle\"", "\"lines\""})
        EXPECT_NE(json.find(key), std::string::npos) << key;
}

// What the user was told goes into the support log with the frames, and the
// saved log is the log's text.
TEST_F(ControllerTest, SupportLog) {
    Controller& c = Start(CablePort{"/nonexistent/ttyUSB9", {}});
    c.ReadUnitId();
    const std::string log = c.SupportLogText();
    EXPECT_NE(log.find("Read unit ID code"), std::string::npos) << log;
    EXPECT_NE(log.find("! Can`t open COM1 port ! ("), std::string::npos) << log;
    const fs::path saved = fs::path(home.path()) / "log.txt";
    EXPECT_TRUE(c.SaveSupportLog(saved));
    EXPECT_EQ(FileText(saved), log);
    EXPECT_EQ(Controller::SuggestedLogName().rfind("srsdiag-support-", 0), 0u);
}

// The desktop session ends during an update: as at a signal, the update
// stops at the next frame's boundary and says where and how to recover.
TEST_F(ControllerTest, SessionEndsDuringAnUpdate) {
    SimProcess sim;
    Controller& c = Start(sim.port());
    const std::string path = test::WriteBytes(sim.dir() + "/cable.bin", test::RomOf(3));
    c.State().Rom.RomFileName = path;
    view.onPump = [&] {
        if (view.Events({"bar:1/3"}) == "bar:1/3") c.SessionEnds();
    };
    EXPECT_TRUE(c.StartUpdate("cable.bin"));
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, "Update interrupted !");
    EXPECT_EQ(view.messages[0].detail, test::WayBack(2, 3, path));
    EXPECT_EQ(view.caption, c.Caption());
    EXPECT_FALSE(c.Busy());
    EXPECT_TRUE(rs232::OpenComDevice(sim.link()));
}

// One action at a time: a second one, started from inside the first (a
// click that got through), is refused and changes nothing; a long pause
// keeps the windows painted, a short one does not.
TEST_F(ControllerTest, OneActionAtATime) {
    SimProcess sim(SimProcess::ScenarioArgs({"id FIRST"}));
    Controller& c = Start(sim.port());
    bool nested = true, closable = true;
    int pumpsInShortPause = -1;
    view.onPump = [&] {
        if (!c.Busy() || !nested) return;
        nested = c.ReadUnitId() || c.ReadFaults(0) || c.StartUpdate("x") ||
                 c.ChooseFirmwareFile([] { return std::nullopt; });
        closable = c.CanClose();
        const int before = view.pumps;
        c.Core().Pause(3);
        pumpsInShortPause = view.pumps - before;
    };
    EXPECT_TRUE(c.ReadUnitId());
    EXPECT_FALSE(nested);
    EXPECT_FALSE(closable);
    EXPECT_EQ(pumpsInShortPause, 0);
    EXPECT_EQ(view.Events({"hold", "release", "id:"}), "hold id:FIRST release");
    EXPECT_TRUE(c.CanClose());
    view.onPump = nullptr;

    const int before = view.pumps;
    c.Core().Pause(100);
    EXPECT_GE(view.pumps - before, 2);
}

} // namespace
} // namespace srs
