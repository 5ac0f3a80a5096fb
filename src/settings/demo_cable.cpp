// SPDX-License-Identifier: GPL-3.0-or-later
// The demo cable's one link to the program: everything that resolves the
// value "demo" comes through DemoCable().
#include "settings/port_in_use.h"
#include "vcable/demo.h"

namespace srs {

CablePort DemoCable() {
    return vcable::DemoPort();
}

} // namespace srs
