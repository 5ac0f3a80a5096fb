// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/caption.h"

#include "base/text.h"
#include "cable/port_choice.h"
#include "controller/layout.h"

namespace srs {

namespace {

constexpr std::size_t ShortLimit = 40;
const std::string ById = "/dev/serial/by-id/";

} // namespace

std::string ShortPortName(const std::string& value) {
    // TRANSLATORS: The port's short name in the window's caption: "Opel - demo cable".
    if (IsDemoValue(value)) return tr("demo cable");
    if (const int n = rs232::ComNumberOf(value); n > 0) return "COM" + std::to_string(n);
    std::string name;
    if (value.rfind(ById, 0) == 0) name = rs232::ByIdProduct(value.substr(ById.size()));
    if (name.empty()) {
        const std::size_t cut = value.find_last_of("/\\");
        name = cut == std::string::npos || cut + 1 == value.size() ? value : value.substr(cut + 1);
    }
    return text::MaskControlsAndShorten(name, ShortLimit);
}

std::string WindowCaption(const std::string& portValue, const std::string& com1) {
    const std::string caption(tr(layout::MainFrame.caption));
    if (portValue.empty() || rs232::SamePort(portValue, com1)) return caption;
    return caption + " - " + ShortPortName(portValue);
}

std::string UpdatingCaption(const std::string& caption, int percent,
                            std::optional<std::chrono::seconds> left) {
    if (!left)
        // TRANSLATORS: The window's caption while an update runs: the caption ("Opel - COM7"),
        // then how far it is in percent.
        return Format(tr("%s - updating, %d %%, do not close"), caption.c_str(), percent);
    const auto seconds = static_cast<int>(left->count());
    if (seconds < 60)
        // TRANSLATORS: The window's caption while an update runs: the caption, how far it is in
        // percent, then the seconds still to go (less than 60).
        return Format(tr("%s - updating, %d %%, %d s left, do not close"), caption.c_str(), percent,
                      seconds);
    // TRANSLATORS: The window's caption while an update runs: the caption, how far it is in
    // percent, then the minutes still to go.
    return Format(tr("%s - updating, %d %%, %d min left, do not close"), caption.c_str(), percent,
                  (seconds + 59) / 60);
}

} // namespace srs
