// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli completion bash|zsh|fish: the shells' completion, from the
// options that the parser holds, so that the two cannot drift. Not in the
// help: the build writes the scripts with it.
#include <cstdio>
#include <set>
#include <string>

#include <CLI/CLI.hpp>

#include "base/i18n.h"
#include "cli/commands.h"
#include "cli/completion.h"
#include "faults/catalogue.h"

namespace srs::cli {

namespace {

// The completion table from the parser's own: every command that --help
// lists, and every option; what a value may be, by the name the help gives
// it.
srs::cli::CompletedCommand CompletionTable(const CLI::App& app) {
    srs::cli::CompletedCommand c;
    c.name = app.get_name();
    c.help = app.get_description();
    const auto valuesOf = [](const std::string& type) {
        srs::cli::Completions v;
        if (type == "PORT" || type == "VALUE") {
            v.words = {"demo", "auto"};
            v.files = true;
        } else if (type == "LANG") {
            for (const auto& l : srs::i18n::Languages())
                v.words.emplace_back(l.code);
        } else if (type == "Y") {
            for (int y = srs::FirstYear; y <= LastYear; ++y)
                v.words.push_back(std::to_string(y));
        } else if (type == "T") {
            v.words = {"1", "2", "3", "4", "5", "6"};
        } else if (type == "NAME") {
            std::set<std::string> names;
            for (int y = srs::FirstYear; y <= LastYear; ++y)
                for (const auto& m : srs::ModelsOfYear(y))
                    names.insert(m);
            v.words.assign(names.begin(), names.end());
        } else if (type == "FILE") {
            v.files = true;
        }
        return v;
    };
    for (const CLI::Option* o : app.get_options()) {
        // A positional's name is its own; the help shows it in the language in use.
        const std::string type =
            o->get_positional() ? o->get_name(true, false) : o->get_type_name();
        if (o->get_positional()) {
            c.takesArguments = true;
            c.arguments = valuesOf(type);
            continue;
        }
        srs::cli::CompletedOption option;
        for (const auto& s : o->get_snames())
            option.names.push_back("-" + s);
        for (const auto& l : o->get_lnames())
            option.names.push_back("--" + l);
        option.help = o->get_description();
        option.takesValue = o->get_items_expected_min() > 0;
        if (option.takesValue) option.values = valuesOf(type);
        c.options.push_back(std::move(option));
    }
    for (const CLI::App* sub : app.get_subcommands({}))
        if (!sub->get_group().empty()) c.commands.push_back(CompletionTable(*sub));
    return c;
}

class Completion final : public Command {
public:
    Completion() : Command("completion", "") {}

    void AddOptions(CLI::App& completion) override {
        program_ = completion.get_parent();
        completion.add_option("SHELL", shell_)
            ->required()
            ->check(CLI::IsMember({"bash", "zsh", "fish"}));
    }

    bool ChoosesPort() const override { return false; }

    int Run(const Args&) override {
        const auto table = CompletionTable(*program_);
        std::fputs((shell_ == "bash"  ? srs::cli::BashCompletion(table)
                    : shell_ == "zsh" ? srs::cli::ZshCompletion(table)
                                      : srs::cli::FishCompletion(table))
                       .c_str(),
                   stdout);
        return ExitOk;
    }

private:
    const CLI::App* program_ = nullptr;
    std::string shell_;
};

} // namespace

std::unique_ptr<Command> CompletionCommand() {
    return std::make_unique<Completion>();
}

} // namespace srs::cli
