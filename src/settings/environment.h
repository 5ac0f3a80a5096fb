// SPDX-License-Identifier: GPL-3.0-or-later
// What a program takes from its environment, read once where the program
// starts and handed down from there: nothing below a program's main() looks
// at a variable itself, so every part can be run and tested with values of
// its own.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace srs {

struct Environment {
    // SRSDIAG_COM1: the cable's port for every program, over the saved choice.
    std::optional<std::string> com1;
    // Where the settings file lives: $XDG_CONFIG_HOME (else ~/.config) on
    // Linux, %APPDATA% on Windows, then srsdiag/srsdiag.ini. Empty when the
    // system names no such folder.
    std::filesystem::path settingsFile;
    // SRSDIAG_TRACE: a file the windows append their support log's lines to.
    std::filesystem::path traceFile;
};

// A variable's value, or nullptr when it is not set: the C library's, or a
// table in a test.
using GetVariable = std::function<const char*(const char*)>;

#ifdef _WIN32
// The same for the wide environment, which holds a Windows path whole.
using GetWideVariable = std::function<const wchar_t*(const wchar_t*)>;
Environment ReadEnvironment(const GetVariable& get, const GetWideVariable& wideGet);
#else
Environment ReadEnvironment(const GetVariable& get);
#endif

// The settings file's place from the variables: xdg and home as set, or
// nullptr. Relative folders in them are ignored; without a home the user's
// entry in the password database stands in.
std::filesystem::path SettingsFileFrom(const char* xdgConfigHome, const char* home);

} // namespace srs
