// SPDX-License-Identifier: GPL-3.0-or-later
// Wall-clock times as the reports and logs print them, in local time.
#pragma once

#include <chrono>
#include <string>

namespace srs {

using WallClock = std::chrono::system_clock;

// "2024-05-01 14:03:22"
std::string LocalDateTime(WallClock::time_point t);

// "14:03:22.123"
std::string LocalClock(WallClock::time_point t);

} // namespace srs
