// SPDX-License-Identifier: GPL-3.0-or-later
// The page's pauses. The exchange runs in a dedicated Worker: a hidden page
// holds its window's timers back to one wake-up a second, a Worker's not.
// Even there a timer wakes a millisecond or more late and, chained, no
// sooner than 4 ms, so a timer sleeps only the bulk of a long pause and the
// clock is watched for the rest. A short pause, the 3 ms between a frame's
// bytes above all, only watches the clock: the Worker has nothing else to
// do meanwhile, and the bytes the window passes on wait in its queue.
#include "rs232/timing.h"

#include <emscripten.h>

namespace {

// Pauses from this long give the Worker's event loop a turn.
constexpr unsigned TimerFromMs = 10;
// How much earlier than the deadline the timer is set.
constexpr unsigned TimerLeadMs = 2;

} // namespace

namespace rs232 {

void SleepMs(unsigned ms) {
    const double deadline = emscripten_get_now() + ms;
    if (ms >= TimerFromMs) emscripten_sleep(ms - TimerLeadMs);
    while (emscripten_get_now() < deadline) {
    }
}

} // namespace rs232
