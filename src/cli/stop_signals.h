// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+C and SIGTERM for srsdiag-cli: the first asks the work to stop at its
// next frame boundary, so that the port is closed and restored and an update
// can say where it stopped; a second ends the program at once.
#pragma once

namespace srs::cli {

// Catches SIGINT and SIGTERM from now on, and notes a hang-up (unattended.h).
void CatchStopSignals();

// The signal that asked for a stop, 0 while none has.
int StopSignal();

// The exit status after that signal, as a shell reports a program it ended:
// 128 + its number (130 for SIGINT, 143 for SIGTERM).
int StopExitStatus(int signal);

} // namespace srs::cli
