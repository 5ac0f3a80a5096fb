// SPDX-License-Identifier: GPL-3.0-or-later
// Pauses for the protocol's timing. Every pause of the program goes through
// SleepMs, so that the 3 ms gaps between a frame's bytes stay close to 3 ms
// on every platform: an update sends some 90,000 of them.
#pragma once

namespace rs232 {

// Waits at least ms milliseconds against a monotonic clock. It aims a little
// early by what it has learnt of the system's wake-up latency and waits out
// the rest by watching the clock, so it is never shorter than asked and
// rarely more than a few tens of microseconds longer.
void SleepMs(unsigned ms);

} // namespace rs232
