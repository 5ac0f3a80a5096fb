// SPDX-License-Identifier: GPL-3.0-or-later
// What the system says about a port that would not open, or that is not
// there: who holds it, which group may use it, whether a USB serial adapter
// is plugged in with no port made for it, and which programs that take such
// adapters run. Read from /proc and /sys (Linux); elsewhere each answer is
// empty. The roots stand in for /proc and /sys in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rs232 {

struct SystemRoots {
    std::string proc = "/proc";
    std::string sys = "/sys";
};

// A process that has the device open.
struct PortHolder {
    int pid = 0;
    std::string command; // its /proc/PID/comm; "" when it went meanwhile
};

// The processes whose open files this user may see (their own) that hold
// the device: a /proc/PID/fd link to it.
std::vector<PortHolder> PortHolders(const std::string& device, const SystemRoots& roots);

// Which of names run now, by /proc/PID/comm, each named once, in the order
// of names.
std::vector<std::string> RunningPrograms(const std::vector<std::string>& names,
                                         const SystemRoots& roots);

// The group that owns the device file: "dialout", "uucp"; "" when unknown.
std::string DeviceGroup(const std::string& device);

// A USB device with the ids of a serial adapter that no tty was made for.
struct UnboundAdapter {
    std::uint16_t vendor = 0, product = 0;
    std::string name;   // its product string, "" when it has none
    std::string driver; // what its interface is bound to ("usbfs" for a program), "" for none
};

// Whether USB ids are those of a serial adapter chip.
bool IsUsbSerialId(std::uint16_t vendor, std::uint16_t product);

// The USB devices under /sys/bus/usb/devices with a serial adapter's ids
// and no tty under any of their interfaces.
std::vector<UnboundAdapter> UnboundAdapters(const SystemRoots& roots);

} // namespace rs232
