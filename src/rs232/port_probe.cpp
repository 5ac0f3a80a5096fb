// SPDX-License-Identifier: GPL-3.0-or-later
#include "rs232/port_probe.h"
#include "rs232/usb_chips.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#if defined(__linux__)
#include <grp.h>
#include <sys/stat.h>
#endif

namespace rs232 {

namespace {

namespace fs = std::filesystem;

// The first line of a small file, without its end; "" when it cannot be read.
std::string FirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

bool IsNumber(const std::string& s) {
    return !s.empty() && s.size() < 10 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The processes in /proc, by number.
std::vector<std::pair<int, fs::path>> Processes(const SystemRoots& roots) {
    std::vector<std::pair<int, fs::path>> out;
    std::error_code ec;
    for (fs::directory_iterator it(roots.proc, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsNumber(name)) out.emplace_back(std::atoi(name.c_str()), it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Four hex digits, as sysfs writes an id; false for anything else.
bool HexId(const std::string& s, std::uint16_t& id) {
    if (s.size() != 4) return false;
    unsigned v = 0;
    for (const char c : s) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) return false;
        v = v * 16 + static_cast<unsigned>(d);
    }
    id = static_cast<std::uint16_t>(v);
    return true;
}

// Whether a tty was made under an interface: its tty folder (ttyACM) or a
// ttyUSB child.
bool HasTty(const fs::path& interface) {
    std::error_code ec;
    if (fs::exists(interface / "tty", ec)) return true;
    for (fs::directory_iterator it(interface, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("tty", 0) == 0) return true;
    return false;
}

} // namespace

std::vector<PortHolder> PortHolders(const std::string& device, const SystemRoots& roots) {
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(device, ec);
    std::vector<PortHolder> holders;
    for (const auto& [pid, dir] : Processes(roots)) {
        // Another user's fd folder cannot be read: skipped, as it should be.
        bool holds = false;
        std::error_code fdEc;
        for (fs::directory_iterator it(dir / "fd", fdEc), end; !fdEc && it != end && !holds;
             it.increment(fdEc)) {
            std::error_code linkEc;
            const fs::path to = fs::read_symlink(it->path(), linkEc);
            holds = !linkEc && (to == target || to == fs::path(device));
        }
        if (holds) holders.push_back({pid, FirstLine(dir / "comm")});
    }
    return holders;
}

std::vector<std::string> RunningPrograms(const std::vector<std::string>& names,
                                         const SystemRoots& roots) {
    std::vector<bool> seen(names.size(), false);
    for (const auto& process : Processes(roots)) {
        const std::string comm = FirstLine(process.second / "comm");
        for (std::size_t i = 0; i < names.size(); ++i)
            if (comm == names[i]) seen[i] = true;
    }
    std::vector<std::string> running;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (seen[i]) running.push_back(names[i]);
    return running;
}

std::string DeviceGroup(const std::string& device) {
#if defined(__linux__)
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0) return {};
    struct group g {};
    struct group* found = nullptr;
    char buffer[4096];
    if (getgrgid_r(st.st_gid, &g, buffer, sizeof buffer, &found) != 0 || found == nullptr)
        return {};
    return found->gr_name;
#else
    (void)device;
    return {};
#endif
}

bool IsUsbSerialId(std::uint16_t vendor, std::uint16_t product) {
    UsbIds ids;
    ids.vid = vendor;
    ids.pid = product;
    return IdentifyUsbChip(ids).family != ChipFamily::Unknown;
}

std::vector<UnboundAdapter> UnboundAdapters(const SystemRoots& roots) {
    std::vector<UnboundAdapter> out;
    const fs::path devices = fs::path(roots.sys) / "bus" / "usb" / "devices";
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(devices, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        const std::string name = entry.filename().string();
        if (name.find(':') != std::string::npos) continue; // an interface, seen with its device
        UnboundAdapter a;
        if (!HexId(FirstLine(entry / "idVendor"), a.vendor) ||
            !HexId(FirstLine(entry / "idProduct"), a.product) ||
            !IsUsbSerialId(a.vendor, a.product))
            continue;
        bool tty = false;
        std::error_code subEc;
        for (fs::directory_iterator it(entry, subEc), end; !subEc && it != end;
             it.increment(subEc)) {
            const std::string sub = it->path().filename().string();
            if (sub.rfind(name + ":", 0) != 0) continue;
            if (HasTty(it->path())) tty = true;
            std::error_code linkEc;
            const fs::path driver = fs::read_symlink(it->path() / "driver", linkEc);
            if (!linkEc && a.driver.empty()) a.driver = driver.filename().string();
        }
        if (tty) continue;
        a.name = FirstLine(entry / "product");
        out.push_back(std::move(a));
    }
    return out;
}

} // namespace rs232
