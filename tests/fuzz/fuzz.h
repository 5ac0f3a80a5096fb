// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: a check that stops the run when an invariant
// breaks, and a user interface that never sleeps.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "support/recording_io.h"

// Aborts with the broken condition: libFuzzer keeps the input as a crash, and
// the corpus replay fails its test.
#define FUZZ_REQUIRE(cond)                                                                         \
    ((cond) ? static_cast<void>(0) : ::srs::fuzz::Broken(#cond, __FILE__, __LINE__))

namespace srs::fuzz {

[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

// The user interface for every target: pauses are only recorded, so that
// every input runs at full speed, time-outs and recovery pauses included.
inline test::RecordingIO QuietIO(bool keepTrace = false) {
    return test::RecordingIO({.realTime = false, .keepTrace = keepTrace});
}

} // namespace srs::fuzz
