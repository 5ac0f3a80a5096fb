// SPDX-License-Identifier: GPL-3.0-or-later
// What the page tells the user about its serial ports where the window's
// words and the serial routines' reasons must agree.
#pragma once

#include "base/i18n.h"

namespace rs232 {

inline constexpr const char* NoWebSerialText =
    // TRANSLATORS: The page, in a browser without Web Serial: a line above its window when it
    // opens, and the reason in the detail of "Can`t open COM1 port !".
    N_("This browser has no Web Serial: a real cable needs Chrome, Edge or Opera on a desktop "
       "computer. The demo cable works here.");

} // namespace rs232
