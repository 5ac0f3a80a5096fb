// SPDX-License-Identifier: GPL-3.0-or-later
// The serial ports of a Linux machine, from /dev and /dev/serial/by-id, and
// their USB adapters from sysfs.
#include "rs232/ports.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "base/i18n.h"
#include "base/text.h"
#include "rs232/sysfs.h"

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

// The first line of a sysfs attribute, without its newline; nothing when it
// cannot be read (gone, or no such attribute) or holds nothing.
std::optional<std::string> Attribute(const fs::path& dir, const char* name) {
    std::ifstream in(dir / name);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    if (line.empty()) return std::nullopt;
    return line;
}

std::optional<std::uint32_t> HexAttribute(const fs::path& dir, const char* name,
                                          std::size_t width) {
    const std::optional<std::string> text = Attribute(dir, name);
    if (!text || text->size() != width) return std::nullopt;
    if (width == 4) return ParseHex16(*text);
    const std::optional<std::uint16_t> padded = ParseHex16("00" + *text);
    if (!padded) return std::nullopt;
    return *padded;
}

std::optional<long long> DecimalAttribute(const fs::path& dir, const char* name) {
    const std::optional<std::string> text = Attribute(dir, name);
    if (!text || text->empty() || text->size() > 6) return std::nullopt;
    long long v = 0;
    for (const char c : *text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The name of the driver bound to a device: its "driver" link's target.
std::string DriverOf(const fs::path& dir) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(dir / "driver", ec);
    if (ec) return {};
    return srs::text::MaskControlsAndShorten(target.filename().string(), 40);
}

// How far up from the tty's device the USB device may be: the port (a
// usb-serial port), its interface, then the device.
constexpr int UsbLevels = 4;

} // namespace

AdapterInfo SysfsAdapter(const std::string& ttyName, const std::string& sysRoot) {
    AdapterInfo a;
    if (ttyName.empty() || ttyName.find('/') != std::string::npos || ttyName[0] == '.') return a;
    std::error_code ec;
    fs::path dir = fs::canonical(fs::path(sysRoot) / "class" / "tty" / ttyName / "device", ec);
    if (ec) return a;
    const fs::path devices = fs::weakly_canonical(fs::path(sysRoot) / "devices", ec);
    UsbIds ids;
    for (int level = 0; level < UsbLevels && !dir.empty(); ++level) {
        if (a.driver.empty()) a.driver = DriverOf(dir);
        if (!a.latencyMs) a.latencyMs = UsableLatencyMs(DecimalAttribute(dir, "latency_timer"));
        if (!ids.interfaceClass) {
            if (const auto c = HexAttribute(dir, "bInterfaceClass", 2)) {
                ids.interfaceClass = static_cast<std::uint8_t>(*c);
                if (const auto sub = HexAttribute(dir, "bInterfaceSubClass", 2))
                    ids.interfaceSubClass = static_cast<std::uint8_t>(*sub);
            }
        }
        if (fs::exists(dir / "idVendor", ec)) {
            ids.vid = UsableVendorId(HexAttribute(dir, "idVendor", 4));
            ids.pid = UsableProductId(ids.vid, HexAttribute(dir, "idProduct", 4));
            if (const auto bcd = HexAttribute(dir, "bcdDevice", 4))
                ids.bcdDevice = static_cast<std::uint16_t>(*bcd);
            if (const auto serial = Attribute(dir, "serial"))
                a.serial = srs::text::MaskControlsAndShorten(*serial, 64);
            if (const auto product = Attribute(dir, "product"))
                a.product = srs::text::MaskControlsAndShorten(*product, 80);
            break;
        }
        // Nothing outside the devices' tree belongs to the adapter.
        const fs::path up = dir.parent_path();
        if (up == dir || up.string().rfind(devices.string() + "/", 0) != 0) break;
        dir = up;
    }
    const AdapterInfo identified = AdapterOf(ids);
    a.ids = identified.ids;
    a.chip = identified.chip;
    return a;
}

std::vector<SerialPortInfo> ListSerialPorts(const std::string& devRoot,
                                            const std::string& sysRoot) {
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

    for (SerialPortInfo& p : ports)
        if (p.usb) {
            p.adapter = SysfsAdapter(p.name, sysRoot);
            // Without udev's link the adapter's own product string is the best name.
            if (p.byId.empty() && !p.adapter.product.empty())
                p.friendly = WithPortName(p.adapter.product, p.name);
        }

    std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) {
        return NaturalLess(a.name, b.name);
    });
    return ports;
}

} // namespace rs232
