// SPDX-License-Identifier: GPL-3.0-or-later
// Every option and command that a program's --help lists is in its man page,
// and every one the man page lists is in --help: the two are written apart
// and drift apart otherwise.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/sim_process.h"

namespace srs::test {
namespace {

using Names = std::set<std::string>;

// "-e", "--firmware-out": an option, not a hyphen inside a word.
Names OptionsIn(const std::string& text, const std::string& prefix = "") {
    static const std::regex option(R"((^|[^\w-])(--?[A-Za-z][A-Za-z0-9-]*))");
    Names found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        found.insert(prefix + (*it)[2].str());
    return found;
}

// The man page's source as plain words: its escapes and fonts gone.
std::string Plain(std::string line) {
    static const std::vector<std::pair<std::regex, std::string>> rules = {
        {std::regex(R"(\\-)"), "-"},     {std::regex(R"(\\f[BIRP])"), ""},
        {std::regex(R"(\\\(dq)"), "\""}, {std::regex(R"(^\.[A-Z]+ ?)"), ""},
        {std::regex(R"(")"), ""},
    };
    for (const auto& [pattern, with] : rules)
        line = std::regex_replace(line, pattern, with);
    return line;
}

// What a man page lists: the options of SYNOPSIS and OPTIONS as "--name",
// and for each entry of COMMANDS its command ("port set") and the options
// its heading names ("faults --year").
Names ManPageNames(const std::string& file) {
    std::ifstream in(file);
    EXPECT_TRUE(in) << file;
    Names names;
    std::string section, line;
    bool heading = false; // the line after .TP
    while (std::getline(in, line)) {
        if (line.rfind(".SH ", 0) == 0) {
            section = Plain(line);
            continue;
        }
        if (line == ".TP") {
            heading = true;
            continue;
        }
        const std::string text = Plain(line);
        if (section == "SYNOPSIS" || section == "OPTIONS") {
            names.merge(OptionsIn(text));
        } else if (section == "COMMANDS" && heading) {
            std::istringstream words(text);
            std::string command, word;
            while (words >> word && std::regex_match(word, std::regex("[a-z]+")))
                command += (command.empty() ? "" : " ") + word;
            names.insert(command);
            names.merge(OptionsIn(text.substr(command.size()), command + " "));
        }
        heading = false;
    }
    return names;
}

// The lines listed under a help's "Commands:" or "Subcommands:": their first words.
std::vector<std::string> CommandsIn(const std::string& help) {
    std::vector<std::string> commands;
    std::istringstream in(help);
    bool listing = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "Commands:" || line == "Subcommands:") {
            listing = true;
        } else if (line.empty()) {
            listing = false;
        } else if (listing) {
            std::istringstream words(line);
            std::string first;
            words >> first;
            commands.push_back(first);
        }
    }
    return commands;
}

std::string Help(const std::string& program, const std::vector<std::string>& command) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), command.begin(), command.end());
    argv.push_back("--help");
    const RunResult r = test::Run(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
}

// What --help lists, named as ManPageNames() names it; each command's own
// help is asked in turn. A command's -h and --help are everybody's.
void AddHelpNames(const std::string& program, const std::vector<std::string>& command,
                  Names& names) {
    std::string name;
    for (const auto& w : command)
        name += (name.empty() ? "" : " ") + w;
    const std::string help = Help(program, command);
    for (const auto& option : OptionsIn(help)) {
        if (!command.empty() && (option == "-h" || option == "--help")) continue;
        names.insert(name.empty() ? option : name + " " + option);
    }
    if (!name.empty()) names.insert(name);
    for (const auto& sub : CommandsIn(help)) {
        std::vector<std::string> deeper = command;
        deeper.push_back(sub);
        AddHelpNames(program, deeper, names);
    }
}

std::string Listed(const Names& names) {
    std::string s;
    for (const auto& n : names)
        s += "\n  " + n;
    return s;
}

TEST(Manuals, ListTheOptionsAndCommandsOfHelp) {
    struct Program {
        const char* name;
        std::string binary;
    };
    std::vector<Program> programs = {
        {"srsdiag-cli", SimProcess::CliBinary()},
        {"srsdiag-sim", SimProcess::SimBinary()},
    };
#ifdef SRSDIAG_WINDOW_BIN
    programs.push_back({"srsdiag", SRSDIAG_WINDOW_BIN});
#endif
    for (const auto& p : programs) {
        SCOPED_TRACE(p.name);
        Names help;
        AddHelpNames(p.binary, {}, help);
        const Names man = ManPageNames(std::string(SRSDIAG_MAN_DIR) + "/" + p.name + ".1.in");
        // Nothing read would pass as agreement.
        EXPECT_TRUE(help.count("--help") == 1 && help.count("--version") == 1) << Listed(help);

        Names onlyHelp, onlyMan;
        std::set_difference(help.begin(), help.end(), man.begin(), man.end(),
                            std::inserter(onlyHelp, onlyHelp.end()));
        std::set_difference(man.begin(), man.end(), help.begin(), help.end(),
                            std::inserter(onlyMan, onlyMan.end()));
        EXPECT_TRUE(onlyHelp.empty()) << "--help lists, the man page lacks:" << Listed(onlyHelp);
        EXPECT_TRUE(onlyMan.empty()) << "the man page lists, --help lacks:" << Listed(onlyMan);
    }
}

} // namespace
} // namespace srs::test
