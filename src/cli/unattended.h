// SPDX-License-Identifier: GPL-3.0-or-later
// When nobody may be watching any more: the terminal hung up (SIGHUP; on
// Windows the console window was closed), or stdout or stderr lost its
// reader (a pipe into `head` that ended). Neither ends the program inside a
// frame; what the work does then is CliIO's choice.
#pragma once

namespace srs::cli {

// Ignores SIGPIPE, so that a write into a pipe without a reader fails like
// any other write. First thing in main().
void IgnoreBrokenPipes();

// Notes the hang-up from now on, unless SIGHUP was ignored when the program
// started (nohup). On Windows: the console window's closing.
void CatchHangUp();

// True once the terminal hung up.
bool HungUp();

// True once stdout or stderr has nobody to read it: a pipe whose reader
// ended, a terminal that hung up. A full disk is none: what it refuses is a
// failure at the exit, and the work goes on.
bool OutputClosed();

// Windows ends a console program about 5 s after its console window was
// closed, whatever it does: there even an update stops at its next frame
// boundary. Elsewhere an update that has begun runs to its end.
#ifdef _WIN32
inline constexpr bool HangUpEndsTheProgram = true;
#else
inline constexpr bool HangUpEndsTheProgram = false;
#endif

// The exit status after a hang-up that stopped the work, as a shell reports
// a program that SIGHUP ended.
inline constexpr int HangUpExitStatus = 129;

// The program's exit status from the work's: after a signal (Ctrl+C,
// SIGTERM, a hang-up) an output that failed with it leaves the status as it
// is.
int ExitStatus(int work);

} // namespace srs::cli
