// SPDX-License-Identifier: GPL-3.0-or-later
// Port naming that is plain text work, the same on every system.
#include "rs232/ports.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <optional>

#include "base/text.h"
#include "rs232/rs232.h"

namespace rs232 {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}

bool IsAlnum(char c) {
    return IsDigit(c) || IsLower(c) || (c >= 'A' && c <= 'Z');
}

bool IsHex(char c) {
    return IsDigit(c) || (srs::text::AsciiUpper(c) >= 'A' && srs::text::AsciiUpper(c) <= 'F');
}

bool AllOf(std::string_view s, bool (*pred)(char)) {
    return std::all_of(s.begin(), s.end(), pred);
}

// A USB serial number as udev puts it into the link: letters and digits with
// at least one digit, upper case or hexadecimal. Product names such as
// "USB2.0-Serial" carry other characters or lower-case words.
bool LooksLikeSerial(std::string_view s) {
    if (s.empty() || !AllOf(s, IsAlnum) || std::none_of(s.begin(), s.end(), IsDigit)) return false;
    return std::none_of(s.begin(), s.end(), IsLower) || AllOf(s, IsHex);
}

// "-if00" or "-if00-port0" at the end of a by-id name: the interface number
// (two hexadecimal digits) and the port of a multi-port adapter.
std::size_t InterfaceSuffix(std::string_view s) {
    for (std::size_t at = s.rfind("-if"); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : s.rfind("-if", at - 1)) {
        std::string_view rest = s.substr(at + 3);
        if (rest.size() < 2 || !IsHex(rest[0]) || !IsHex(rest[1])) continue;
        rest.remove_prefix(2);
        if (rest.empty()) return at;
        if (rest.substr(0, 5) == "-port" && rest.size() > 5 && AllOf(rest.substr(5), IsDigit))
            return at;
    }
    return std::string_view::npos;
}

constexpr std::size_t ProductLimit = 80;

} // namespace

std::string Com1Value() {
    // A browser has no devices: COM1 there is only the name the port has
    // until the user chooses one.
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    return "COM1";
#else
    return "/dev/ttyS0";
#endif
}

int ComNumberOf(std::string_view name) {
    if (name.substr(0, 4) == "\\\\.\\") name.remove_prefix(4);
    if (!srs::text::StartsWithNoCase(name, "COM")) return 0;
    const std::string_view digits = name.substr(3);
    if (digits.empty() || digits.size() > 3 || digits[0] == '0' || !AllOf(digits, IsDigit))
        return 0;
    int n = 0;
    for (const char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

bool SamePort(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const int n = ComNumberOf(a);
    if (n > 0 && n == ComNumberOf(b)) return true;
    // COMn and the device it stands for on this system: /dev/ttyS(n-1) on Linux.
    return DevicePathOf(std::string(a)) == DevicePathOf(std::string(b));
}

std::string ByIdProduct(std::string_view link) {
    // The bus: "usb-", "pci-", ...
    const std::size_t dash = link.find('-');
    if (dash != std::string_view::npos && dash > 0 && AllOf(link.substr(0, dash), IsLower))
        link.remove_prefix(dash + 1);
    if (const std::size_t suffix = InterfaceSuffix(link); suffix != std::string_view::npos)
        link = link.substr(0, suffix);

    // Vendor, model and serial number, each with its spaces turned into '_'.
    std::vector<std::string_view> words;
    for (std::size_t start = 0; start <= link.size();) {
        std::size_t end = link.find('_', start);
        if (end == std::string_view::npos) end = link.size();
        if (end > start) words.push_back(link.substr(start, end - start));
        start = end + 1;
    }
    // Only a name with a vendor and a model besides can end in a serial number.
    if (words.size() >= 3 && LooksLikeSerial(words.back())) words.pop_back();

    std::string product;
    for (const std::string_view w : words) {
        if (!product.empty()) product += ' ';
        product += w;
    }
    return srs::text::MaskControlsAndShorten(product, ProductLimit);
}

std::string WithPortName(std::string_view text, std::string_view name) {
    if (text.empty()) return std::string(name);
    // Appended piece by piece: GCC 12 warns, wrongly, about "(" + string at -O2.
    std::string tail;
    tail.reserve(name.size() + 2);
    tail += '(';
    tail += name;
    tail += ')';
    if (text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail)
        return std::string(text);
    return std::string(text) + " " + tail;
}

bool IsUsbHardware(std::string_view enumerator, const std::vector<std::string>& hardwareIds) {
    auto usbName = [](std::string_view s, std::string_view tail) {
        return (srs::text::StartsWithNoCase(s, "USB") && s.substr(3) == tail) ||
               (srs::text::StartsWithNoCase(s, "FTDIBUS") && s.substr(7) == tail);
    };
    if (usbName(enumerator, "")) return true;
    return std::any_of(hardwareIds.begin(), hardwareIds.end(), [&](const std::string& id) {
        const std::size_t slash = id.find('\\');
        return slash != std::string::npos &&
               usbName(std::string_view(id).substr(0, slash + 1), "\\");
    });
}

UsbIds UsbIdsOfHardwareIds(const std::vector<std::string>& ids) {
    UsbIds out;
    bool named = false;
    for (const std::string& id : ids) {
        std::optional<std::uint16_t> vid, pid, rev;
        std::optional<std::uint8_t> cls, sub;
        std::string_view rest = id;
        while (!rest.empty()) {
            const std::size_t end = rest.find_first_of("\\&+");
            const std::string_view token = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            const auto field = [&token](std::string_view key) -> std::optional<std::string_view> {
                if (!srs::text::StartsWithNoCase(token, key)) return std::nullopt;
                return token.substr(key.size());
            };
            const auto byte = [](std::string_view hex) -> std::optional<std::uint8_t> {
                if (hex.size() != 2) return std::nullopt;
                const auto v = ParseHex16(std::string("00") + std::string(hex));
                if (!v) return std::nullopt;
                return static_cast<std::uint8_t>(*v);
            };
            if (const auto f = field("VID_")) vid = ParseHex16(*f);
            if (const auto f = field("PID_")) pid = ParseHex16(*f);
            if (const auto f = field("REV_")) rev = ParseHex16(*f);
            if (const auto f = field("CLASS_")) cls = byte(*f);
            if (const auto f = field("SUBCLASS_")) sub = byte(*f);
        }
        if (!named && vid && pid) {
            named = true;
            out.vid = UsableVendorId(*vid);
            out.pid = UsableProductId(out.vid, *pid);
            out.bcdDevice = rev;
        }
        if (cls && !out.interfaceClass) {
            out.interfaceClass = cls;
            out.interfaceSubClass = sub;
        }
    }
    return out;
}

std::string SerialOfInstanceId(std::string_view id) {
    const std::size_t first = id.find('\\');
    if (first == std::string_view::npos || !srs::text::EqualsNoCase(id.substr(0, first), "USB"))
        return {};
    const std::size_t second = id.find('\\', first + 1);
    if (second == std::string_view::npos) return {};
    const std::string_view device = id.substr(first + 1, second - first - 1);
    const std::string_view serial = id.substr(second + 1);
    // One interface of a composite device has no serial number of its own.
    if (!srs::text::StartsWithNoCase(device, "VID_") ||
        srs::text::AsciiLowered(device).find("&mi_") != std::string::npos)
        return {};
    if (serial.empty() || serial.find_first_of("&\\") != std::string_view::npos) return {};
    return srs::text::MaskControlsAndShorten(serial, 64);
}

AdapterInfo AdapterOf(const UsbIds& ids) {
    AdapterInfo a;
    // Kept as the table reads them: an absurd value is no value.
    a.ids = ids;
    a.ids.vid = UsableVendorId(ids.vid);
    a.ids.pid = UsableProductId(a.ids.vid, ids.pid);
    if (ids.bcdDevice == 0 || ids.bcdDevice == 0xffff) a.ids.bcdDevice.reset();
    a.chip = IdentifyUsbChip(a.ids);
    return a;
}

std::string AdapterLabel(const SerialPortInfo& p) {
    if (!p.adapter.chip.name.empty() && !p.name.empty()) return p.adapter.chip.name + ", " + p.name;
    return p.friendly.empty() ? p.value : p.friendly;
}

std::string AdapterLabelFor(std::string_view value, const std::vector<SerialPortInfo>& ports) {
    for (const SerialPortInfo& p : ports)
        if (!p.adapter.chip.name.empty() && SamePort(p.value, value)) return AdapterLabel(p);
    return {};
}

std::string AdapterFacts(const SerialPortInfo& p) {
    if (!p.usb) return {};
    const AdapterInfo& a = p.adapter;
    auto hex = [](std::optional<std::uint16_t> v) {
        char text[8] = "";
        if (v) std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(*v));
        return std::string(text);
    };
    std::string s = AdapterLabel(p) + ": USB ";
    s += a.ids.vid && a.ids.pid ? hex(a.ids.vid) + ":" + hex(a.ids.pid) : "ids unknown";
    s += ", release " + (a.ids.bcdDevice ? hex(a.ids.bcdDevice) : "unknown");
    s += ", serial " + (a.serial.empty() ? "unknown" : a.serial);
    s += ", driver " + (a.driver.empty() ? "unknown" : a.driver);
    s += ", latency timer " + (a.latencyMs ? std::to_string(*a.latencyMs) + " ms" : "unknown");
    return s;
}

bool NaturalLess(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && IsDigit(a[ei]))
                ++ei;
            while (ej < b.size() && IsDigit(b[ej]))
                ++ej;
            std::string_view na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            while (na.size() > 1 && na[0] == '0')
                na.remove_prefix(1);
            while (nb.size() > 1 && nb[0] == '0')
                nb.remove_prefix(1);
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
    return a < b;
}

} // namespace rs232
