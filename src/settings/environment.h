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
#include <vector>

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
    // The user's languages, most wanted first, as the system names them
    // ("de_DE.UTF-8", "pl-PL"): on Linux LANGUAGE's list and the locale
    // (LC_ALL, LC_MESSAGES or LANG), on Windows the user's interface
    // languages, in the browser navigator.languages. None: English.
    std::vector<std::string> languages;
};

// A variable's value, or nullptr when it is not set: the C library's, or a
// table in a test.
using GetVariable = std::function<const char*(const char*)>;

#ifdef _WIN32
// The same for the wide environment, which holds a Windows path whole.
using GetWideVariable = std::function<const wchar_t*(const wchar_t*)>;
// uiLanguages: the user's interface languages (WindowsUiLanguages()).
Environment ReadEnvironment(const GetVariable& get, const GetWideVariable& wideGet,
                            std::vector<std::string> uiLanguages = {});
// The user's interface languages as Windows names them, most wanted first.
std::vector<std::string> WindowsUiLanguages();
#else
Environment ReadEnvironment(const GetVariable& get);
#endif

// The languages that gettext would look at, in its order: none but the C
// locale's English when the locale (the first of LC_ALL, LC_MESSAGES and
// LANG that is set) is exactly C or POSIX, or unset; otherwise each of
// LANGUAGE's colon-separated list, then the locale (C.UTF-8 among them).
std::vector<std::string> LocaleLanguages(const char* language, const char* lcAll,
                                         const char* lcMessages, const char* lang);

// The settings file's place from the variables: xdg and home as set, or
// nullptr. Relative folders in them are ignored; without a home the user's
// entry in the password database stands in.
std::filesystem::path SettingsFileFrom(const char* xdgConfigHome, const char* home);

} // namespace srs
