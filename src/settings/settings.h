// SPDX-License-Identifier: GPL-3.0-or-later
// The little the program remembers: the cable's port, in an INI file that the
// window and srsdiag-cli share,
//   $XDG_CONFIG_HOME/srsdiag/srsdiag.ini (else ~/.config/...) on Linux,
//   %APPDATA%\srsdiag\srsdiag.ini on Windows,
// as
//   [cable]
//   port=/dev/ttyUSB0
//
// Reading never fails: whatever is wrong with the file leaves the defaults in
// force and says so in a warning. Saving keeps the sections and keys that a
// newer version wrote, and replaces the file in one step.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace srs {

// Larger files are not read; longer values are not taken.
inline constexpr std::size_t SettingsFileLimit = 64 * 1024;
inline constexpr std::size_t PortValueLimit = 1024;

struct Settings {
    std::optional<std::string> port; // none: no choice saved
};

struct SettingsRead {
    Settings settings;
    bool wellFormed = true;            // false: the next save writes the file afresh
    std::vector<std::string> warnings; // for a user, one line each
};

// A port value that the file can hold and give back as it is: 1 to
// PortValueLimit bytes of UTF-8, no control characters, no space at either end.
bool IsStorablePortValue(std::string_view value);

// The file's text to settings. Lines are "key=value", "[section]", comments
// starting with ';' or '#', or blank; names are compared in any case. A line
// of any other shape, a NUL byte or a text over SettingsFileLimit makes the
// whole file ignored. An unknown key or an unusable port value is ignored on
// its own, with a warning.
SettingsRead ParseSettings(std::string_view text);

// The file's text with the port choice set to port: every other line of a
// well-formed text kept as it was, a text that is not well formed replaced.
// port must be storable.
std::string SettingsWithPort(std::string_view text, std::string_view port);

// Reads the file. A missing file is no choice saved, without a warning; the
// other warnings name the file.
SettingsRead LoadSettings(const std::filesystem::path& path);

// Saves the port choice, keeping what else the file holds. Writes a
// temporary file in the same folder and renames it over the old one, so a
// reader sees the old file or the new one, never half of one. Returns ""
// on success, otherwise why it failed.
std::string SavePortChoice(const std::filesystem::path& path, const std::string& port);

} // namespace srs
