// SPDX-License-Identifier: GPL-3.0-or-later
// Sets or clears an environment variable of this process, on POSIX and on
// Windows, whose C library keeps its own copy that only _putenv changes.
#pragma once

#include <cstdlib>
#include <list>
#include <string>

namespace srs::test {

inline void SetEnv(const std::string& name, const std::string& value) {
#ifdef _WIN32
    // Kept alive in case the library holds on to the string itself.
    static std::list<std::string> settings;
    settings.push_back(name + "=" + value);
    (void)_putenv(settings.back().c_str());
#else
    (void)setenv(name.c_str(), value.c_str(), 1);
#endif
}

// On Windows "NAME=" removes the variable.
inline void UnsetEnv(const std::string& name) {
#ifdef _WIN32
    SetEnv(name, "");
#else
    (void)unsetenv(name.c_str());
#endif
}

} // namespace srs::test
