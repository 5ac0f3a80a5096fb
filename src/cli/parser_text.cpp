// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/parser_text.h"

#include <sstream>
#include <vector>

#include "base/i18n.h"

namespace srs::cli {

namespace {

class Translated final : public CLI::Formatter {
public:
    Translated() {
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: "Usage: srsdiag-cli
        // [OPTIONS] [COMMAND]".
        label("Usage", srs::tr("Usage"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: in "Usage: srsdiag-cli
        // [OPTIONS] [COMMAND]".
        label("OPTIONS", srs::tr("OPTIONS"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: in "Usage: srsdiag-cli
        // [OPTIONS] [COMMAND]"; the footer uses it too.
        label("SUBCOMMAND", srs::tr("COMMAND"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: the heading above the
        // arguments that are no options.
        label("Positionals", srs::tr("Positionals"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: after an option that must
        // be given.
        label("REQUIRED", srs::tr("REQUIRED"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: the value of --device.
        label("PORT", srs::tr("PORT"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: the value of --lang.
        label("LANG", srs::tr("LANG"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: a model year, the value of
        // --year.
        label("Y", srs::tr("Y"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: a model's name, the value
        // of --model.
        label("NAME", srs::tr("NAME"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: a file's name; the
        // descriptions of --report and flash use it too.
        label("FILE", srs::tr("FILE"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: a module type, the value of
        // --type.
        label("T", srs::tr("T"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: decode's fault bytes in hex.
        label("HEX", srs::tr("HEX"));
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: port set's port.
        label("VALUE", srs::tr("VALUE"));
    }

    // Every option is in CLI11's group "Options", the commands' help flags
    // too: the heading is translated where it is shown.
    std::string make_group(std::string group, bool positional,
                           std::vector<const CLI::Option*> opts) const override {
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: the heading above the
        // options.
        if (group == "Options") group = srs::tr("Options");
        return Formatter::make_group(std::move(group), positional, std::move(opts));
    }

    // An argument that is no option by its name in the language in use:
    // HEX, FILE, VALUE.
    std::string make_option_name(const CLI::Option* opt, bool positional) const override {
        if (!positional) return Formatter::make_option_name(opt, positional);
        return get_label(opt->get_name(true, false));
    }

    // The program's list of commands names a command's own commands too
    // ("port set VALUE"); a command's help lists them anyway.
    std::string make_subcommand(const CLI::App* sub) const override {
        std::string out = Formatter::make_subcommand(sub);
        for (const CLI::App* nested : sub->get_subcommands({})) {
            std::string name = sub->get_name() + " " + nested->get_name();
            for (const CLI::Option* o :
                 nested->get_options([](const CLI::Option* o) { return o->get_positional(); }))
                name += " " + get_label(o->get_name(true, false));
            std::stringstream line;
            CLI::detail::format_help(line, name, nested->get_description(), column_width_);
            out += line.str();
        }
        return out;
    }
};

} // namespace

std::shared_ptr<CLI::Formatter> TranslatedFormatter() {
    return std::make_shared<Translated>();
}

std::string CommandPath(const CLI::App& app) {
    std::string command;
    for (const CLI::App* sub = &app; !sub->get_subcommands().empty();) {
        sub = sub->get_subcommands().front();
        command += (command.empty() ? "" : " ") + sub->get_name();
    }
    return command;
}

std::string ParseErrorText(const CLI::ParseError& e, const CLI::App& app,
                           const CLI::FormatterBase& words) {
    const std::string what = e.what();
    const std::size_t colon = what.find(": ");
    std::string name = colon == std::string::npos ? std::string() : what.substr(0, colon);
    std::string text = what;
    const std::string required = " is required";
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr && what.size() > required.size() &&
        what.compare(what.size() - required.size(), required.size(), required) == 0) {
        name = what.substr(0, what.size() - required.size());
        // TRANSLATORS: Usage error: an option (--model) or an argument (FILE) that must be given.
        text = srs::Format(srs::tr("%s is required"), words.get_label(name).c_str());
    } else if (const std::size_t missing = what.rfind(" missing");
               dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr &&
               missing == what.size() - 8 && what.find(" required ") != std::string::npos) {
        // "--device: 1 required PORT missing"
        const std::size_t type = what.find(" required ") + 10;
        text = srs::Format(
            // TRANSLATORS: Usage error: an option given without its value; the option, then the
            // value's name as the help shows it (PORT).
            srs::tr("%s needs a value (%s)"), name.c_str(),
            words.get_label(what.substr(type, missing - type)).c_str());
    } else if (const std::string convert = "Could not convert: ";
               dynamic_cast<const CLI::ConversionError*>(&e) != nullptr &&
               what.rfind(convert, 0) == 0 && what.find(" = ") != std::string::npos) {
        // "Could not convert: --trace = abc": a value given to a flag.
        const std::size_t equals = what.find(" = ");
        name = what.substr(convert.size(), equals - convert.size());
        text = srs::Format(
            // TRANSLATORS: Usage error: the value given, then an option that takes none (--trace).
            srs::tr("'%s' is no value for %s"), what.substr(equals + 3).c_str(), name.c_str());
    } else if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr && !name.empty()) {
        // Our own checks' words, after the argument's name as the help shows it.
        text = words.get_label(name) + what.substr(colon);
    }
    if (!name.empty() && app.get_option_no_throw(name) != nullptr) return text;
    const std::string command = CommandPath(app);
    return command.empty() ? text : command + ": " + text;
}

} // namespace srs::cli
