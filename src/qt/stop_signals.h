// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM and SIGHUP (the session's end, a service manager, a closed
// terminal) end the window program.
#pragma once

class TForm1;

namespace srs::qt {

// From now on each of these signals tells the window to end (see
// TForm1::EndProgram). The handler only writes a byte, which the event loop
// reads. For one window at a time.
void EndOnSignals(TForm1& form);

} // namespace srs::qt
