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

std::string DeviceAndReason(const std::string& device, const std::string& reason) {
    // TRANSLATORS: Detail of "Can`t open COM1 port !". The first %s is the device (/dev/ttyUSB0,
    // COM7), the second the system's reason.
    return Format(tr("Device: %s\nReason: %s"), device.c_str(), reason.c_str());
}

std::string OpenFailureDetail(const rs232::OpenError& error, FrontEnd where) {
    std::string d = DeviceAndReason(rs232::DeviceLabel(error.device), error.reason);
    switch (error.kind) {
    case rs232::OpenFailure::Denied:
        // TRANSLATORS: Detail of "Can`t open COM1 port !" on Linux. Keep the command as it is.
        d += std::string("\n") + tr("Your user may not use serial ports. Add it to the dialout "
                                    "group (sudo adduser $USER dialout), then log out and in "
                                    "again.");
        break;
    case rs232::OpenFailure::Busy:
        // TRANSLATORS: Detail of "Can`t open COM1 port !".
        d += std::string("\n") + tr("Another program holds the port. Close it and try again.");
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
        // TRANSLATORS: Detail of "Can`t open COM1 port !". The last words name the menu entry
        // "Cable port": use its translation.
        return tr("Choose the cable's port with a right click on the window: Cable port.");
    // TRANSLATORS: Detail of "Can`t open COM1 port !" in srsdiag-cli. Both %s are the same
    // example port (COM7 or /dev/ttyUSB0). Keep the commands and --device as they are.
    return Format(tr("srsdiag-cli ports lists the ports; --device %s uses a port once; "
                     "srsdiag-cli port set %s keeps a choice."),
                  example.c_str(), example.c_str());
}

void ShowOpenFailure(UserIO& ui, const rs232::OpenError& error) {
    ShowOpenFailure(ui, OpenFailureDetail(error, ui.Where()));
}

void ShowOpenFailure(UserIO& ui, const std::string& detail) {
    ui.ShowMessage(tr(msg::CantOpenCom1), tr(msg::Error), Icon::Error, detail);
}

} // namespace srs
