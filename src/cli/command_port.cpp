// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli port: the port in use and where that choice came from; port
// set keeps a choice in the settings.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "base/file_kind.h"
#include "base/i18n.h"
#include "cli/commands.h"
#include "settings/settings.h"

namespace srs::cli {

namespace {

class Port final : public Command {
public:
    Port()
        : Command("port",
                  // TRANSLATORS: srsdiag-cli --help: the command port.
                  srs::tr("print the port in use and where it was chosen")) {}

    void AddOptions(CLI::App& port) override {
        port.require_subcommand(0, 1);
        set_ = port.add_subcommand(
            "set",
            // TRANSLATORS: srsdiag-cli --help: the command port set. Keep COMn, demo and auto.
            srs::tr("save the cable's port: a device, COMn, demo or auto"));
        // TRANSLATORS: srsdiag-cli --help: port set's VALUE.
        set_->add_option("VALUE", portValue_, srs::tr("the port"))->required()->type_name("");
        // TRANSLATORS: srsdiag-cli --help, a word of the help's frame: the heading above port's
        // set.
        set_->group(srs::tr("Subcommands"));
    }

    // port set keeps a value as it is given: no port is in use for it.
    bool ChoosesPort() const override { return !set_->parsed(); }

    int Run(const Args& a) override {
        if (set_->parsed()) return RunSet(a);
        std::printf("%s\n", InUse(a.use).c_str());
        return ExitOk;
    }

private:
    int RunSet(const Args& a) {
        if (!srs::IsStorablePortValue(portValue_))
            return UsageError(
                "port set",
                // TRANSLATORS: Usage error of srsdiag-cli port set: the value given.
                srs::Format(srs::tr("'%s' cannot be kept as a port"), portValue_.c_str()));
        const auto& path = a.env.settingsFile;
        const std::string why = srs::SavePortChoice(path, portValue_);
        if (!why.empty()) {
            PrintError(srs::Format(
                // TRANSLATORS: Error of srsdiag-cli port set, after "srsdiag-cli: ". %s
                // is the reason.
                srs::tr("cannot save the port: %s"), why.c_str()));
            return ExitFailed;
        }
        // TRANSLATORS: srsdiag-cli port set: the port, the settings file.
        std::printf("%s\n", srs::Format(srs::tr("port %s saved in %s"), portValue_.c_str(),
                                        srs::PathText(path).c_str())
                                .c_str());
        return ExitOk;
    }

    CLI::App* set_ = nullptr;
    std::string portValue_;
};

} // namespace

std::unique_ptr<Command> PortCommand() {
    return std::make_unique<Port>();
}

} // namespace srs::cli
