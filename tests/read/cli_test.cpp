// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli faults and decode as a script sees them: what a read prints,
// its exit code, and that bytes the decoder cannot read never pass for a
// module without faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/sim_process.h"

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
         "B0015   Passenger airbag - high resistance\n\n"
         "B0088   Side airbag, passenger side - short circuit to positive\n\n2 errors\n"},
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

// A signal ends a read between two frames or polls: no result, the status a
// shell gives a program that the signal ended, and the port free at once
// for the next run.
TEST(CliReads, StopBetweenFramesOnASignal) {
    const struct {
        const char* name;
        std::vector<std::string> scenario;
        std::vector<std::string> args;
        int command; // the signal goes once the program has sent count of these
        std::size_t count;
        int signal;
        int exitCode;
        std::string last; // in the cable's log: the last frame it got, once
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim(SimProcess::ScenarioArgs(c.scenario));
        std::vector<std::string> argv{SimProcess::CliBinary(), "--trace", "--device", sim.link()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        test::RunOptions run;
        run.watch = [&, sent = false](const std::string& err) mutable {
            if (sent || test::FramesSent(err, c.command) < c.count) return std::vector<int>{};
            sent = true;
            return std::vector<int>{c.signal};
        };

        const auto r = test::Run(argv, {}, {}, run);

        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.out, "");
        const std::string told = std::string("srsdiag-cli: stopped by ") +
                                 (c.signal == SIGINT ? "SIGINT" : "SIGTERM") +
                                 " before the read was done\n";
        EXPECT_EQ(r.err.substr(r.err.size() - std::min(r.err.size(), told.size())), told) << r.err;
        // Each frame that was begun went out whole.
        const std::string log = sim.log();
        EXPECT_EQ(test::FramesTheCableGot(log), test::FramesSent(r.err, -1)) << r.err << log;
        const std::size_t last = log.find("\n" + c.last);
        ASSERT_NE(last, std::string::npos) << log;
        EXPECT_EQ(log.find("\nrx ", last + 1), std::string::npos) << log;
        EXPECT_EQ(test::Run({SimProcess::CliBinary(), "--device", sim.link(), "id"}).exitCode, 0);
    }
}

} // namespace
} // namespace srs
