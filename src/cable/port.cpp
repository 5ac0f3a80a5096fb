// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/port.h"
#include "cable/messages.h"
#include "rs232/ports.h"

namespace srs {

CablePort Com1Port() {
    return {rs232::Com1Value(), {}};
}

void PrimePort(const CablePort& port) {
    if (!port.IsInProcess() && port.refusal.empty()) rs232::PrimeComPort(port.device);
}

rs232::OpenResult OpenStandardPort(const std::string& device) {
    rs232::OpenResult opened = rs232::OpenComDevice(device);
    if (!opened) return opened;
    const rs232::Handle h = opened.port.handle();
    rs232::SetupComPort(h, 256, 256);
    rs232::SetComParity(h, 0);
    rs232::SetComSpeed(h, 9600);
    rs232::PurgeComPort(h);
    return opened;
}

std::string OpenFailureDetail(const rs232::OpenError& error, FrontEnd where) {
    std::string d = "Device: " + rs232::DeviceLabel(error.device) + "\nReason: " + error.reason;
    switch (error.kind) {
    case rs232::OpenFailure::Denied:
        d += "\nYour user may not use serial ports. Add it to the dialout group "
             "(sudo adduser $USER dialout), then log out and in again.";
        break;
    case rs232::OpenFailure::Busy:
        d += "\nAnother program holds the port. Close it and try again.";
        break;
    case rs232::OpenFailure::Missing:
    case rs232::OpenFailure::Other:
        break;
    }
    // Whatever went wrong, the cable may simply be on another port.
    return d + "\n" + ChoosePortHint(where);
}

std::string ChoosePortHint(FrontEnd where) {
#ifdef _WIN32
    const std::string example = "COM7";
#else
    const std::string example = "/dev/ttyUSB0";
#endif
    if (where == FrontEnd::Window)
        return "Choose the cable's port with a right click on the window: Cable port.";
    return "srsdiag-cli ports lists the ports; --device " + example +
           " uses a port once; srsdiag-cli port set " + example + " keeps a choice.";
}

void ShowOpenFailure(UserIO& ui, const rs232::OpenError& error) {
    ShowOpenFailure(ui, OpenFailureDetail(error, ui.Face()));
}

void ShowOpenFailure(UserIO& ui, const std::string& detail) {
    ui.ShowMessage(msg::CantOpenCom1, msg::Error, Icon::Error, detail);
}

} // namespace srs
