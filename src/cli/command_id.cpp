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
        rs232::Handle handle = rs232::InvalidHandle;
        srs::cli::CatchStopSignals();
        srs::ReadUnitId(a.port, handle, io);
        if (io.failed) return ExitFailed;
        if (!io.unitId) return io.stopped ? Interrupted() : ExitFailed;
        std::printf("%s\n", io.unitId->c_str());
        return ExitOk;
    }
};

} // namespace

std::unique_ptr<Command> IdCommand() {
    return std::make_unique<Id>();
}

} // namespace srs::cli
