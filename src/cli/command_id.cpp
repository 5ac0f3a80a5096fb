// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli id: the cable's unit identity code.
#include <cstdio>

#include "base/i18n.h"
#include "cable/identity.h"
#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/stop_signals.h"
#include "supportlog/supportlog.h"

namespace srs::cli {

namespace {

class Id final : public Command {
public:
    // TRANSLATORS: srsdiag-cli --help: the command id.
    Id() : Command("id", srs::tr("read the cable's unit identity code")) {}

    int Run(const Args& a) override {
        srs::cli::CliIO io(a.trace, a.port, std::string(srs::exchange::ReadUnitId));
        srs::cli::CatchStopSignals();
        const srs::IdentityRead r = srs::ReadUnitId(a.port, io);
        if (r.outcome == srs::Outcome::Stopped) return Interrupted();
        if (r.outcome != srs::Outcome::Done) return ExitFailed;
        std::printf("%s\n", r.unitId.c_str());
        return ExitOk;
    }
};

} // namespace

std::unique_ptr<Command> IdCommand() {
    return std::make_unique<Id>();
}

} // namespace srs::cli
