// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/flash.h"
#include "update/messages.h"

#include "update/loader.h"

namespace srs {

UpdateRun StartUpdate(const CablePort& port, UpdateState& s, UpdateIO& ui,
                      const std::string& romfileText) {
    UpdateRun r;
    ui.SetFlashPosition(0);
    // Only the box's text says whether a file was chosen; the path is what is read.
    if (romfileText.empty()) {
        ui.ShowMessage(tr(msg::OpenFileFirst), tr(msg::Error), Icon::Error);
        ui.UpdateHoldsCable(false);
        r.outcome = OutcomeOf(msg::UpdateOutcomes, msg::OpenFileFirst);
        return r;
    }
    ui.UpdateHoldsCable(true);
    if (const auto refusal = LoadRomFile(s.RomFileName, s.RomImage)) {
        ui.ShowMessage(refusal->text, tr(msg::Error), Icon::Error, refusal->detail);
        r.outcome = Outcome::FileRefused;
    } else {
        r = WithPort(port, ui, [&](CableLink& link) { return StartFlashing(link, ui, s); });
    }
    ui.UpdateHoldsCable(false);
    return r;
}

} // namespace srs
