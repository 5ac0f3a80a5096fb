// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/port.h"
#include "cable/messages.h"

namespace srs {

CablePort Com1Port() {
    return {rs232::ComDevicePath(1), {}};
}

void PrimePort(const CablePort& port) {
    if (!port.IsInProcess() && port.refusal.empty()) rs232::PrimeComPort(port.device);
}

rs232::Handle OpenStandardPort(const std::string& device) {
    const rs232::Handle h = rs232::OpenComDevice(device);
    if (h == rs232::InvalidHandle) return h;
    rs232::SetupComPort(h, 256, 256);
    rs232::SetComParity(h, 0);
    rs232::SetComSpeed(h, 9600);
    rs232::PurgeComPort(h);
    return h;
}

std::string OpenFailureDetail() {
    std::string d = "Device: " + rs232::LastOpenPath() + "\nReason: " + rs232::LastOpenReason();
    switch (rs232::LastOpenFailure()) {
    case rs232::OpenFailure::Denied:
        d += "\nYour user may not use serial ports. Add it to the dialout group "
             "(sudo adduser $USER dialout), then log out and in again.";
        break;
    case rs232::OpenFailure::Busy:
        d += "\nAnother program holds the port. Close it and try again.";
        break;
    case rs232::OpenFailure::Missing:
    case rs232::OpenFailure::None:
    case rs232::OpenFailure::Other:
        break;
    }
    // Whatever went wrong, the cable may simply be on another port.
    return d + "\n" + ChoosePortHint();
}

std::string ChoosePortHint() {
#ifdef _WIN32
    const std::string example = "COM7";
#else
    const std::string example = "/dev/ttyUSB0";
#endif
    return "Choose the cable's port with a right click on the window: Cable port."
           "\nFrom a terminal: srsdiag-cli ports lists the ports; srsdiag-cli port set " +
           example + " keeps a choice; srsdiag-cli --device " + example + " uses a port once.";
}

void ShowOpenFailure(UserIO& ui) {
    ShowOpenFailure(ui, OpenFailureDetail());
}

void ShowOpenFailure(UserIO& ui, const std::string& detail) {
    ui.ShowMessage(msg::CantOpenCom1, msg::Error, Icon::Error, detail);
}

} // namespace srs
