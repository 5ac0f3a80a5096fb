// The demo cable's one link to the program: everything that resolves the
// value "demo" comes through DemoCable(). Without the cable model linked in,
// "demo" is a device name like any other, and its open fails with the usual
// message.
#include "app/port_setup.h"

namespace srs {

CablePort DemoCable() {
    return {"demo", {}};
}

} // namespace srs
