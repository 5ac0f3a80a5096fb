// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/caption.h"

#include "cable/port_choice.h"
#include "controller/layout.h"

namespace srs {

namespace {

constexpr std::size_t ShortLimit = 40;
const std::string ById = "/dev/serial/by-id/";

} // namespace

std::string ShortPortName(const std::string& value) {
    if (IsDemoValue(value)) return "demo cable";
    if (const int n = rs232::ComNumberOf(value); n > 0) return "COM" + std::to_string(n);
    std::string name;
    if (value.rfind(ById, 0) == 0) name = rs232::ByIdProduct(value.substr(ById.size()));
    if (name.empty()) {
        const std::size_t cut = value.find_last_of("/\\");
        name = cut == std::string::npos || cut + 1 == value.size() ? value : value.substr(cut + 1);
    }
    std::string shown;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        shown += u < 0x20 || u == 0x7F ? '?' : c;
    }
    if (shown.size() > ShortLimit) {
        std::size_t cut = ShortLimit;
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80)
            --cut;
        shown.resize(cut);
        shown += "...";
    }
    return shown;
}

std::string WindowCaption(const std::string& portValue, const std::string& com1) {
    const std::string caption(layout::MainFrame.caption);
    if (portValue.empty() || rs232::SamePort(portValue, com1)) return caption;
    return caption + " - " + ShortPortName(portValue);
}

std::string UpdatingCaption(const std::string& caption, int percent,
                            std::optional<std::chrono::seconds> left) {
    std::string s = caption + " - updating, " + std::to_string(percent) + " %";
    if (left) {
        const auto seconds = left->count();
        s += seconds < 60 ? ", " + std::to_string(seconds) + " s left"
                          : ", " + std::to_string((seconds + 59) / 60) + " min left";
    }
    return s + ", do not close";
}

} // namespace srs
