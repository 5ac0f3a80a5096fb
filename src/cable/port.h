// SPDX-License-Identifier: GPL-3.0-or-later
// Which cable the procedures talk to, the set-up every handler that talks to
// it starts with, and the message it gives when the port cannot be had.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "cable/line.h"
#include "cable/link.h"
#include "cable/outcome.h"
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
// exchange, then the close of exactly the port this call opened. The
// exchange returns a LinkOutcome or a kind of it; the record of what the
// line did is added to it here. When the port cannot be opened it says why,
// runs nothing and returns PortRefused.
template <typename Exchange>
auto WithPort(const CablePort& port, UserIO& ui, Exchange&& exchange)
    -> decltype(exchange(std::declval<CableLink&>())) {
    using Result = decltype(exchange(std::declval<CableLink&>()));
    const auto run = [&](Line& line) {
        CableLink link(line, ui);
        Result r = exchange(link);
        r.line = link.record();
        return r;
    };
    if (!port.refusal.empty()) {
        ShowOpenFailure(ui, port.refusal + "\n" + ChoosePortHint(ui.Where()));
        Result r{};
        r.outcome = Outcome::PortRefused;
        return r;
    }
    if (port.IsInProcess()) {
        const std::unique_ptr<Line> line = port.inProcess();
        return run(*line);
    }
    rs232::OpenResult opened = OpenStandardPort(port.device);
    if (!opened) {
        ShowOpenFailure(ui, opened.error);
        Result r{};
        r.outcome = Outcome::PortRefused;
        return r;
    }
    // What the driver made of the low-latency request, for support: an
    // adapter's latency timer shapes every reply's timing.
    if (const std::string note =
            rs232::LowLatencyNote(opened.port.lowLatency(), opened.port.latencyMs());
        !note.empty())
        ui.Trace(note);
    ComLine line(opened.port.handle());
    Result r = run(line);
    rs232::CloseComPort(opened.port); // ours, whatever the exchange did
    return r;
}

} // namespace srs
