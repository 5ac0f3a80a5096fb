// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/completion.h"

#include <functional>
#include <set>

namespace srs::cli {

namespace {

// Every command with the path that names it ("port set"), the program first.
struct Named {
    std::string path;
    const CompletedCommand* command;
};

void Walk(const CompletedCommand& c, const std::string& path, std::vector<Named>& out) {
    out.push_back({path, &c});
    for (const auto& sub : c.commands)
        Walk(sub, path.empty() ? sub.name : path + " " + sub.name, out);
}

std::vector<Named> AllCommands(const CompletedCommand& program) {
    std::vector<Named> out;
    Walk(program, "", out);
    return out;
}

// A command's options and the program's own, which hold after it too.
std::vector<const CompletedOption*> OptionsOf(const CompletedCommand& program, const Named& n) {
    std::vector<const CompletedOption*> out;
    std::set<std::string> names;
    const auto add = [&](const CompletedOption& o) {
        // A command's own --help stands for the program's.
        if (!names.insert(o.names.front()).second) return;
        out.push_back(&o);
    };
    for (const auto& o : n.command->options)
        add(o);
    if (n.command != &program)
        for (const auto& o : program.options)
            add(o);
    return out;
}

// The names of every option that takes a value, anywhere: the word after
// one is its value, never a command.
std::set<std::string> ValuedNames(const std::vector<Named>& all) {
    std::set<std::string> names;
    for (const auto& n : all)
        for (const auto& o : n.command->options)
            if (o.takesValue) names.insert(o.names.begin(), o.names.end());
    return names;
}

// "/faults", "port/set": a command's name after the path of its parent, as
// the scripts match them.
std::vector<std::string> Steps(const std::vector<Named>& all) {
    std::vector<std::string> steps;
    for (const auto& n : all) {
        if (n.path.empty()) continue;
        const auto space = n.path.rfind(' ');
        steps.push_back(space == std::string::npos
                            ? "/" + n.path
                            : n.path.substr(0, space) + "/" + n.path.substr(space + 1));
    }
    return steps;
}

std::string Joined(const std::vector<std::string>& words, const std::string& between) {
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : between) + w;
    return out;
}

// Quoted for a POSIX shell (bash, zsh): 'it'\''s'.
std::string Sh(const std::string& s) {
    std::string out = "'";
    for (const char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Quoted for fish: 'it\'s'.
std::string Fish(const std::string& s) {
    std::string out = "'";
    for (const char c : s) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

// The loop that finds the command the words so far name, in bash and zsh
// alike: first is the index of the first word after the program's name.
std::string FindCommand(const std::vector<Named>& all, const std::string& words,
                        const std::string& first, const std::string& current) {
    const std::set<std::string> valued = ValuedNames(all);
    std::string s = "    local command= i w\n"
                    "    for ((i = " +
                    first + "; i < " + current +
                    "; i++)); do\n"
                    "        w=${" +
                    words + "[i]}\n        case $w in\n";
    if (!valued.empty())
        s += "        " + Joined({valued.begin(), valued.end()}, "|") + ") ((i++)); continue ;;\n";
    s += "        esac\n        case $command/$w in\n        " + Joined(Steps(all), "|") +
         ") command=${command:+$command }$w ;;\n        esac\n    done\n";
    return s;
}

// Each option that takes a value, by the case pattern that finds it in bash
// and zsh alike: "*/--name" for the program's own, "'command'/--name" else.
template <typename F>
void ForEachValued(const CompletedCommand& program, const std::vector<Named>& all, F&& values) {
    for (const auto& o : program.options)
        if (o.takesValue)
            for (const auto& name : o.names)
                values("*/" + name, o.values);
    for (const auto& n : all)
        if (n.command != &program)
            for (const auto& o : n.command->options)
                if (o.takesValue)
                    for (const auto& name : o.names)
                        values(Sh(n.path) + "/" + name, o.values);
}

} // namespace

std::string BashCompletion(const CompletedCommand& program) {
    const auto all = AllCommands(program);
    std::string s = "# bash completion for srsdiag-cli, written by 'srsdiag-cli completion bash'\n"
                    "_srsdiag_cli() {\n"
                    "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n" +
                    FindCommand(all, "COMP_WORDS", "1", "COMP_CWORD") +
                    "    local words= files=\n    case $command/$prev in\n";
    const auto values = [&](const std::string& pattern, const Completions& c) {
        s += "    " + pattern + ") words=" + Sh(Joined(c.words, " ")) +
             (c.files ? " files=1" : "") + " ;;\n";
    };
    ForEachValued(program, all, values);
    s += "    *)\n        case $command in\n";
    for (const auto& n : all) {
        std::vector<std::string> words;
        for (const auto* o : OptionsOf(program, n))
            words.insert(words.end(), o->names.begin(), o->names.end());
        for (const auto& sub : n.command->commands)
            words.push_back(sub.name);
        if (n.command->takesArguments)
            words.insert(words.end(), n.command->arguments.words.begin(),
                         n.command->arguments.words.end());
        s += "        " + Sh(n.path) + ") words=" + Sh(Joined(words, " ")) +
             (n.command->takesArguments && n.command->arguments.files ? " files=1" : "") + " ;;\n";
    }
    s += "        esac ;;\n    esac\n"
         "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
         "    if [[ -n $files ]]; then\n"
         "        local IFS=$'\\n'\n"
         "        COMPREPLY+=($(compgen -f -- \"$cur\"))\n"
         "    fi\n"
         "}\n"
         "complete -o filenames -F _srsdiag_cli srsdiag-cli\n";
    return s;
}

std::string ZshCompletion(const CompletedCommand& program) {
    const auto all = AllCommands(program);
    std::string s = "#compdef srsdiag-cli\n"
                    "# zsh completion for srsdiag-cli, written by 'srsdiag-cli completion zsh'\n"
                    "_srsdiag_cli() {\n"
                    "    local prev=${words[CURRENT-1]}\n" +
                    FindCommand(all, "words", "2", "CURRENT") +
                    "    local -a values described\n    local files=\n"
                    "    case $command/$prev in\n";
    const auto values = [&](const std::string& pattern, const Completions& c) {
        s += "    (" + pattern + ") values=(" + Joined(c.words, " ") + ")" +
             (c.files ? " files=1" : "") + " ;;\n";
    };
    ForEachValued(program, all, values);
    s += "    (*)\n        case $command in\n";
    for (const auto& n : all) {
        std::vector<std::string> entries;
        for (const auto* o : OptionsOf(program, n))
            for (const auto& name : o->names)
                entries.push_back(Sh(name + ":" + o->help));
        for (const auto& sub : n.command->commands)
            entries.push_back(Sh(sub.name + ":" + sub.help));
        s += "        (" + Sh(n.path) + ") described=(" + Joined(entries, " ") + ")";
        if (n.command->takesArguments)
            s += " values=(" + Joined(n.command->arguments.words, " ") + ")" +
                 (n.command->arguments.files ? " files=1" : "");
        s += " ;;\n";
    }
    s += "        esac ;;\n    esac\n"
         "    (( ${#described} )) && _describe -t options srsdiag-cli described\n"
         "    (( ${#values} )) && compadd -a values\n"
         "    [[ -n $files ]] && _files\n"
         "    return 0\n"
         "}\n"
         "_srsdiag_cli \"$@\"\n";
    return s;
}

std::string FishCompletion(const CompletedCommand& program) {
    const auto all = AllCommands(program);
    const std::set<std::string> valued = ValuedNames(all);
    std::string s =
        "# fish completion for srsdiag-cli, written by 'srsdiag-cli completion fish'\n"
        "# True when the words so far name this command (\"\" for none, \"port set\").\n"
        "function __srsdiag_cli_in\n"
        "    set -l command ''\n"
        "    set -l skip 0\n"
        "    for w in (commandline -opc)[2..-1]\n"
        "        if test $skip = 1\n"
        "            set skip 0\n"
        "            continue\n"
        "        end\n";
    if (!valued.empty())
        s += "        if contains -- $w " + Joined({valued.begin(), valued.end()}, " ") +
             "\n            set skip 1\n            continue\n        end\n";
    std::vector<std::string> steps;
    for (const auto& step : Steps(all))
        steps.push_back(Fish(step));
    s += "        if contains -- \"$command/$w\" " + Joined(steps, " ") +
         "\n            set command (string trim -- \"$command $w\")\n        end\n"
         "    end\n"
         "    test \"$command\" = \"$argv[1]\"\n"
         "end\n"
         "complete -c srsdiag-cli -f\n";
    const auto option = [&](const CompletedOption& o, const std::string& condition) {
        std::string line = "complete -c srsdiag-cli" + condition;
        for (const auto& name : o.names)
            line += name.rfind("--", 0) == 0 ? " -l " + name.substr(2) : " -s " + name.substr(1);
        if (o.takesValue) {
            line += o.values.files ? " -r -F" : " -x";
            if (!o.values.words.empty()) line += " -a " + Fish(Joined(o.values.words, " "));
        }
        s += line + " -d " + Fish(o.help) + "\n";
    };
    for (const auto& o : program.options)
        option(o, "");
    for (const auto& n : all) {
        const std::string in = " -n " + Fish("__srsdiag_cli_in " + Fish(n.path));
        if (n.command != &program)
            for (const auto& o : n.command->options)
                option(o, in);
        for (const auto& sub : n.command->commands)
            s += "complete -c srsdiag-cli" + in + " -a " + Fish(sub.name) + " -d " +
                 Fish(sub.help) + "\n";
        if (n.command->takesArguments) {
            const Completions& a = n.command->arguments;
            s += "complete -c srsdiag-cli" + in + (a.files ? " -F" : "") +
                 (a.words.empty() ? "" : " -a " + Fish(Joined(a.words, " "))) + "\n";
        }
    }
    return s;
}

} // namespace srs::cli
