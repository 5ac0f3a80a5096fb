#include "flash.h"

#include "loader.h"
#include "port.h"
#include "transfer.h"

namespace srs {

std::string FileNamePart(const std::string& path) {
    const auto p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

void StartUpdate(MainState& s, UserIO& ui, const std::string& romfileText) {
    ui.SetFlashPosition(0);
    // Only the box's text says whether a file was chosen; the path is what is read.
    if (romfileText.empty()) {
        ui.ShowMessage("Open file first !", "Error", Icon::Error);
        ui.SetCableButtonsEnabled(true);
        return;
    }
    ui.SetCableButtonsEnabled(false);
    if (const auto refusal = LoadRomFile(s.RomFileName, s.RomImage)) {
        ui.ShowMessage(refusal->text, "Error", Icon::Error, refusal->detail);
    } else {
        WithCom1(s, ui, [&](CableLink& link) { StartFlashing(link, s); });
    }
    ui.SetCableButtonsEnabled(true);
}

} // namespace srs
