// SPDX-License-Identifier: GPL-3.0-or-later
// The little the program remembers: the cable's port and the language, in
// an INI file that the windows and srsdiag-cli share,
//   $XDG_CONFIG_HOME/srsdiag/srsdiag.ini (else ~/.config/...) on Linux,
//   %APPDATA%\srsdiag\srsdiag.ini on Windows,
// as
//   [cable]
//   port=/dev/ttyUSB0
//   [ui]
//   language=de
//
// Reading never fails: whatever is wrong with the file leaves the defaults in
// force and says so in a warning. Saving changes only its setting's line and
// keeps every other line as it was, comments and lines of any shape
// included; it replaces the file in one step, and leaves alone a file that it
// cannot read whole or that is read-only. From its read to the rename it
// holds a lock on srsdiag.ini.lock beside the file, so that two programs
// that save at once both keep their change.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/environment.h"

namespace srs {

// Larger files are not read; longer values are not taken.
inline constexpr std::size_t SettingsFileLimit = 64 * 1024;
inline constexpr std::size_t PortValueLimit = 1024;

// [ui] language= for the system's language; otherwise a language's code.
inline constexpr const char* SystemLanguage = "system";

struct Settings {
    std::optional<std::string> port; // none: no choice saved
    std::string portProblem;         // not empty: port is no port name, and why
    // SystemLanguage or the code of a language the program has; none: no
    // choice saved. A language it does not have reads as English ("en").
    std::optional<std::string> language;
};

struct SettingsRead {
    Settings settings;
    bool wellFormed = true;            // false: not a text file; the next save writes it afresh
    bool unreadable = false;           // there, but not read: it says nothing of the choices
    std::vector<std::string> warnings; // for a user, one line each
};

// A port value that the file can hold and give back as it is: 1 to
// PortValueLimit bytes of UTF-8, no control characters, no space at either end.
bool IsStorablePortValue(std::string_view value);

// Why a value is not storable ("it holds control characters"), or "".
std::string PortValueProblem(std::string_view value);

// A value from the file as a message can show it: printable ASCII, the rest
// as \xNN, and cut short after 40 bytes.
std::string ShownValue(std::string_view value);

// The file's text to settings. Lines are "key=value", "[section]", comments
// starting with ';' or '#', or blank; names are compared in any case. A line
// of any other shape and an unknown key are ignored on their own, with a
// warning; keys after a section line that does not close belong to no
// section. A NUL byte or a text over SettingsFileLimit makes the whole file
// ignored. A port value that is no port name is kept, with its problem and a
// warning, so that the reads refuse it.
SettingsRead ParseSettings(std::string_view text);

// The file's text with the port choice set to port: every other line kept as
// it was, its line end and a byte-order mark included; a text that is not
// well formed is replaced. port must be storable.
std::string SettingsWithPort(std::string_view text, std::string_view port);
// The same for the language: SystemLanguage or a language's code.
std::string SettingsWithLanguage(std::string_view text, std::string_view language);

// Reads the file. A missing file is no choice saved, without a warning; the
// other warnings name the file.
SettingsRead LoadSettings(const std::filesystem::path& path);

// Saves the port choice, keeping what else the file holds. Writes a
// temporary file in the same folder and renames it over the old one, so a
// reader sees the old file or the new one, never half of one. A file that
// cannot be read (denied, larger than SettingsFileLimit, not a regular file)
// or is read-only is not written. Returns "" on success, otherwise why not,
// naming the file.
std::string SavePortChoice(const std::filesystem::path& path, const std::string& port);
// The same for the language, which must be SystemLanguage or a language's code.
std::string SaveLanguageChoice(const std::filesystem::path& path, const std::string& language);

// The language a program shows: the saved choice, or where there is none or
// it is SystemLanguage, the first of the system's languages (most wanted
// first) that the program has; English when none is.
std::string LanguageInUse(const std::optional<std::string>& saved,
                          const std::vector<std::string>& systemLanguages);

// The language a program starts in: the settings file's choice and the
// user's languages, as the environment gives them.
std::string StartLanguage(const Environment& env);

} // namespace srs
