// SPDX-License-Identifier: GPL-3.0-or-later
// Output that did not arrive is a failure: a result printed into a full disk
// or a closed pipe must not end with exit status 0.
#pragma once

namespace srs {

// Makes the program check at its exit that everything it wrote to stdout
// and stderr got there, and close both. When something did not, the exit
// status becomes 1, with "program: cannot write standard output (FILE):
// REASON" on stderr while stderr itself still works. Call it first thing in
// main(); it covers every return from main() and every exit().
void CheckStandardStreamsAtExit(const char* program);

// From now on a failed output is still said, but the exit status stays the
// one the program gives: after a signal that ended the work (130 after
// Ctrl+C), output into a pipe whose reader died with it is no news.
void KeepExitStatusOnFailedOutput();

} // namespace srs
