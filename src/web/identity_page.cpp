// SPDX-License-Identifier: GPL-3.0-or-later
// The first page's one action: the Read button of the unit identity, over
// the demo cable or over the port the user chose.
#include <emscripten.h>

#include "cable/identity.h"
#include "vcable/demo.h"
#include "web/page_io.h"
#include "web/serial_line.h"

extern "C" EMSCRIPTEN_KEEPALIVE void srsdiag_read_identity(int demo) {
    srs::web::PageIO io;
    if (demo != 0) {
        rs232::Handle handle = rs232::InvalidHandle;
        srs::ReadUnitId(srs::vcable::DemoPort(), handle, io);
        return;
    }
    srs::web::WithSerial(io, [](srs::CableLink& link) { srs::UnitIdExchange(link); });
}
