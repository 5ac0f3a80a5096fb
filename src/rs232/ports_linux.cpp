// SPDX-License-Identifier: GPL-3.0-or-later
// The serial ports of a Linux machine, from /dev and /dev/serial/by-id.
#include "rs232/ports.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "base/i18n.h"

namespace rs232 {

namespace {

namespace fs = std::filesystem;

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The kernel makes ttyS0..ttyS31 whether or not a UART answers behind them;
// only the driver knows. Opening may raise DTR for a moment, as any program
// that opens the port does.
bool HasUart(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct ss{};
    const bool real = ioctl(fd, TIOCGSERIAL, &ss) == 0 && ss.type != PORT_UNKNOWN;
    ::close(fd);
    return real;
}

std::vector<fs::path> Entries(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

std::vector<SerialPortInfo> ListSerialPorts(const std::string& devRoot, const std::string&) {
    std::vector<SerialPortInfo> ports;
    std::set<std::string> seen;

    // USB adapters (and a few others) that udev has named after their product.
    for (const fs::path& link : Entries(fs::path(devRoot) / "serial" / "by-id")) {
        std::error_code ec;
        const fs::path device = fs::canonical(link, ec);
        if (ec || !seen.insert(device.string()).second) continue; // gone, or named twice
        SerialPortInfo p;
        p.value = p.device = device.string();
        p.name = device.filename().string();
        p.friendly = WithPortName(ByIdProduct(link.filename().string()), p.name);
        p.byId = link.string();
        p.usb = StartsWith(link.filename().string(), "usb-") || StartsWith(p.name, "ttyUSB") ||
                StartsWith(p.name, "ttyACM");
        ports.push_back(std::move(p));
    }

    for (const fs::path& path : Entries(devRoot)) {
        const std::string name = path.filename().string();
        const bool usb = StartsWith(name, "ttyUSB") || StartsWith(name, "ttyACM");
        const bool uart = StartsWith(name, "ttyS") && name.size() > 4;
        if (!usb && !uart) continue;
        std::error_code ec;
        if (seen.count(fs::weakly_canonical(path, ec).string()) != 0) continue;
        if (uart && !HasUart(path)) continue;
        SerialPortInfo p;
        p.value = p.device = path.string();
        p.name = name;
        if (usb) {
            // TRANSLATORS: A port's name in the Cable port submenu and in srsdiag-cli ports,
            // before "(ttyUSB0)".
            p.friendly = WithPortName(srs::tr("USB serial port"), name);
        } else {
            // ttyS0 is COM1, as the machine's firmware counts.
            const std::string digits = name.substr(4);
            const bool number = std::all_of(digits.begin(), digits.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
            p.friendly =
                WithPortName(number && digits.size() < 4
                                 // TRANSLATORS: A port's name in the Cable port submenu and in
                                 // srsdiag-cli ports, before "(ttyS0)".
                                 ? srs::Format(srs::tr("Serial port COM%d"), std::stoi(digits) + 1)
                                 // TRANSLATORS: A port's name in the Cable port submenu and in
                                 // srsdiag-cli ports, before "(ttyS12)".
                                 : std::string(srs::tr("Serial port")),
                             name);
        }
        p.usb = usb;
        ports.push_back(std::move(p));
    }

    std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) {
        return NaturalLess(a.name, b.name);
    });
    return ports;
}

} // namespace rs232
