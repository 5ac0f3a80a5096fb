// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/environment.h"

#ifndef _WIN32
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

#ifdef _WIN32
Environment ReadEnvironment(const GetVariable& get, const GetWideVariable& wideGet) {
    Environment env;
    ReadCommon(get, env);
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
    env.settingsFile = SettingsFileFrom(get("XDG_CONFIG_HOME"), get("HOME"));
    return env;
}
#endif

} // namespace srs
