// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli doctor: the connection check, as text or as JSON; the exit
// status says whether the cable answered.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "base/i18n.h"
#include "cable/connection_check.h"
#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/stop_signals.h"
#include "supportlog/supportlog.h"

namespace srs::cli {

namespace {

// The shape scripts read; fields are added, never renamed or dropped.
nlohmann::json Json(const srs::ConnectionFacts& f) {
    using nlohmann::json;
    json ports = json::array();
    for (const auto& p : f.ports)
        ports.push_back(
            {{"value", p.value}, {"name", p.name}, {"text", p.friendly}, {"usb", p.usb}});
    json holders = json::array();
    for (const auto& h : f.holders)
        holders.push_back({{"pid", h.pid}, {"command", h.command}});
    json taken = json::array();
    for (const auto& a : f.taken)
        taken.push_back({{"vendor", srs::Format("%04x", a.vendor)},
                         {"product", srs::Format("%04x", a.product)},
                         {"name", a.name},
                         {"driver", a.driver}});
    json replies = json::array();
    for (const auto& r : f.replies)
        replies.push_back({{"frame", r.frame}, {"ms", r.ms}});
    json checklist = json::array();
    for (const auto& i : srs::Checklist(f))
        checklist.push_back({{"id", i.id}, {"text", i.text}});
    const auto orNull = [](const auto& o) { return o ? json(*o) : json(nullptr); };
    return {
        {"answered", f.answered},
        {"unit_id", f.answered ? json(f.unitId) : json(nullptr)},
        {"port", f.port},
        {"demo", f.inProcess},
        {"ports", ports},
        {"open", srs::PortOpenName(f.open)},
        {"reason", f.reason},
        {"group", f.group},
        {"holders", holders},
        {"taken", taken},
        {"running", f.running},
        {"adapter", f.adapter.empty() ? json(nullptr) : json(f.adapter)},
        {"latency_ms", orNull(f.latencyMs)},
        {"low_latency", orNull(f.lowLatency)},
        {"line", srs::LineSeenName(f.line)},
        {"replies", replies},
        {"summary", srs::CheckSummary(f)},
        {"checklist", checklist},
    };
}

class Doctor final : public Command {
public:
    Doctor()
        : Command("doctor",
                  // TRANSLATORS: srsdiag-cli --help: the command doctor.
                  srs::tr("check the connection to the cable, without a word to the car")) {}

    void AddOptions(CLI::App& doctor) override {
        // TRANSLATORS: srsdiag-cli --help: doctor's --json.
        doctor.add_flag("--json", json_, srs::tr("print the result as JSON"));
        doctor
            .add_option("--port", port_,
                        // TRANSLATORS: srsdiag-cli --help: doctor's --port. Keep COMn, demo
                        // and auto.
                        srs::tr("check this port: a device, COMn, demo or auto"))
            ->type_name("PORT");
    }

    int Run(const Args& a) override {
        const std::string value = port_.empty() ? a.use.choice.value : port_;
        const srs::CablePort port = port_.empty() ? a.port : srs::CablePortOf(port_);
        srs::cli::CliIO io(a.trace, port, std::string(srs::exchange::ReadUnitId));
        srs::cli::CatchStopSignals();
        const srs::ConnectionFacts f =
            srs::CheckConnection(port, value, rs232::ListSerialPorts(), srs::CheckSystem{}, io);
        if (f.open == srs::PortOpen::Opened && f.line == srs::LineSeen::NotRun)
            return Interrupted();
        if (json_)
            std::printf("%s\n", Json(f).dump(2).c_str());
        else
            std::printf("%s\n%s\n", srs::CheckSummary(f).c_str(), srs::CheckDetail(f).c_str());
        return srs::CableAnswered(f) ? ExitOk : ExitFailed;
    }

private:
    bool json_ = false;
    std::string port_;
};

} // namespace

std::unique_ptr<Command> DoctorCommand() {
    return std::make_unique<Doctor>();
}

} // namespace srs::cli
