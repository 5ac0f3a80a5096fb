// SPDX-License-Identifier: GPL-3.0-or-later
// The page's pauses. The exchange runs in a dedicated Worker: a hidden page
// holds its window's timers back to one wake-up a second, a Worker's not.
// Even there a timer wakes a millisecond or more late and, chained, no
// sooner than 4 ms, so a timer sleeps only the bulk of a long pause and the
// clock is watched to the deadline. Every pause gives the event loop a
// turn: the serial port's writes and reads go on only then.
#include "rs232/timing.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_ASYNC_JS(void, srsdiag_pause, (double ms), {
    const deadline = performance.now() + ms;
    // A timer for what lies beyond a chained timer's 4 ms and its lateness.
    if (ms >= 10) await new Promise(wake => setTimeout(wake, ms - 6));
    if (!self.srsdiagTurn) {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => self.srsdiagTurnWake();
        self.srsdiagTurn = () => new Promise(wake => {
            self.srsdiagTurnWake = wake;
            channel.port2.postMessage(0);
        });
    }
    // One turn lets the serial port take what was written; then the clock
    // is watched, which wakes nearer the deadline than more turns would.
    await self.srsdiagTurn();
    while (performance.now() < deadline) {}
});
// clang-format on

} // namespace

namespace rs232 {

void SleepMs(unsigned ms) {
    srsdiag_pause(ms);
}

} // namespace rs232
