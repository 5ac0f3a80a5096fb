// The set-up every handler that talks to the cable starts with, and the
// message it gives when COM1 cannot be had.
#pragma once

#include "rs232.h"
#include "userio.h"

namespace srs {

// Opens COM1 and sets it up: queues of 256, no parity and one stop bit,
// 9600 baud 8 bits without flow control, then a purge. InvalidHandle when the
// open failed.
rs232::Handle OpenStandardPort();

// "Can`t open COM1 port !", with the device and the system's reason as detail.
void ShowOpenFailure(UserIO& ui);

// The detail text alone: device path, reason, and a hint for permissions.
std::string OpenFailureDetail();

} // namespace srs
