#include "port.h"

#include <cerrno>
#include <cstring>

namespace srs {

rs232::Handle OpenStandardPort() {
    const rs232::Handle h = rs232::OpenComPort(1);
    if (h == rs232::InvalidHandle) return h;
    rs232::SetupComPort(h, 256, 256);
    rs232::SetComParity(h, 0);
    rs232::SetComSpeed(h, 9600);
    rs232::PurgeComPort(h);
    return h;
}

std::string OpenFailureDetail() {
    const int err = rs232::LastOpenError();
    std::string d = "Device: " + rs232::LastOpenPath() + "\nReason: " + std::strerror(err);
    if (err == EACCES || err == EPERM)
        d += "\nYour user may not use serial ports. Add it to the dialout group "
             "(sudo adduser $USER dialout), then log out and in again.";
    else if (err == EBUSY)
        d += "\nAnother program holds the port. Close it and try again.";
    else if (err == ENOENT)
        d += "\nSet SRSDIAG_COM1 to the cable's device, for example /dev/ttyUSB0.";
    return d;
}

void ShowOpenFailure(UserIO& ui) {
    ui.ShowMessage("Can`t open COM1 port !", "Error", Icon::Error, OpenFailureDetail());
}

} // namespace srs
