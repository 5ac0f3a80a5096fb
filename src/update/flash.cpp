// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/flash.h"
#include "update/messages.h"

#include "update/loader.h"

namespace srs {

void StartUpdate(const CablePort& port, rs232::Handle& ComHandle, UpdateState& s, UpdateIO& ui,
                 const std::string& romfileText) {
    ui.SetFlashPosition(0);
    // Only the box's text says whether a file was chosen; the path is what is read.
    if (romfileText.empty()) {
        ui.ShowMessage(tr(msg::OpenFileFirst), tr(msg::Error), Icon::Error);
        ui.SetCableButtonsEnabled(true);
        return;
    }
    ui.SetCableButtonsEnabled(false);
    if (const auto refusal = LoadRomFile(s.RomFileName, s.RomImage)) {
        ui.ShowMessage(refusal->text, tr(msg::Error), Icon::Error, refusal->detail);
    } else {
        WithPort(port, ComHandle, ui, [&](CableLink& link) { StartFlashing(link, ui, s); });
    }
    ui.SetCableButtonsEnabled(true);
}

} // namespace srs
