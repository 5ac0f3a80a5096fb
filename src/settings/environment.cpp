// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/environment.h"

#include <cwchar>
#include <string_view>

#ifdef _WIN32
#include "base/win32.h"
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace srs {

namespace {

std::filesystem::path InConfigFolder(const std::filesystem::path& base) {
    return base.empty() ? base : base / "srsdiag" / "srsdiag.ini";
}

void ReadCommon(const GetVariable& get, Environment& env) {
    if (const char* v = get("SRSDIAG_COM1"); v != nullptr) env.com1 = v;
    if (const char* v = get("SRSDIAG_TRACE"); v != nullptr && *v != '\0') env.traceFile = v;
}

} // namespace

std::filesystem::path SettingsFileFrom(const char* xdgConfigHome, const char* home) {
    if (xdgConfigHome != nullptr && *xdgConfigHome == '/') return InConfigFolder(xdgConfigHome);
#ifndef _WIN32
    if (home == nullptr || *home != '/') {
        const passwd* pw = getpwuid(getuid());
        home = pw != nullptr ? pw->pw_dir : nullptr;
    }
#endif
    if (home != nullptr && *home == '/')
        return InConfigFolder(std::filesystem::path(home) / ".config");
    return {};
}

std::vector<std::string> LocaleLanguages(const char* language, const char* lcAll,
                                         const char* lcMessages, const char* lang) {
    const char* locale = "C";
    for (const char* v : {lcAll, lcMessages, lang}) {
        if (v != nullptr && *v != '\0') {
            locale = v;
            break;
        }
    }
    const std::string_view l = locale;
    // The C locale's messages are the program's own, whatever LANGUAGE says.
    // C.UTF-8 is a locale of its own, under which gettext follows LANGUAGE.
    if (l == "C" || l == "POSIX") return {std::string(l)};
    std::vector<std::string> wanted;
    for (std::string_view list = language != nullptr ? language : ""; !list.empty();) {
        const std::size_t colon = list.find(':');
        if (colon != 0) wanted.emplace_back(list.substr(0, colon));
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    wanted.emplace_back(l);
    return wanted;
}

#ifdef _WIN32
std::vector<std::string> WindowsUiLanguages() {
    std::vector<std::string> names;
    ULONG count = 0, size = 0;
    if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) != FALSE &&
        size > 0) {
        std::wstring list(size, L'\0');
        if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, list.data(), &size) != FALSE) {
            // Names closed by a NUL each, the list by another.
            for (const wchar_t* p = list.c_str(); *p != L'\0'; p += std::wcslen(p) + 1) {
                std::string name;
                for (const wchar_t* c = p; *c != L'\0'; ++c)
                    name += static_cast<char>(*c < 0x80 ? *c : L'?');
                names.push_back(name);
            }
        }
    }
    if (names.empty()) {
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                             LOCALE_NAME_MAX_LENGTH, 0) > 0) {
            std::string ascii;
            for (const wchar_t* c = name; *c != L'\0'; ++c)
                ascii += static_cast<char>(*c < 0x80 ? *c : L'?');
            names.push_back(ascii);
        }
    }
    return names;
}

Environment ReadEnvironment(const GetVariable& get, const GetWideVariable& wideGet,
                            std::vector<std::string> uiLanguages) {
    Environment env;
    ReadCommon(get, env);
    env.languages = std::move(uiLanguages);
    // The wide form: a profile folder's name may hold any letter.
    if (const wchar_t* v = wideGet(L"SRSDIAG_TRACE"); v != nullptr && *v != L'\0')
        env.traceFile = v;
    if (const wchar_t* appdata = wideGet(L"APPDATA"); appdata != nullptr && *appdata != L'\0')
        env.settingsFile = InConfigFolder(appdata);
    return env;
}
#else
Environment ReadEnvironment(const GetVariable& get) {
    Environment env;
    ReadCommon(get, env);
    env.languages =
        LocaleLanguages(get("LANGUAGE"), get("LC_ALL"), get("LC_MESSAGES"), get("LANG"));
    env.settingsFile = SettingsFileFrom(get("XDG_CONFIG_HOME"), get("HOME"));
    return env;
}
#endif

} // namespace srs
