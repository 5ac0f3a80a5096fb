// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-cli faults: the SRS module's fault codes, read through the cable,
// and the report to keep.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

#include "base/i18n.h"
#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/fault_output.h"
#include "cli/stop_signals.h"
#include "faults/catalogue.h"
#include "faults/read.h"
#include "report/report_file.h"
#include "rs232/ports.h"
#include "supportlog/supportlog.h"
#ifdef SRSDIAG_CLI_PDF
#include "report/report_pdf.h"
#endif

namespace srs::cli {

namespace {

// The PDF writer of this build, if it has one.
#ifdef SRSDIAG_CLI_PDF
const srs::report::PdfWriter Pdf = srs::report::PdfBytes;
#else
const srs::report::PdfWriter Pdf;
#endif

class Faults final : public Command {
public:
    // TRANSLATORS: srsdiag-cli --help: the command faults.
    Faults() : Command("faults", srs::tr("read the SRS module's fault codes")) {}

    void AddOptions(CLI::App& faults) override {
        // TRANSLATORS: srsdiag-cli --help: --year.
        faults.add_option("--year", year_, srs::tr("the model year, 1993 to 2003"))
            ->required()
            ->type_name("Y")
            ->check(ModelYear());
        faults
            .add_option("--model", model_,
                        // TRANSLATORS: srsdiag-cli --help: --model.
                        srs::tr("the model, as 'srsdiag-cli models' names it"))
            ->required()
            ->type_name("NAME");
        // TRANSLATORS: srsdiag-cli --help: --json.
        faults.add_flag("--json", json_, srs::tr("print the result as one JSON object"));
        faults
            .add_option("--report", reportFile_,
                        // TRANSLATORS: srsdiag-cli --help: --report, in a build that writes PDF.
                        // FILE as translated on its own.
                        Pdf ? srs::tr("also write the report to keep to FILE: .txt, .json or .pdf")
                            // TRANSLATORS: srsdiag-cli --help: --report, in a build without PDF.
                            // FILE as translated on its own.
                            : srs::tr("also write the report to keep to FILE: .txt or .json"))
            ->type_name("FILE")
            ->check([](const std::string& f) -> std::string {
                if (Pdf) return {};
                const auto e = std::filesystem::path(f).extension().string();
                return e == ".pdf" || e == ".PDF"
                           // TRANSLATORS: Usage error of --report in a build without PDF.
                           ? srs::tr("this build cannot write PDF: name it .txt or .json")
                           : std::string();
            });
        faults.add_flag("--raw", raw_,
                        // TRANSLATORS: srsdiag-cli --help: --raw.
                        srs::tr("print the fault bytes in hex before the report (JSON always has "
                                "them)"));
    }

    int Run(const Args& a) override {
        const auto models = srs::ModelsOfYear(year_);
        if (std::find(models.begin(), models.end(), model_) == models.end())
            return UsageError(
                "faults",
                srs::Format(
                    // TRANSLATORS: Usage error: the model given, the year given, the same year
                    // again.
                    srs::tr("no model '%s' in %d; 'srsdiag-cli models --year %d' lists them"),
                    model_.c_str(), year_, year_));

        srs::cli::CliIO io(a.trace, a.port, srs::exchange::ReadFaults(true, year_, model_));
        srs::FaultBuffer data{};
        srs::cli::CatchStopSignals();
        const srs::FaultRead r = srs::ReadFaultCodes(a.port, data, io, true, model_);
        if (r.outcome == srs::Outcome::Stopped) return Interrupted();
        if (r.outcome != srs::Outcome::Done && r.outcome != srs::Outcome::NotDecoded)
            return ExitFailed;
        const std::uint8_t type = srs::ModuleTypeOf(model_);
        // The result first: a report that cannot be written must not cost the read.
        const int printed = json_ ? PrintJson(type, data)
                                  : PrintText(type, r.report.lines, r.report.caption, data, raw_);
        if (!reportFile_.empty()) {
            srs::report::ReadContext read;
            read.year = year_;
            read.model = model_;
            read.when = srs::WallClock::now();
            if (!a.port.IsInProcess())
                read.adapter = rs232::AdapterLabelFor(a.port.device, rs232::ListSerialPorts());
            const std::string why =
                srs::report::WriteReport(srs::report::Build(data, a.port, read), reportFile_, Pdf);
            if (!why.empty()) {
                std::fflush(stdout);
                PrintError(srs::Format(
                    // TRANSLATORS: Error of srsdiag-cli faults --report, after
                    // "srsdiag-cli: ". %s is the reason.
                    srs::tr("the report was not written: %s"), why.c_str()));
                return ExitFailed;
            }
        }
        return printed;
    }

private:
    int year_ = 0;
    std::string model_;
    bool json_ = false, raw_ = false;
    std::string reportFile_;
};

} // namespace

std::unique_ptr<Command> FaultsCommand() {
    return std::make_unique<Faults>();
}

} // namespace srs::cli
