// SPDX-License-Identifier: GPL-3.0-or-later
// What an open port keeps of the settings it found, for its close to put
// back. Only the serial line's own files include this.
#pragma once

#ifndef _WIN32
#include <termios.h>
#endif

namespace rs232 {

#ifdef _WIN32
// A port keeps what this program set: nothing is put back.
struct SavedSettings {};
#else
struct SavedSettings {
    termios before;
    bool clearLowLatency = false; // the open set the driver's low-latency flag
};
#endif

} // namespace rs232
