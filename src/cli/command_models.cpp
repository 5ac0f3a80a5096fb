// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli models: the vehicle catalogue, by model year.
#include <cstdio>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/i18n.h"
#include "cli/commands.h"
#include "faults/catalogue.h"

namespace srs::cli {

namespace {

class Models final : public Command {
public:
    // TRANSLATORS: srsdiag-cli --help: the command models.
    Models() : Command("models", srs::tr("list the vehicle catalogue")) {}

    void AddOptions(CLI::App& models) override {
        // TRANSLATORS: srsdiag-cli --help: models --year.
        models.add_option("--year", years_, srs::tr("only this model year (may be given again)"))
            ->type_name("Y")
            ->check(ModelYear());
    }

    int Run(const Args&) override {
        std::vector<int> years = years_;
        if (years.empty())
            for (int y = srs::FirstYear; y <= LastYear; ++y)
                years.push_back(y);
        for (const int y : years) {
            if (years.size() > 1) std::printf("%d\n", y);
            for (const auto& m : srs::ModelsOfYear(y))
                std::printf("%s%s\t%s\n", years.size() > 1 ? "  " : "", m.c_str(),
                            srs::Format(
                                // TRANSLATORS: srsdiag-cli models: after a model's name and a
                                // tab, its SRS module type.
                                srs::tr("module type %d"), srs::ModuleTypeOf(m))
                                .c_str());
        }
        return ExitOk;
    }

private:
    std::vector<int> years_;
};

} // namespace

std::unique_ptr<Command> ModelsCommand() {
    return std::make_unique<Models>();
}

} // namespace srs::cli
