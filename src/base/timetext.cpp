// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/timetext.h"

#include <cstdio>
#include <ctime>

namespace srs {

namespace {

std::tm Local(WallClock::time_point t) {
    const std::time_t s = WallClock::to_time_t(t);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &s);
#else
    localtime_r(&s, &tm);
#endif
    return tm;
}

} // namespace

std::string LocalDateTime(WallClock::time_point t) {
    const std::tm tm = Local(t);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::string LocalClock(WallClock::time_point t) {
    const std::tm tm = Local(t);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()) %
                    std::chrono::seconds(1);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms.count()));
    return buf;
}

} // namespace srs
