// SPDX-License-Identifier: GPL-3.0-or-later
// The report to keep: what it is built from and how it reads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include <nlohmann/json.hpp>

#include "base/i18n.h"
#include "controller/state.h"
#include "report/report.h"
#include "report/report_file.h"

namespace srs {
namespace {

report::Report BuildOf(const MainState& s, const report::ReadContext& read) {
    return report::Build(s.FaultData, s.Port, read);
}

using namespace std::chrono;

// 2024-05-01 14:03:22.250 UTC
WallClock::time_point When() {
    return sys_days{year{2024} / 5 / 1} + hours{14} + minutes{3} + seconds{22} + milliseconds{250};
}

class Report : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }

    // FaultData as a read leaves it: the replies' bytes, then zeros.
    static MainState StateWith(std::initializer_list<std::uint8_t> bytes) {
        MainState s;
        std::copy(bytes.begin(), bytes.end(), s.FaultData.begin());
        s.Port = CablePort{"/dev/ttyUSB0", {}};
        return s;
    }
};

// The demo car: a 1998 Astra-F with five entries.
const std::initializer_list<std::uint8_t> Demo{0x0C, 0x00, 0x00, 0x15, 0x2C, 0x59, 0x38, 0x00};

TEST_F(Report, BuiltFromTheReadAndWhatTheWindowKnew) {
    const MainState s = StateWith(Demo);
    const auto r = BuildOf(s, {1998, "Astra-F", When(), "DEMO 1.0"});

    EXPECT_EQ(r.program, "srsdiag");
    EXPECT_EQ(r.version, SRSDIAG_VERSION);
    EXPECT_EQ(r.dateTime, "2024-05-01 14:03:22");
    EXPECT_EQ(r.year, 1998);
    EXPECT_EQ(r.model, "Astra-F");
    EXPECT_EQ(r.moduleType, 1);
    EXPECT_EQ(r.port, "/dev/ttyUSB0");
    EXPECT_EQ(r.unitId, "DEMO 1.0");
    EXPECT_EQ(r.count, "5 errors");
    ASSERT_EQ(r.entries.size(), 5u);
    EXPECT_EQ(r.entries[0].code, "21");
    EXPECT_EQ(r.entries[4].code, "56");
    EXPECT_EQ(r.lines.size(), 10u); // each entry after an empty line, as the window shows it
    EXPECT_FALSE(r.undecoded);
}

TEST_F(Report, TextOfADecodedRead) {
    const auto r = BuildOf(StateWith(Demo), {1998, "Astra-F", When(), "DEMO 1.0"});
    EXPECT_EQ(report::Text(r), "srsdiag " SRSDIAG_VERSION ", SRS fault report\n"
                               "Date:          2024-05-01 14:03:22\n"
                               "Vehicle:       1998 Astra-F (SRS module type 1)\n"
                               "Port:          /dev/ttyUSB0\n"
                               "Unit ID code:  DEMO 1.0\n"
                               "\n"
                               "21 - Driver airbag - short circuit to earth\n"
                               "\n"
                               "44 - Warning lamp - open circuit/short circuit to earth\n"
                               "\n"
                               "89 - Front side airbag, passenger side - low resistance\n"
                               "\n"
                               "89 - Front side crash sensor, passenger side\n"
                               "\n"
                               "56 - SRS control module - replacement code Pyrotechnic "
                               "pretensioner(s)/side airbag(s) deployed 3 times\n"
                               "\n"
                               "Count:         5 errors\n");
}

// A text file's lines end as the system's editors expect; the text the
// report is made of ends them in '\n', a description may bring "\r\n".
TEST(ReportFile, LineEnds) {
    const struct {
        const char *text, *end, *expected;
    } cases[] = {
        {"a\nb\n", "\r\n", "a\r\nb\r\n"},
        {"a\r\nb\n", "\r\n", "a\r\nb\r\n"}, // never "\r\r\n"
        {"a\r\nb\n", "\n", "a\nb\n"},
        {"\n\n", "\r\n", "\r\n\r\n"},
        {"no end", "\r\n", "no end"},
        {"lone \r stays\r", "\r\n", "lone \r stays\r"},
        {"", "\r\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(report::WithLineEnds(c.text, c.end), c.expected) << c.text;
}

TEST_F(Report, TextVariants) {
    struct Case {
        const char* name;
        std::initializer_list<std::uint8_t> data;
        int year;
        const char* model;
        std::optional<std::string> unitId;
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {"identity not read in this run",
         Demo,
         1998,
         "Astra-F",
         std::nullopt,
         {"Port:          /dev/ttyUSB0\n\n21 - "},
         {"Unit ID"}},
        {"type 4, entries followed by empty lines",
         {0x0C, 0x90, 0x15, 0x00, 0x90, 0x88, 0x00},
         2001,
         "Agila",
         "A1",
         {"Unit ID code:  A1\n\nB0015   Passenger airbag - high resistance\n\nB0088   ",
          "positive\n\nCount:         2 errors\n"},
         {"\n\n\n", "Fault data"}},
        {"nothing stored",
         {0x04},
         1999,
         "Zafira",
         std::nullopt,
         {"(SRS module type 1)\nPort:          /dev/ttyUSB0\n\nCount:         No errors\n"},
         {"Fault data"}},
        {"type 2 is not decoded: the bytes follow the count",
         {0x09, 0x00, 0x00, 0x15, 0xC8},
         1998,
         "Monterey",
         std::nullopt,
         {"Count:         Not decoded\n\nFault data, positions 1 to 64, not decoded for module "
          "type 2:\n 1  09 00 00 15 C8 00 00 00 00 00 00 00 00 00 00 00\n17  00 ",
          "\n49  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"},
         {"65"}},
        {"a model with a slash",
         Demo,
         1994,
         "Corsa-B/Combo",
         std::nullopt,
         {"Vehicle:       1994 Corsa-B/Combo (SRS module type 1)\n"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto text =
            report::Text(BuildOf(StateWith(c.data), {c.year, c.model, When(), c.unitId}));
        for (const auto& p : c.present)
            EXPECT_NE(text.find(p), std::string::npos) << p << "\nin\n" << text;
        for (const auto& a : c.absent)
            EXPECT_EQ(text.find(a), std::string::npos) << a << "\nin\n" << text;
    }
}

TEST_F(Report, DemoCableAsPort) {
    MainState s = StateWith(Demo);
    s.Port.inProcess = [] { return std::unique_ptr<Line>(); };
    EXPECT_EQ(BuildOf(s, {1998, "Astra-F", When(), {}}).port, "built-in demo cable");
    EXPECT_EQ(BuildOf(s, {1998, "Astra-F", When(), {}, "FTDI FT232R, ttyUSB0"}).port,
              "built-in demo cable");
}

// The port by its adapter, where the front end knew it, in the text and the
// JSON alike.
TEST_F(Report, AdapterAsPort) {
    const auto r = BuildOf(StateWith(Demo), {1998, "Astra-F", When(), {}, "FTDI FT232R, ttyUSB0"});
    EXPECT_EQ(r.port, "FTDI FT232R, ttyUSB0");
    EXPECT_NE(report::Text(r).find("FTDI FT232R, ttyUSB0\n"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(report::Json(r))["port"], "FTDI FT232R, ttyUSB0");
}

TEST_F(Report, Json) {
    using nlohmann::json;
    const auto decoded =
        json::parse(report::Json(BuildOf(StateWith(Demo), {1998, "Astra-F", When(), {}})));
    EXPECT_EQ(decoded["program"], "srsdiag");
    EXPECT_EQ(decoded["date"], "2024-05-01 14:03:22");
    EXPECT_EQ(decoded["vehicle"], json({{"year", 1998}, {"model", "Astra-F"}, {"moduleType", 1}}));
    EXPECT_EQ(decoded["port"], "/dev/ttyUSB0");
    EXPECT_TRUE(decoded["unitId"].is_null());
    EXPECT_EQ(decoded["count"], 5);
    EXPECT_EQ(decoded["caption"], "5 errors");
    EXPECT_EQ(decoded["decoded"], true);
    ASSERT_EQ(decoded["entries"].size(), 5u);
    EXPECT_EQ(decoded["entries"][3],
              json({{"code", "89"}, {"description", "Front side crash sensor, passenger side"}}));
    EXPECT_EQ(decoded["lines"].size(), 10u);
    EXPECT_EQ(decoded["raw"].get<std::string>().substr(0, 14), "0C 00 00 15 2C");

    // Whatever the cable called itself, the JSON stays readable.
    const auto odd = json::parse(report::Json(
        BuildOf(StateWith({0x09, 0x00, 0x00, 0x15}), {1998, "Movano", When(), "a\"b\\c\n\xff"})));
    EXPECT_EQ(odd["unitId"], "a\"b\\c\n\xEF\xBF\xBD");
    EXPECT_TRUE(odd["count"].is_null());
    EXPECT_EQ(odd["caption"], "Not decoded");
    EXPECT_EQ(odd["decoded"], false);
    EXPECT_EQ(odd["raw"].get<std::string>().substr(0, 14), "09 00 00 15 00");
}

// A report is in the language shown, built and written as the windows do
// it: its words and the fault descriptions, in the text and in the JSON;
// the JSON's keys, the codes and the numbers stay, and "language" names it.
TEST_F(Report, InTheLanguageShown) {
    using nlohmann::json;
    const auto build = [] {
        return BuildOf(StateWith(Demo), {1998, "Astra-F", When(), "DEMO 1.0"});
    };
    const json english = json::parse(report::Json(build()));
    EXPECT_EQ(english["language"], "en");
    const struct {
        const char* code;
        std::string head, tail;
        const char* caption;
    } cases[] = {
        {"de",
         "srsdiag " SRSDIAG_VERSION ", SRS-Fehlerbericht\n"
         "Datum:         2024-05-01 14:03:22\n"
         "Fahrzeug:      1998 Astra-F (SRS-Steuergerätetyp 1)\n"
         "Anschluss:     /dev/ttyUSB0\n",
         "\n56 - SRS-Steuergerät - Austauschcode: Gurtstraffer/Seitenairbag(s) 3-mal ausgelöst\n"
         "\nAnzahl:        5 Fehler\n",
         "5 Fehler"},
        {"pl",
         "srsdiag " SRSDIAG_VERSION ", raport usterek SRS\n"
         "Data:          2024-05-01 14:03:22\n"
         "Pojazd:        1998 Astra-F (typ sterownika SRS: 1)\n"
         "Port:          /dev/ttyUSB0\n",
         "\n56 - Sterownik SRS - kod wymiany: 3-krotne wyzwolenie napinaczy pasów/bocznych "
         "poduszek powietrznych\n"
         "\nLiczba:        5 błędów\n",
         "5 błędów"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        struct Back {
            ~Back() { i18n::SetLanguage("en"); }
        } back;
        ASSERT_TRUE(i18n::SetLanguage(c.code));
        const auto r = build();
        const std::string text = report::Text(r);
        EXPECT_EQ(text.substr(0, c.head.size()), c.head);
        ASSERT_GE(text.size(), c.tail.size());
        EXPECT_EQ(text.substr(text.size() - c.tail.size()), c.tail);

        const json j = json::parse(report::Json(r));
        EXPECT_EQ(j["language"], c.code);
        EXPECT_EQ(j["caption"], c.caption);
        for (const auto& [key, value] : english.items()) {
            ASSERT_TRUE(j.contains(key)) << key;
            if (key != "language" && key != "caption" && key != "entries" && key != "lines") {
                EXPECT_EQ(j[key], value) << key;
            }
        }
        EXPECT_EQ(j.size(), english.size());
        ASSERT_EQ(j["entries"].size(), english["entries"].size());
        for (std::size_t i = 0; i < j["entries"].size(); ++i) {
            EXPECT_EQ(j["entries"][i]["code"], english["entries"][i]["code"]);
            EXPECT_NE(j["entries"][i]["description"], english["entries"][i]["description"]);
        }
    }
}

TEST_F(Report, SuggestedName) {
    const auto r = BuildOf(StateWith(Demo), {1995, "Vectra-A/Cavalier", When(), {}});
    EXPECT_EQ(report::SuggestedName(r, ".pdf"),
              "srsdiag-1995-Vectra-A-Cavalier-2024-05-01-1403.pdf");
}

} // namespace
} // namespace srs
