// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the serial line that are the same on every platform.
#include "rs232/rs232.h"

namespace rs232 {

int ComError = 0;

} // namespace rs232
