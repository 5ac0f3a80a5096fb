// The set-up every handler that talks to the cable starts with, and the
// message it gives when COM1 cannot be had.
#pragma once

#include "link.h"
#include "rs232.h"
#include "state.h"
#include "userio.h"

namespace srs {

// Opens COM1 and sets it up: queues of 256, no parity and one stop bit,
// 9600 baud 8 bits without flow control, then a purge. InvalidHandle when the
// open failed.
rs232::Handle OpenStandardPort();

// "Can`t open COM1 port !", with the device and the system's reason as detail.
void ShowOpenFailure(UserIO& ui);

// Runs an exchange on COM1 the way every handler does: the standard set-up,
// the exchange, then the close of exactly the port this call opened. When
// COM1 cannot be opened it says why and runs nothing.
template <typename Exchange> void WithCom1(MainState& s, UserIO& ui, Exchange&& exchange) {
    const rs232::Handle h = OpenStandardPort();
    s.ComHandle = h;
    if (h == rs232::InvalidHandle) {
        ShowOpenFailure(ui);
        return;
    }
    ComLine line(h);
    CableLink link(line, ui);
    exchange(link);
    rs232::CloseComPort(h); // ours, whatever ComHandle holds by now
}

// The detail text alone: device path, reason, and a hint for permissions.
std::string OpenFailureDetail();

} // namespace srs
