// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli faults and decode as a script sees them: what a read prints,
// its exit code, and that bytes the decoder cannot read never pass for a
// module without faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/sim_process.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace srs {
namespace {

using test::SimProcess;

const char* const Link = "{link}"; // stands for the cable's device in a row's arguments

test::RunResult RunCli(std::vector<std::string> args, const std::string& link) {
    for (auto& a : args)
        if (const auto at = a.find(Link); at != std::string::npos)
            a.replace(at, std::string(Link).size(), link);
    args.insert(args.begin(), SimProcess::CliBinary());
    // Only a row's own --device reaches the cable.
    return test::Run(args, {"SRSDIAG_COM1=" + link + ".not-this-one"});
}

// The 64 fault bytes as printed: the given ones, then zeros.
std::string Hex64(const std::string& leading) {
    std::string s = leading;
    for (std::size_t n = (leading.size() + 1) / 3; n < 64; ++n)
        s += s.empty() ? "00" : " 00";
    return s;
}

const std::vector<std::string> Type1{"vehicle 1", "data 1 06 00 00 15 00"};
const std::string Type1Report = "\n21 - Driver airbag - short circuit to earth\n1 error\n";
const std::string Type4Report =
    "B0015   Passenger airbag - high resistance\n\n"
    "B0088   Side airbag, passenger side - short circuit to positive\n\n2 errors\n";
// Type 1's layout; types 2, 3 and 6 must show these bytes undecoded.
const std::string Bytes = "0C 00 00 15 2C 59 38";
const std::vector<std::string> BytesInTwoReplies{"data 1 0C 00 00 15 2C", "data 2 59 38"};

std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CliFaults, PrintsTheReportOrTheBytesItCannotDecode) {
    const struct {
        const char* name;
        std::vector<std::string> scenario;
        std::vector<std::string> args;
        int exitCode;
        std::string out;
    } cases[] = {
        {"type 1, options after the command",
         Type1,
         {"faults", "--year", "1998", "--model", "Astra-F", "--device", Link},
         0,
         Type1Report},
        {"type 1, options before the command, with =",
         Type1,
         {"--device=" + std::string(Link), "faults", "--year=1998", "--model=Astra-F"},
         0,
         Type1Report},
        {"type 1 without faults",
         {"vehicle 1", "data 1 06 00 00 00"},
         {"faults", "--model", "Vectra-B", "--device", Link, "--year", "1998"},
         0,
         "No errors\n"},
        {"type 1, raw bytes first",
         Type1,
         {"--device", Link, "faults", "--year", "1998", "--model", "Astra-F", "--raw"},
         0,
         "raw: " + Hex64("06 00 00 15 00") + "\n" + Type1Report},
        {"type 4",
         {"vehicle 4", "data 1 0C 90 15 00 90 1A 00", "data 2 90 88 00"},
         {"--device", Link, "faults", "--year", "2002", "--model", "Agila"},
         0,
         Type4Report},
        // A second copy of each reply is no answer to the next request.
        {"type 4, a cable that answers twice",
         {"vehicle 4", "data 1 0C 90 15 00 90 1A 00", "data 2 90 88 00", "twice"},
         {"--device", Link, "faults", "--year", "2002", "--model", "Agila"},
         0,
         Type4Report},
        {"type 4, a cable that answers twice, a byte gap apart",
         {"vehicle 4", "data 1 0C 90 15 00 90 1A 00", "data 2 90 88 00", "twice gap"},
         {"--device", Link, "faults", "--year", "2002", "--model", "Agila"},
         0,
         Type4Report},
        {"type 4, a cable that answers twice, the copy late",
         {"vehicle 4", "data 1 0C 90 15 00 90 1A 00", "data 2 90 88 00", "twice late"},
         {"--device", Link, "faults", "--year", "2002", "--model", "Agila"},
         0,
         Type4Report},
        {"type 2 (Frontera-A)",
         Plus({"vehicle 2"}, BytesInTwoReplies),
         {"--device", Link, "faults", "--year", "1998", "--model", "Frontera-A"},
         3,
         "Not decoded\nraw: " + Hex64(Bytes) + "\n"},
        {"type 2, --raw shows the bytes once",
         Plus({"vehicle 2"}, BytesInTwoReplies),
         {"--device", Link, "faults", "--year", "1998", "--model", "Monterey", "--raw"},
         3,
         "Not decoded\nraw: " + Hex64(Bytes) + "\n"},
        {"type 3 (Movano)",
         Plus({"vehicle 3"}, BytesInTwoReplies),
         {"--device", Link, "faults", "--year", "2002", "--model", "Movano"},
         3,
         "Not decoded\nraw: " + Hex64(Bytes) + "\n"},
        {"type 6 (Vectra-C)",
         Plus({"vehicle 6"}, BytesInTwoReplies),
         {"--device", Link, "faults", "--year", "2002", "--model", "Vectra-C"},
         3,
         "Not decoded\nraw: " + Hex64(Bytes) + "\n"},
        {"type 6 with no bytes at all",
         {"vehicle 6"},
         {"--device", Link, "faults", "--year", "2002", "--model", "Vectra-C"},
         3,
         "Not decoded\nraw: " + Hex64("") + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim(SimProcess::ScenarioArgs(c.scenario));
        const auto r = RunCli(c.args, sim.link());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

TEST(CliFaults, JsonSaysWhetherTheBytesWereDecoded) {
    const struct {
        const char* name;
        std::vector<std::string> scenario;
        std::string year, model;
        int exitCode;
        int type;
        bool decoded;
        std::vector<std::string> codes;
        std::string caption;
        std::string raw;
    } cases[] = {
        {"type 5 with faults",
         {"vehicle 5", "data 1 0A 86 70 00 90 00 00 A0 50 00"},
         "2002",
         "Corsa-C",
         0,
         5,
         true,
         {"B0670", "B1000", "B2050"},
         "3 errors",
         Hex64("0A 86 70 00 90 00 00 A0 50 00")},
        {"type 1 without faults",
         {"vehicle 1", "data 1 06 00 00 00"},
         "1998",
         "Astra-F",
         0,
         1,
         true,
         {},
         "No errors",
         Hex64("06 00 00 00")},
        {"type 6",
         Plus({"vehicle 6"}, BytesInTwoReplies),
         "2002",
         "Vectra-C",
         3,
         6,
         false,
         {},
         "Not decoded",
         Hex64(Bytes)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim(SimProcess::ScenarioArgs(c.scenario));
        const auto r =
            RunCli({"faults", "--json", "--year", c.year, "--model", c.model, "--device", Link},
                   sim.link());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line: " << r.out;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j.at("moduleType"), c.type);
        EXPECT_EQ(j.at("decoded"), c.decoded);
        std::vector<std::string> codes;
        for (const auto& e : j.at("entries")) {
            codes.push_back(e.at("code").get<std::string>());
            EXPECT_FALSE(e.at("description").get<std::string>().empty());
        }
        EXPECT_EQ(codes, c.codes);
        // An undecoded read has no count, so that it cannot pass for no faults.
        if (c.decoded)
            EXPECT_EQ(j.at("count"), c.codes.size());
        else
            EXPECT_TRUE(j.at("count").is_null());
        EXPECT_EQ(j.at("caption"), c.caption);
        EXPECT_EQ(j.at("raw"), c.raw);
    }
}

// Offline, every module type: decoded or not, in the exit code, the text and the JSON.
TEST(CliDecode, TellsWhetherItDecoded) {
    const std::vector<std::string> bytes{"0A", "86", "70", "00", "90",
                                         "00", "00", "A0", "50", "00"};
    const std::string raw = "raw: " + Hex64("0A 86 70 00 90 00 00 A0 50 00") + "\n";
    const struct {
        int type;
        bool decoded;
    } cases[] = {{1, true}, {2, false}, {3, false}, {4, true}, {5, true}, {6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        const std::vector<std::string> args =
            Plus({"decode", "--type", std::to_string(c.type)}, bytes);
        const int exitCode = c.decoded ? 0 : 3;

        const auto text = RunCli(args, "/nonexistent");
        EXPECT_EQ(text.exitCode, exitCode) << text.err;
        EXPECT_EQ(text.err, "");
        const bool endsRaw = text.out.size() >= raw.size() &&
                             text.out.compare(text.out.size() - raw.size(), raw.size(), raw) == 0;
        EXPECT_EQ(endsRaw, !c.decoded) << text.out;
        if (!c.decoded) {
            EXPECT_EQ(text.out, "Not decoded\n" + raw);
        }

        const auto json = RunCli(Plus(args, {"--json"}), "/nonexistent");
        EXPECT_EQ(json.exitCode, exitCode) << json.err;
        const auto j = nlohmann::json::parse(json.out);
        EXPECT_EQ(j.at("decoded"), c.decoded);
        EXPECT_EQ(j.at("raw"), raw.substr(5, raw.size() - 6));
    }
}

// A signal or a hang-up ends a read between two frames or polls: no result,
// the status a shell gives a program that the signal ended, and the port
// free at once for the next run.
TEST(CliReads, StopBetweenFramesOnASignal) {
    const struct {
        const char* name;
        std::vector<std::string> scenario;
        std::vector<std::string> args;
        int command; // the signal goes once the program has sent count of these
        std::size_t count;
        int signal; // or test::HangUp, test::CloseStdout
        int exitCode;
        std::string last; // in the cable's log: the last frame it got, once
        // Terminal: stdout on a terminal of the program's own, which the
        // hang-up closes; the trace goes to a log.
        test::RunOptions::Outputs outputs = test::RunOptions::Outputs::Pipes;
    } cases[] = {
        {"identity, while the wake-up's answer is on its way",
         {"wake-delay 200"},
         {"id"},
         0xAA,
         1,
         SIGINT,
         130,
         "rx AA"},
        {"faults, while the module keeps the cable waiting",
         Plus(Type1, {"stream 300 10"}),
         {"faults", "--year", "1998", "--model", "Astra-F"},
         0x4F,
         1,
         SIGTERM,
         143,
         "rx 4F"},
        {"faults, between two requests for fault data",
         Plus(Type1, {"reply-delay 200"}),
         {"faults", "--year", "1998", "--model", "Astra-F"},
         0x45,
         1,
         SIGINT,
         130,
         "rx 45"},
        {"identity, hung up while the wake-up's answer is on its way",
         {"wake-delay 200"},
         {"id"},
         0xAA,
         1,
         test::HangUp,
         129,
         "rx AA",
         test::RunOptions::Outputs::Terminal},
        {"faults, hung up while the module keeps the cable waiting",
         Plus(Type1, {"stream 300 10"}),
         {"faults", "--year", "1998", "--model", "Astra-F"},
         0x4F,
         1,
         test::HangUp,
         129,
         "rx 4F",
         test::RunOptions::Outputs::Terminal},
        // The result would go nowhere: a failure, which the trace explains.
        {"faults, stdout's reader gone between two requests for fault data",
         Plus(Type1, {"reply-delay 200"}),
         {"faults", "--year", "1998", "--model", "Astra-F"},
         0x45,
         1,
         test::CloseStdout,
         1,
         "rx 45"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim(SimProcess::ScenarioArgs(c.scenario));
        std::vector<std::string> argv{SimProcess::CliBinary(), "--trace", "--device", sim.link()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        test::RunOptions run;
        run.outputs = c.outputs;
        run.watch = [&, sent = false](const std::string& err) mutable {
            if (sent || test::FramesSent(err, c.command) < c.count) return std::vector<int>{};
            sent = true;
            return std::vector<int>{c.signal};
        };

        const auto r = test::Run(argv, {}, {}, run);

        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.out, "");
        const std::string told =
            c.signal == test::CloseStdout
                ? "  stdout or stderr has no reader: stopping between two frames\n"
                : std::string("srsdiag-cli: stopped by ") +
                      (c.signal == SIGINT    ? "SIGINT"
                       : c.signal == SIGTERM ? "SIGTERM"
                                             : "SIGHUP") +
                      " before the read was done\n";
        const std::string err = test::WithoutClosingTrace(r.err);
        EXPECT_EQ(err.substr(err.size() - std::min(err.size(), told.size())), told) << r.err;
        // Each frame that was begun went out whole.
        const std::string log = sim.logWhen([&](const std::string& l) {
            return test::FramesTheCableGot(l) >= test::FramesSent(r.err, -1);
        });
        EXPECT_EQ(test::FramesTheCableGot(log), test::FramesSent(r.err, -1)) << r.err << log;
        const std::size_t last = log.find("\n" + c.last);
        ASSERT_NE(last, std::string::npos) << log;
        EXPECT_EQ(log.find("\nrx ", last + 1), std::string::npos) << log;
        EXPECT_EQ(test::Run({SimProcess::CliBinary(), "--device", sim.link(), "id"}).exitCode, 0);
        // A frame cut before shows in the cable's log once the next one came.
        EXPECT_EQ(sim.log().find("rx-partial"), std::string::npos) << sim.log();
    }
}

// The demo car's read in the user's language: the locale's variables in
// gettext's order, --lang before or after the command, the saved choice; a
// language the program lacks is English. The texts are written out here as
// the catalogues have them.
TEST(CliLanguage, TheDemoCarsFaultsInTheUsersLanguage) {
    const std::string english = "\n21 - Driver airbag - short circuit to earth\n"
                                "\n44 - Warning lamp - open circuit/short circuit to earth\n"
                                "\n89 - Front side airbag, passenger side - low resistance\n"
                                "\n89 - Front side crash sensor, passenger side\n"
                                "\n56 - SRS control module - replacement code Pyrotechnic "
                                "pretensioner(s)/side airbag(s) deployed 3 times\n"
                                "5 errors\n";
    const std::string german = "\n21 - Fahrerairbag - Kurzschluss nach Masse\n"
                               "\n44 - Warnleuchte - Unterbrechung/Kurzschluss nach Masse\n"
                               "\n89 - Seitenairbag vorn, Beifahrerseite - Widerstand zu niedrig\n"
                               "\n89 - Seitencrashsensor vorn, Beifahrerseite\n"
                               "\n56 - SRS-Steuergerät - Austauschcode: Gurtstraffer/"
                               "Seitenairbag(s) 3-mal ausgelöst\n"
                               "5 Fehler\n";
    const std::string polish =
        "\n21 - Poduszka powietrzna kierowcy - zwarcie do masy\n"
        "\n44 - Kontrolka - przerwa w obwodzie/zwarcie do masy\n"
        "\n89 - Przednia boczna poduszka powietrzna, strona pasażera - rezystancja za niska\n"
        "\n89 - Przedni boczny czujnik zderzenia, strona pasażera\n"
        "\n56 - Sterownik SRS - kod wymiany: 3-krotne wyzwolenie napinaczy pasów/bocznych "
        "poduszek powietrznych\n"
        "5 błędów\n";
    const std::vector<std::string> read{"faults", "--year", "1998", "--model", "Astra-F"};
    const struct {
        const char* name;
        std::vector<std::string> env;
        const char* settings;                   // the settings file's text, or none
        std::vector<std::string> before, after; // around the command
        const std::string& out;
        std::string err;
    } cases[] = {
        {"no locale", {"LANG"}, nullptr, {}, {}, english, ""},
        {"C", {"LANG=C"}, nullptr, {}, {}, english, ""},
        {"C.UTF-8", {"LANG=C.UTF-8"}, nullptr, {}, {}, english, ""},
        {"German", {"LANG=de_DE.UTF-8"}, nullptr, {}, {}, german, ""},
        {"Polish", {"LANG=pl_PL.UTF-8"}, nullptr, {}, {}, polish, ""},
        {"Austrian German", {"LANG=de_AT@euro"}, nullptr, {}, {}, german, ""},
        {"French", {"LANG=fr_FR.UTF-8"}, nullptr, {}, {}, english, ""},
        {"LANGUAGE's first known before the locale",
         {"LANG=de_DE.UTF-8", "LANGUAGE=fr:pl:de"},
         nullptr,
         {},
         {},
         polish,
         ""},
        {"LANGUAGE does not count in the C locale",
         {"LANG=C", "LANGUAGE=de"},
         nullptr,
         {},
         {},
         english,
         ""},
        {"LANGUAGE counts in C.UTF-8",
         {"LANG=C.UTF-8", "LANGUAGE=de"},
         nullptr,
         {},
         {},
         german,
         ""},
        {"LC_ALL over LC_MESSAGES over LANG",
         {"LANG=de_DE.UTF-8", "LC_MESSAGES=de_DE.UTF-8", "LC_ALL=pl_PL.UTF-8"},
         nullptr,
         {},
         {},
         polish,
         ""},
        {"LC_MESSAGES over LANG",
         {"LANG=pl_PL.UTF-8", "LC_MESSAGES=de_DE.UTF-8"},
         nullptr,
         {},
         {},
         german,
         ""},
        {"--lang before the command",
         {"LANG=de_DE.UTF-8"},
         nullptr,
         {"--lang", "pl"},
         {},
         polish,
         ""},
        {"--lang= after the command", {"LANG=pl_PL.UTF-8"}, nullptr, {}, {"--lang=de"}, german, ""},
        {"--lang en in a German locale",
         {"LANG=de_DE.UTF-8"},
         nullptr,
         {"--lang", "en"},
         {},
         english,
         ""},
        {"the saved language over the locale",
         {"LANG=de_DE.UTF-8"},
         "[ui]\nlanguage=pl\n",
         {},
         {},
         polish,
         ""},
        {"--lang over the saved language",
         {},
         "[ui]\nlanguage=pl\n",
         {},
         {"--lang", "de"},
         german,
         ""},
        {"system saved: the locale's",
         {"LANG=de_DE.UTF-8"},
         "[ui]\r\nlanguage = system\r\n",
         {},
         {},
         german,
         ""},
        {"a saved language the program lacks",
         {"LANG=de_DE.UTF-8"},
         "[ui]\nlanguage=fr\n",
         {},
         {},
         english,
         "srsdiag-cli: warning: settings file {file}: line 2: the language \"fr\" is not one of "
         "system, en, de, pl; English is used\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir config;
        std::vector<std::string> env = c.env;
        const std::filesystem::path file =
            std::filesystem::path(config.path()) / "srsdiag" / "srsdiag.ini";
        if (c.settings != nullptr) {
            std::filesystem::create_directories(file.parent_path());
            test::WriteText(file, c.settings);
            env.push_back("XDG_CONFIG_HOME=" + config.path());
        }
        std::vector<std::string> args{SimProcess::CliBinary()};
        args.insert(args.end(), c.before.begin(), c.before.end());
        args.insert(args.end(), {"--device", "demo"});
        args.insert(args.end(), read.begin(), read.end());
        args.insert(args.end(), c.after.begin(), c.after.end());
        const auto r = test::Run(args, env);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        std::string err = c.err;
        if (const auto at = err.find("{file}"); at != std::string::npos)
            err.replace(at, 6, file.string());
        EXPECT_EQ(r.err, err);
    }
}

// The count's plural forms: German's two, Polish's three (1 błąd; 2 to 4,
// 22 to 24 błędy; 5 to 21, 25 błędów). Type 1 lists one fault per code byte
// in positions 4 to the first byte's value less one.
TEST(CliLanguage, TheCountInEachLanguagesPluralForms) {
    const struct {
        const char* lang;
        int faults;
        const char* count;
    } cases[] = {
        {"en", 0, "No errors"},    {"en", 1, "1 error"},   {"en", 2, "2 errors"},
        {"de", 0, "Keine Fehler"}, {"de", 1, "1 Fehler"},  {"de", 2, "2 Fehler"},
        {"pl", 0, "Brak błędów"},  {"pl", 1, "1 błąd"},    {"pl", 2, "2 błędy"},
        {"pl", 4, "4 błędy"},      {"pl", 5, "5 błędów"},  {"pl", 12, "12 błędów"},
        {"pl", 21, "21 błędów"},   {"pl", 22, "22 błędy"}, {"pl", 25, "25 błędów"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.faults));
        char bound[3];
        std::snprintf(bound, sizeof bound, "%02X", 4 + c.faults);
        std::vector<std::string> args{
            SimProcess::CliBinary(), "--lang", c.lang, "decode", "--type", "1", bound, "00", "00"};
        for (int i = 0; i < c.faults; ++i)
            args.emplace_back("15"); // code 21
        const auto r = test::Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The last line.
        ASSERT_FALSE(r.out.empty());
        const std::size_t start = r.out.rfind('\n', r.out.size() - 2);
        EXPECT_EQ(r.out.substr(start == std::string::npos ? 0 : start + 1),
                  std::string(c.count) + "\n");
        int listed = 0;
        for (auto at = r.out.find("\n21 - "); at != std::string::npos;
             at = r.out.find("\n21 - ", at + 1))
            ++listed;
        EXPECT_EQ(listed, c.faults) << r.out;
    }
}

} // namespace
} // namespace srs
