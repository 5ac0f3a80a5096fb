// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli as a user runs it: its arguments, the identity read, and its
// exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "support/rom_file.h"
#include "support/sim_process.h"
#include "support/text_file.h"

namespace srs::test {
namespace {

TEST(CliId, TraceShowsEveryFrameWithItsStatus) {
    SimProcess sim({"--id", "A"});
    const auto r =
        test::Run({SimProcess::CliBinary(), "--trace", "id"}, {"SRSDIAG_COM1=" + sim.link()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("> 2F 5A 47 D1 E4 7E 10 AA 0A 10 C7\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("< 2F 5A 47 D1 E4 7E 00 06 09 12  [status 0]\n"), std::string::npos)
        << r.err;
}

TEST(CliId, OptionsBeforeOrAfterTheCommand) {
    const std::vector<std::vector<std::string>> orders = {
        {"--device", "{link}", "id"},
        {"id", "--device", "{link}"},
        {"id", "--device={link}"},
        {"--trace", "id", "--device", "{link}"},
    };
    for (const auto& order : orders) {
        SimProcess sim({"--id", "OPEL-SRS 1.0"});
        std::vector<std::string> argv{SimProcess::CliBinary()};
        std::string shown;
        for (std::string a : order) {
            shown += " " + a;
            if (const auto at = a.find("{link}"); at != std::string::npos)
                a.replace(at, 6, sim.link());
            argv.push_back(a);
        }
        SCOPED_TRACE(shown);
        // Only --device leads to the cable.
        const auto r = test::Run(argv, {"SRSDIAG_COM1=" + sim.link() + ".not-this-one"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "OPEL-SRS 1.0\n");
    }
}

// What the identity read prints, as it ends well and badly: the identity on
// stdout, or the message on stderr; a failed open names the port as it was
// given and, where that is another name, the device opened for it, and the
// ways to another port that a command line has, never a window's menu.
TEST(CliId, Outcomes) {
    const struct {
        const char* name;
        std::vector<std::string> sim; // its arguments; none: no sim
        const char* device;           // "{link}": the sim's
        int exitCode;
        std::string out, errStarts;
        std::vector<std::string> errHas;
    } cases[] = {
        {"the identity", {"--id", "OPEL-SRS 1.0"}, "{link}", 0, "OPEL-SRS 1.0\n", "", {}},
        // The wake-up's second reply is no identity.
        {"a cable that answers twice",
         {"--id", "TWICE", "-e", "twice"},
         "{link}",
         0,
         "TWICE\n",
         "",
         {}},
        {"a cable that answers twice, a byte gap apart",
         {"--id", "TWICE", "-e", "twice gap"},
         "{link}",
         0,
         "TWICE\n",
         "",
         {}},
        {"a cable that answers twice, the copy late",
         {"--id", "TWICE", "-e", "twice late"},
         "{link}",
         0,
         "TWICE\n",
         "",
         {}},
        {"a silent cable",
         {"-e", "inject reply 2 silent"},
         "{link}",
         1,
         "",
         "No communication. Turn power OFF/ON !\n",
         {}},
        {"a port that is not there",
         {},
         "/nonexistent/tty",
         1,
         "",
         "Can`t open COM1 port !\nDevice: /nonexistent/tty\nReason: No such file or directory\n",
         {"--device /dev/ttyUSB0", "srsdiag-cli port set /dev/ttyUSB0"}},
        {"COMn on Linux",
         {},
         "COM999",
         1,
         "",
         "Can`t open COM1 port !\nDevice: COM999 (/dev/ttyS998)\nReason: No such file or "
         "directory\n",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SimProcess> sim;
        if (!c.sim.empty()) sim = std::make_unique<SimProcess>(c.sim);
        const std::string device = sim ? sim->link() : c.device;
        const auto r = test::Run({SimProcess::CliBinary(), "--device", device, "id"});
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, c.out);
        if (c.errStarts.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.err.rfind(c.errStarts, 0), 0u) << r.err;
        }
        for (const auto& part : c.errHas)
            EXPECT_NE(r.err.find(part), std::string::npos) << part << " in " << r.err;
        EXPECT_EQ(r.err.find("click"), std::string::npos) << r.err;
    }
}

// A mistake on the command line: one line that says what, one that says
// where to look, exit 2, and the port left alone.
TEST(CliArgs, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{}, "no command"},
        {{"bogus"}, "unknown command 'bogus'"},
        {{"id", "extra"}, "id: unexpected 'extra'"},
        {{"faults", "--year", "1998", "--model", "Astra-F", "--verbose"},
         "faults: unexpected '--verbose'"},
        {{"faults", "--model", "Astra-F"}, "faults: --year is required"},
        {{"faults", "--year=1992", "--model", "Astra-F"},
         "faults: --year: '1992' is no model year (1993 to 2003)"},
        {{"faults", "--year", "1998", "--model", "Corsa-C"},
         "faults: no model 'Corsa-C' in 1998; 'srsdiag-cli models --year 1998' lists them"},
        {{"decode", "01"}, "decode: --type is required"},
        // Only types 1 to 6 exist; another is a mistake, not an undecoded read.
        {{"decode", "--type", "0"}, "decode: --type: '0' is no module type (1 to 6)"},
        {{"decode", "--type", "7", "01"}, "decode: --type: '7' is no module type (1 to 6)"},
        {{"decode", "--type", "256"}, "decode: --type: '256' is no module type (1 to 6)"},
        {{"decode", "--type", "1", "0G"}, "decode: HEX: '0G' is not a hex byte"},
        {{"decode", "--type", "1", "100"}, "decode: HEX: '100' is not a hex byte"},
        {{"models", "--year", "2004"}, "models: --year: '2004' is no model year (1993 to 2003)"},
        {{"flash"}, "flash: FILE is required"},
        {{"flash", "a.bin", "b.bin"}, "flash: unexpected 'b.bin'"},
        // The program's own options are nobody's command, wherever they stand.
        {{"id", "--device"}, "--device needs a value (PORT)"},
        {{"--lang", "fr", "id"}, "--lang: 'fr' is not one of en, de, pl"},
        {{"port", "set"}, "port set: VALUE is required"},
        {{"port", "set", "COM3", "COM4"}, "port set: unexpected 'COM4'"},
        {{"--trace=abc", "id"}, "'abc' is no value for --trace"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{SimProcess::CliBinary()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.line);
        const auto r = test::Run(argv, {"SRSDIAG_COM1=/nonexistent/tty"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "srsdiag-cli: " + c.line + "\nRun 'srsdiag-cli --help' for more.\n");
        EXPECT_EQ(r.out, "");
    }

    // The most bytes decode takes, and one more.
    std::vector<std::string> argv{SimProcess::CliBinary(), "decode", "--type", "1"};
    argv.insert(argv.end(), 64, "00");
    EXPECT_EQ(test::Run(argv).exitCode, 0);
    argv.push_back("00");
    const auto r = test::Run(argv);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind("srsdiag-cli: decode: at most 64 bytes\n", 0), 0u) << r.err;
}

// The mistakes that CLI11 finds, in the language asked for, as the
// program's own are.
TEST(CliArgs, UsageErrorsInTheLanguageAskedFor) {
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"--lang", "de", "faults", "--year", "1998"},
         "srsdiag-cli: faults: --model ist erforderlich\nMehr dazu: 'srsdiag-cli --help'.\n"},
        {{"--lang", "de", "port", "set"},
         "srsdiag-cli: port set: WERT ist erforderlich\nMehr dazu: 'srsdiag-cli --help'.\n"},
        {{"--lang", "de", "id", "--device"},
         "srsdiag-cli: --device braucht einen Wert (ANSCHLUSS)\nMehr dazu: 'srsdiag-cli "
         "--help'.\n"},
        {{"id", "--trace=abc", "--lang", "de"},
         "srsdiag-cli: 'abc' ist kein Wert für --trace\nMehr dazu: 'srsdiag-cli --help'.\n"},
        {{"--lang", "pl", "flash"},
         "srsdiag-cli: flash: PLIK jest wymagany\nWięcej informacji: 'srsdiag-cli --help'.\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{SimProcess::CliBinary()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.said);
        const auto r = test::Run(argv, {"SRSDIAG_COM1=/nonexistent/tty"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, c.said);
    }
}

// What each shell offers for what was typed so far, with the script that
// srsdiag-cli writes of its own table: one word a line.
std::vector<std::string> Offered(const std::string& shell, const std::string& script,
                                 const std::vector<std::string>& typed) {
    std::string line = "srsdiag-cli";
    for (const auto& w : typed)
        line += " " + w;
    std::string run;
    if (shell == "bash") {
        std::string words = "srsdiag-cli";
        for (const auto& w : typed)
            words += " '" + w + "'";
        if (typed.empty()) words += " ''";
        run = script + "\nCOMP_WORDS=(" + words + ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n" +
              "_srsdiag_cli\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    } else if (shell == "zsh") {
        // The completion system's own functions, as stand-ins that print what
        // they would offer.
        std::string words = "srsdiag-cli";
        for (const auto& w : typed)
            words += " '" + w + "'";
        if (typed.empty()) words += " ''";
        run = "_describe() { local e; for e in ${(P)4}; do [[ $e == $PREFIX* ]] && print -r -- "
              "${e%%:*}; done }\n"
              "compadd() { local e; for e in ${(P)2}; do [[ $e == $PREFIX* ]] && print -r -- $e; "
              "done }\n_files() { print -r -- FILES }\n"
              "words=(" +
              words + ")\nCURRENT=${#words}\nPREFIX=${words[CURRENT]}\n" + script;
    } else {
        std::string escaped;
        for (const char c : line)
            escaped += c == '\'' ? std::string("\\'") : std::string(1, c);
        run = script + "\ncomplete -C '" + escaped + (typed.empty() ? " " : "") + "' | cut -f1\n";
    }
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("srsdiag-completion-" + std::to_string(getpid()) + "." + shell))
                                 .string();
    std::ofstream(file) << run;
    const auto r = test::Run({"/usr/bin/" + shell, file});
    std::filesystem::remove(file);
    EXPECT_EQ(r.exitCode, 0) << shell << ": " << r.err;
    EXPECT_EQ(r.err, "") << shell;
    std::vector<std::string> offered;
    std::istringstream in(r.out);
    for (std::string w; std::getline(in, w);)
        offered.push_back(w);
    return offered;
}

// The shells complete what the program takes, from the table that parses
// it: commands, each command's options and the program's own after it,
// and the values the help names.
TEST(CliArgs, ShellCompletion) {
    const struct {
        std::vector<std::string> typed; // the last word is the one being completed
        std::vector<std::string> offered, notOffered;
    } cases[] = {
        {{}, {"faults", "port"}, {"completion", "set", "--model"}},
        {{"port", ""}, {"set"}, {"faults"}},
        {{"faults", "--"}, {"--model", "--year", "--lang", "--device"}, {"--type"}},
        {{"faults", "--year", ""}, {"1993", "2003"}, {"--model", "1992"}},
        {{"--lang", ""}, {"de", "pl"}, {"faults"}},
        // A value is no command: after it, faults' own options.
        {{"--device", "port", "faults", "--m"}, {"--model"}, {"set"}},
        {{"faults", "--model", "Astra"}, {"Astra-F", "Astra-G"}, {"Zafira"}},
        {{"decode", "--type", ""}, {"1", "6"}, {"7"}},
        {{"port", "set", ""}, {"demo", "auto"}, {"set"}},
    };
    for (const std::string shell : {"bash", "zsh", "fish"}) {
        SCOPED_TRACE(shell);
        const auto script = test::Run({SimProcess::CliBinary(), "completion", shell});
        ASSERT_EQ(script.exitCode, 0) << script.err;
        for (const auto& c : cases) {
            std::string typed;
            for (const auto& w : c.typed)
                typed += w + " ";
            SCOPED_TRACE(typed);
            const auto offered = Offered(shell, script.out, c.typed);
            const auto has = [&](const std::string& w) {
                return std::find(offered.begin(), offered.end(), w) != offered.end();
            };
            for (const auto& w : c.offered)
                EXPECT_TRUE(has(w)) << w << " in " << ::testing::PrintToString(offered);
            for (const auto& w : c.notOffered)
                EXPECT_FALSE(has(w)) << w << " in " << ::testing::PrintToString(offered);
        }
    }
}

TEST(CliArgs, HelpAndVersion) {
    const std::string version = std::string("srsdiag-cli ") + SRSDIAG_VERSION + "\n";
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> outHas;
    } cases[] = {
        {{"--help"},
         {"\n  id ", "\n  faults ", "\n  decode ", "\n  models ", "\n  flash ", "\n  ports ",
          "\n  --device PORT ", "\n  --trace ", "\nExit status:\n  0  ", "\n  1  ", "\n  2  ",
          "\n  3  ", "\n  port set VALUE "}},
        {{"-h"}, {"\n  faults "}},
        {{"faults", "--help"}, {"\n  --year Y ", "\n  --model NAME ", "\n  --json ", "\n  --raw "}},
        {{"--device", "/dev/null", "decode", "--help"}, {"\n  --type T ", "HEX"}},
        {{"--version"}, {version}},
        {{"id", "--version"}, {version}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{SimProcess::CliBinary()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(argv.back());
        const auto r = test::Run(argv, {"SRSDIAG_COM1=/nonexistent/tty"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        for (const auto& s : c.outHas)
            EXPECT_NE(r.out.find(s), std::string::npos) << s << " in:\n" << r.out;
    }
}

} // namespace
} // namespace srs::test

namespace srs::test {
namespace {

// The port kept in the settings file, as a user sets it once and then just
// runs the reads; the environment and --device still come first.
TEST(CliPort, SavedChoiceIsUsedUntilSomethingNamesAnother) {
    SimProcess sim({"--id", "SAVED-PORT"});
    TempDir home;
    const std::string config = "XDG_CONFIG_HOME=" + home.path();
    const auto cli = [&](std::vector<std::string> args, std::vector<std::string> env = {}) {
        args.insert(args.begin(), SimProcess::CliBinary());
        env.push_back(config);
        return test::Run(args, env);
    };

    auto r = cli({"port", "set", sim.link()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = cli({"id"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "SAVED-PORT\n");
    r = cli({"port"});
    EXPECT_EQ(r.out.rfind(sim.link() + " (saved in " + home.path(), 0), 0u) << r.out;
    r = cli({"ports"});
    EXPECT_NE(r.out.find("demo"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("in use: " + sim.link() + " (saved"), std::string::npos) << r.out;

    r = cli({"port"}, {"SRSDIAG_COM1=/dev/elsewhere"});
    EXPECT_EQ(r.out, "/dev/elsewhere (SRSDIAG_COM1)\n");
    r = cli({"--device", "/dev/other", "port"}, {"SRSDIAG_COM1=/dev/elsewhere"});
    EXPECT_EQ(r.out, "/dev/other (--device)\n");

    // A file that makes no sense leaves the default in force, says so, and
    // the next choice writes it afresh.
    {
        std::ofstream(home.path() + "/srsdiag/srsdiag.ini", std::ios::binary)
            << std::string("\x00\xff garbage", 10);
    }
    r = cli({"port"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.find(sim.link()), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("warning"), std::string::npos) << r.err;
    ASSERT_EQ(cli({"port", "set", sim.link()}).exitCode, 0);
    r = cli({"id"});
    EXPECT_EQ(r.out, "SAVED-PORT\n");
    EXPECT_EQ(r.err, "");
}

// The settings file is the user's: port set changes the port's line alone,
// and a file it cannot keep as it is stays as it is. The program runs as
// nobody when the test runs as root, so that permissions count.
TEST(CliPort, SetKeepsTheUsersFileOrLeavesItAlone) {
    constexpr int Nobody = 65534;
    const std::string mine = "# mine\n[other]\nkey = x y\nan odd line\n[cable]\nport=COM3\n";
    const struct {
        const char* name;
        int mode; // of the file; -1 for a FIFO in its place
        int exitCode;
        std::string errHas;
        std::string after; // the file's text afterwards
    } cases[] = {
        {"comments, another section and an odd line", 0644, 0, "",
         "# mine\n[other]\nkey = x y\nan odd line\n[cable]\nport=/dev/ttyUSB3\n"},
        {"unreadable", 0000, 1, ": Permission denied; it was left as it is\n", mine},
        {"read-only", 0444, 1, ": The file is read-only.\n", mine},
        {"a FIFO", -1, 1, ": It is a pipe (FIFO), not a file.\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home;
        const std::string folder = home.path() + "/srsdiag", file = folder + "/srsdiag.ini";
        std::filesystem::create_directory(folder);
        if (c.mode < 0) {
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        } else {
            WriteText(file, mine);
            ASSERT_EQ(chmod(file.c_str(), static_cast<mode_t>(c.mode)), 0);
        }
        if (geteuid() == 0) {
            ASSERT_EQ(chown(folder.c_str(), Nobody, Nobody), 0);
            ASSERT_EQ(chown(file.c_str(), Nobody, Nobody), 0);
        }
        RunOptions asUser;
        asUser.userWhenRoot = Nobody;
        const std::vector<std::string> env{"XDG_CONFIG_HOME=" + home.path()};

        const auto r =
            test::Run({SimProcess::CliBinary(), "port", "set", "/dev/ttyUSB3"}, env, {}, asUser);

        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.exitCode == 0) {
            EXPECT_EQ(r.out, "port /dev/ttyUSB3 saved in " + file + "\n");
        } else {
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err.rfind("srsdiag-cli: cannot save the port: ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(file + c.errHas), std::string::npos) << r.err;
        }
        if (c.mode >= 0) {
            chmod(file.c_str(), 0644);
            EXPECT_EQ(ReadText(file), c.after);
        } else {
            EXPECT_TRUE(std::filesystem::is_fifo(file));
            // Read, it gives a warning and the defaults at once.
            const auto port = test::Run({SimProcess::CliBinary(), "port"}, env, {}, asUser);
            EXPECT_EQ(port.exitCode, 0);
            EXPECT_NE(port.err.find("warning: settings file " + file +
                                    ": cannot read: It is a pipe (FIFO), not a file; the "
                                    "defaults are used"),
                      std::string::npos)
                << port.err;
            EXPECT_NE(port.out.find("(automatic"), std::string::npos) << port.out;
        }
    }
}

} // namespace
} // namespace srs::test

namespace srs::test {
namespace {

// The demo cable inside the program answers every road, with no hardware and
// no srsdiag-sim.
TEST(CliDemo, EveryRoadWithoutHardware) {
    TempDir dir;
    std::string rom(16 + 2 * 258, '\x11');
    rom[0] = static_cast<char>(0xCD);
    rom[11] = 2;
    const std::string file = dir.path() + "/demo.bin";
    std::ofstream(file, std::ios::binary) << rom;

    const struct {
        std::vector<std::string> args;
        std::string outHas;
    } cases[] = {
        {{"id"}, "DEMO 1.0\n"},
        {{"faults", "--year", "1998", "--model", "Astra-F"}, "\n5 errors\n"},
        {{"faults", "--year", "2002", "--model", "Corsa-C"}, "B0670   SRS warning lamp"},
        {{"flash", file}, "Update completed successfully !\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{SimProcess::CliBinary(), "--device", "demo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.front());
        const auto r = test::Run(argv);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out;
    }
}

// faults --report FILE keeps the report as text, JSON or PDF by the suffix,
// and never leaves a half-written file behind a failure.
TEST(CliDemo, ReportToKeep) {
    TempDir dir;
    const struct {
        const char* name;
        std::string has; // in the file's first 4 KiB
    } cases[] = {
        {"report.txt", "Vehicle:       1998 Astra-F (SRS module type 1)\n"},
        {"report.json", "\"count\""},
        {"report.pdf", "%PDF-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.path() + "/" + c.name;
        const auto r = test::Run({SimProcess::CliBinary(), "--device", "demo", "faults", "--year",
                                  "1998", "--model", "Astra-F", "--report", file});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::ifstream f(file, std::ios::binary);
        std::string head(4096, '\0');
        f.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(f.gcount()));
        EXPECT_NE(head.find(c.has), std::string::npos) << head;
    }
    // Only a regular file is replaced. Whatever fails, the read's result comes
    // first: the car need not be read again.
    std::filesystem::create_symlink("/dev/null", dir.path() + "/null.txt");
    ASSERT_EQ(mkfifo((dir.path() + "/fifo.txt").c_str(), 0600), 0);
    const struct {
        std::string file;
        std::string why; // after "cannot write FILE: "; "" for any
    } refusals[] = {
        {dir.path() + "/no/such/folder/report.txt", ""},
        {dir.path() + "/null.txt", "It is a device, not a file."},
        {dir.path() + "/fifo.txt", "It is a pipe (FIFO), not a file."},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.file);
        const auto r = test::Run({SimProcess::CliBinary(), "--device", "demo", "faults", "--year",
                                  "1998", "--model", "Astra-F", "--report", c.file});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.out.find("\n5 errors\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.err.rfind("srsdiag-cli: the report was not written: ", 0), 0u) << r.err;
        if (!c.why.empty()) {
            EXPECT_EQ(r.err, "srsdiag-cli: the report was not written: cannot write " + c.file +
                                 ": " + c.why + "\n");
        }
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/null.txt"));
    EXPECT_TRUE(std::filesystem::is_fifo(dir.path() + "/fifo.txt"));
}

} // namespace
} // namespace srs::test

namespace srs::test {
namespace {

// Output that did not arrive is a failure, for every program: the result
// printed into a full disk, or a trace that went nowhere.
TEST(CliOutput, WhatDidNotArriveIsAFailure) {
    TempDir dir;
    std::string rom(16 + 258, '\x11');
    rom[0] = static_cast<char>(0xCD);
    rom[11] = 1;
    const std::string file = dir.path() + "/fw.bin";
    std::ofstream(file, std::ios::binary) << rom;
    const std::string Full = ": cannot write standard output (/dev/full)";
    const struct {
        const char* name;
        std::vector<std::string> argv;
        RunOptions run;
        std::string out;    // what still arrived on stdout
        std::string errHas; // "" when stderr went nowhere
    } cases[] = {
        {"id",
         {SimProcess::CliBinary(), "--device", "demo", "id"},
         {"/dev/full"},
         "",
         "srsdiag-cli" + Full + ": No space left on device\n"},
        {"faults --json",
         {SimProcess::CliBinary(), "--device", "demo", "faults", "--year", "1998", "--model",
          "Astra-F", "--json"},
         {"/dev/full"},
         "",
         "srsdiag-cli" + Full + ": No space left on device\n"},
        // Its message was flushed at once: the reason is gone by the end.
        {"flash",
         {SimProcess::CliBinary(), "--device", "demo", "flash", file},
         {"/dev/full"},
         "",
         "srsdiag-cli" + Full + "\n"},
        {"--help",
         {SimProcess::CliBinary(), "--help"},
         {"/dev/full"},
         "",
         "srsdiag-cli" + Full + ": No space left on device\n"},
        {"the trace",
         {SimProcess::CliBinary(), "--device", "demo", "--trace", "id"},
         {"", "/dev/full"},
         "DEMO 1.0\n",
         ""},
        {"srsdiag-sim --help",
         {SimProcess::SimBinary(), "--help"},
         {"/dev/full"},
         "",
         "srsdiag-sim" + Full + ": No space left on device\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = test::Run(c.argv, {}, {}, c.run);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, c.out);
        if (!c.errHas.empty()) {
            EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
        }
    }
}

} // namespace
} // namespace srs::test

namespace srs::test {
namespace {

// Every road through the USB serial adapters that users have: none, an FTDI
// chip's 16 ms latency timer, and that timer on a K-line adapter, whose echo
// comes back through it.
struct Adapters {
    const char* name;
    const char* latency;
    bool echo;
};
const Adapters AdapterKinds[] = {
    {"Direct", "off", false}, {"Latency16", "16", false}, {"Latency16Echo", "16", true}};

struct RoadRow {
    const char* name;
    std::vector<std::string> cable, args;
    std::string out;
};
const RoadRow AdapterRoads[] = {
    {"Identity", {"id OPEL-SRS 1.0"}, {"id"}, "OPEL-SRS 1.0\n"},
    {"FaultsType1",
     {"vehicle 1", "data 1 06 00 00 0C 20"},
     {"faults", "--year", "1998", "--model", "Astra-F"},
     "32 - Driver airbag - low resistance\n2 errors\n"},
    {"FaultsType5",
     {"vehicle 5", "data-k 1 0A 86 70 00 90 00 00 A0 50 00"},
     {"faults", "--year", "2002", "--model", "Corsa-C"},
     "3 errors\n"},
    {"Update20Blocks", {}, {"flash", "{fw}"}, "Update completed successfully !\n"},
};

struct AdapterRow {
    const RoadRow* road;
    const Adapters* adapter;
};

// An update of 20 blocks takes half a minute whatever the line. On a
// direct line it has its own tests; behind the adapter with echo every
// reply comes through the same timer as behind the one without, along with
// the echo: that one row stands for both.
std::vector<AdapterRow> AdapterRows() {
    std::vector<AdapterRow> rows;
    for (const auto& road : AdapterRoads)
        for (const auto& a : AdapterKinds)
            if (road.args.front() != "flash" || a.echo) rows.push_back({&road, &a});
    return rows;
}

std::string RowName(const testing::TestParamInfo<AdapterRow>& info) {
    return std::string(info.param.road->name) + "Through" + info.param.adapter->name;
}

class CliAdapter : public testing::TestWithParam<AdapterRow> {};

TEST_P(CliAdapter, EveryRoadEndsAsOnADirectLine) {
    const RoadRow& road = *GetParam().road;
    const Adapters& a = *GetParam().adapter;
    std::vector<std::string> simArgs = SimProcess::AdapterArgs(a.latency, a.echo);
    for (const auto& arg : SimProcess::ScenarioArgs(road.cable))
        simArgs.push_back(arg);
    SimProcess sim(simArgs);
    const Bytes rom = RomOf(20);
    std::vector<std::string> argv{SimProcess::CliBinary(), "--device", sim.link()};
    for (const std::string& arg : road.args)
        argv.push_back(arg == "{fw}" ? WriteBytes(sim.dir() + "/fw.bin", rom) : arg);
    const auto r = test::Run(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_GE(r.out.size(), road.out.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - road.out.size()), road.out) << r.out;
    if (road.args.front() == "flash") {
        EXPECT_EQ(ReadBytes(sim.firmwarePath()), AcceptedOf(rom, 20));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CliAdapter, testing::ValuesIn(AdapterRows()), RowName);

} // namespace
} // namespace srs::test
