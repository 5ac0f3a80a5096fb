// SPDX-License-Identifier: GPL-3.0-or-later
// What Linux's sysfs tells about the USB adapter behind a tty. Only the
// serial line's own files include this.
#pragma once

#include <optional>
#include <string>

#include "rs232/ports.h"

namespace rs232 {

// The adapter behind /sys/class/tty/<ttyName>, sysRoot standing for /sys:
// the USB device's ids, release and serial number, the driver bound to the
// port and the latency timer where the driver has one (ftdi_sio). Whatever
// cannot be read, a device unplugged meanwhile included, stays unknown.
AdapterInfo SysfsAdapter(const std::string& ttyName, const std::string& sysRoot = "/sys");

} // namespace rs232
