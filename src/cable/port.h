// SPDX-License-Identifier: GPL-3.0-or-later
// Which cable the procedures talk to, the set-up every handler that talks to
// it starts with, and the message it gives when the port cannot be had.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cable/line.h"
#include "cable/link.h"
#include "cable/userio.h"
#include "rs232/rs232.h"

namespace srs {

// The port a front end hands to the procedures: a serial device, or a cable
// that lives inside the program (the demo). Each procedure opens it at its
// start and closes it at its end.
struct CablePort {
    std::string device;                               // as a user names it: a path, or COMn
    std::function<std::unique_ptr<Line>()> inProcess; // set for a cable inside the program
    // Not empty: a port that is never opened (a saved value that is no port
    // name). Each procedure refuses with the open failure and this detail,
    // the device and the reason, followed by how to choose another port.
    std::string refusal = {};

    bool IsInProcess() const { return static_cast<bool>(inProcess); }
};

// COM1, the platform's first serial port: /dev/ttyS0, or COM1 on Windows.
CablePort Com1Port();

// The start-up priming of the cable's port, which the main window runs once
// when it is created. Only a serial device is primed; nothing is reported.
void PrimePort(const CablePort& port);

// Opens a serial device and sets it up: queues of 256, no parity and one stop
// bit, 9600 baud 8 bits without flow control, then a purge. The outcomes of
// the set-up's steps are not looked at; only the open's is.
rs232::OpenResult OpenStandardPort(const std::string& device);

// "Can`t open COM1 port !", with the device and the system's reason as
// detail, or with the detail given.
void ShowOpenFailure(UserIO& ui, const rs232::OpenError& error);
void ShowOpenFailure(UserIO& ui, const std::string& detail);

// The detail text alone: the device tried, the system's reason, a hint for
// the kind of failure, and how to choose another port where the user is.
std::string OpenFailureDetail(const rs232::OpenError& error, FrontEnd where = FrontEnd::Window);

// Its last part: how to choose another port, with what the user has there.
std::string ChoosePortHint(FrontEnd where);

// Its first lines: "Device: /dev/ttyUSB0", a line break, "Reason: " and why.
std::string DeviceAndReason(const std::string& device, const std::string& reason);

// Runs an exchange the way every handler does: the standard set-up, the
// exchange, then the close of exactly the port this call opened. ComHandle
// holds the open port's handle while the exchange runs (InvalidHandle for a
// cable inside the program). When the port cannot be opened it says why and
// runs nothing.
template <typename Exchange>
void WithPort(const CablePort& port, rs232::Handle& ComHandle, UserIO& ui, Exchange&& exchange) {
    if (!port.refusal.empty()) {
        ComHandle = rs232::InvalidHandle;
        ShowOpenFailure(ui, port.refusal + "\n" + ChoosePortHint(ui.Face()));
        return;
    }
    if (port.IsInProcess()) {
        ComHandle = rs232::InvalidHandle;
        const std::unique_ptr<Line> line = port.inProcess();
        CableLink link(*line, ui);
        exchange(link);
        return;
    }
    rs232::OpenResult opened = OpenStandardPort(port.device);
    ComHandle = opened.port.handle();
    if (!opened) {
        ShowOpenFailure(ui, opened.error);
        return;
    }
    ComLine line(opened.port.handle());
    CableLink link(line, ui);
    exchange(link);
    rs232::CloseComPort(opened.port); // ours, whatever ComHandle holds by now
}

} // namespace srs
