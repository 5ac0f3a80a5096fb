// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli flash: the cable's firmware update from a file.
#include <string>

#include <CLI/CLI.hpp>

#include "base/i18n.h"
#include "base/text.h"
#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/stop_signals.h"
#include "cli/unattended.h"
#include "supportlog/supportlog.h"
#include "update/flash.h"

namespace srs::cli {

namespace {

class Flash final : public Command {
public:
    // TRANSLATORS: srsdiag-cli --help: the command flash. FILE as translated on its own.
    Flash() : Command("flash", srs::tr("update the cable's firmware from FILE")) {}

    void AddOptions(CLI::App& flash) override {
        // TRANSLATORS: srsdiag-cli --help: flash's FILE.
        flash.add_option("FILE", file_, srs::tr("the firmware file"))->required()->type_name("");
    }

    int Run(const Args& a) override {
        srs::cli::CliIO io(a.trace, a.port, srs::exchange::Update(srs::text::FileNamePart(file_)));
        srs::UpdateState s;
        s.RomFileName = file_;
        srs::cli::CatchStopSignals();
        const srs::UpdateRun r = srs::StartUpdate(a.port, s, io, srs::text::FileNamePart(file_));
        if (r.outcome == srs::Outcome::Done) return ExitOk;
        // Stopped where it said; the port is closed by now.
        if (srs::cli::StopSignal() != 0) return srs::cli::StopExitStatus(srs::cli::StopSignal());
        if (r.outcome == srs::Outcome::Stopped && srs::cli::HungUp())
            return srs::cli::HangUpExitStatus;
        return ExitFailed;
    }

private:
    std::string file_;
};

} // namespace

std::unique_ptr<Command> FlashCommand() {
    return std::make_unique<Flash>();
}

} // namespace srs::cli
