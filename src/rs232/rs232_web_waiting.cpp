// SPDX-License-Identifier: GPL-3.0-or-later
// ComInputWaiting in a browser, beside the other serial routines of
// src/web/rs232_web.cpp: no open there gives a port, so there is never one
// to look at.
#include "rs232/rs232.h"

namespace rs232 {

InputWaiting ComInputWaiting(Handle) {
    return {0, true};
}

} // namespace rs232
