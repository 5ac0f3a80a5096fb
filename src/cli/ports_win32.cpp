#include "cli/ports.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "rs232/rs232.h"

namespace srs::cli {

namespace {

// The system's device behind a DOS name such as COM3, or "" when none is.
std::string DosTarget(const std::string& name) {
    char target[1024] = {};
    const DWORD n = QueryDosDeviceA(name.c_str(), target, sizeof target);
    return n == 0 ? std::string() : std::string(target);
}

// Every DOS name that begins with COM, from the system's list of names.
std::vector<std::string> ComNames() {
    std::vector<char> all(64 * 1024);
    DWORD n = 0;
    while ((n = QueryDosDeviceA(nullptr, all.data(), static_cast<DWORD>(all.size()))) == 0 &&
           GetLastError() == ERROR_INSUFFICIENT_BUFFER && all.size() < 4 * 1024 * 1024)
        all.resize(all.size() * 2);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < n && all[i] != '\0';) {
        const std::string name(all.data() + i);
        if (name.size() > 3 && name.compare(0, 3, "COM") == 0) names.push_back(name);
        i += name.size() + 1;
    }
    // COM2 before COM10.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

} // namespace

int ListPorts() {
    std::printf("serial devices:\n");
    const auto names = ComNames();
    for (const auto& name : names)
        std::printf("  %s -> %s\n", name.c_str(), DosTarget(name).c_str());
    if (names.empty()) std::printf("  none found\n");
    std::printf("ports:\n");
    const std::string local = "\\\\.\\";
    for (int n = 1; n <= 4; ++n) {
        const std::string path = rs232::ComDevicePath(n);
        // Only a device name can be asked about; a path is shown as it is.
        const bool missing = path.compare(0, local.size(), local) == 0 &&
                             DosTarget(path.substr(local.size())).empty();
        std::printf("  COM%d = %s%s\n", n, path.c_str(), missing ? " (missing)" : "");
    }
    return 0;
}

} // namespace srs::cli
