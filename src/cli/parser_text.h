// SPDX-License-Identifier: GPL-3.0-or-later
// The parser's words in the language in use: CLI11's help and its errors.
#pragma once

#include <memory>
#include <string>

#include <CLI/CLI.hpp>

namespace srs::cli {

// CLI11's help in the language in use: its own framing words ("Usage",
// "REQUIRED"), the groups' headings and the names of the arguments.
std::shared_ptr<CLI::Formatter> TranslatedFormatter();

// The command given, with the command it belongs to: "port set"; "" for none.
std::string CommandPath(const CLI::App& app);

// CLI11's own words for a mistake, in the language in use, with what it is
// about in front: the command ("port set: VALUE is required"), or nothing
// for the program's own options, wherever they stand ("--lang: ...").
std::string ParseErrorText(const CLI::ParseError& e, const CLI::App& app,
                           const CLI::FormatterBase& words);

} // namespace srs::cli
