// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli ports: every port that exists now, the demo cable and the
// automatic choice; the one in use is marked with '*'.
#include <algorithm>
#include <cstdio>
#include <string>

#include "base/i18n.h"
#include "cli/commands.h"
#include "rs232/ports.h"

namespace srs::cli {

namespace {

class Ports final : public Command {
public:
    Ports()
        : Command("ports",
                  // TRANSLATORS: srsdiag-cli --help: the command ports.
                  srs::tr("list the serial ports, marking the one in use")) {}

    int Run(const Args& a) override {
        const auto ports = rs232::ListSerialPorts();
        std::size_t width = 4;
        for (const auto& p : ports)
            width = std::max(width, p.value.size());
        const auto row = [&](const std::string& value, const std::string& text, bool used) {
            std::printf("%c %-*s  %s\n", used ? '*' : ' ', static_cast<int>(width), value.c_str(),
                        text.c_str());
        };
        const bool automatic = srs::IsAutomatic(a.use.choice.source);
        for (const auto& p : ports)
            row(p.value, rs232::AdapterLabel(p),
                !automatic && rs232::SamePort(p.value, a.use.choice.value));
        row("demo", srs::tr("Demo cable (no hardware)"), srs::IsDemoValue(a.use.choice.value));
        row("auto",
            srs::Format(
                // TRANSLATORS: A line of srsdiag-cli ports: %s is the port the automatic choice
                // takes now, or "not chosen".
                srs::tr("Automatic, now %s"),
                // TRANSLATORS: Fills "Automatic, now %s" when the port is chosen otherwise.
                automatic ? a.use.choice.value.c_str() : srs::tr("not chosen")),
            automatic);
        // TRANSLATORS: srsdiag-cli ports.
        if (ports.empty()) std::printf("%s\n", srs::tr("(no serial port found)"));
        // TRANSLATORS: Last line of srsdiag-cli ports: the port and where the choice came from.
        std::printf("%s\n", srs::Format(srs::tr("in use: %s"), InUse(a.use).c_str()).c_str());
        return ExitOk;
    }
};

} // namespace

std::unique_ptr<Command> PortsCommand() {
    return std::make_unique<Ports>();
}

} // namespace srs::cli
