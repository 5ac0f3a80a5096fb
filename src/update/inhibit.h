// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the computer from suspending for as long as an object of this class
// lives, through systemd-logind's sleep inhibitor. Where there is no logind,
// or it does not answer, and on Windows, it does nothing and says nothing.
#pragma once

namespace srs {

class SleepInhibitor {
public:
    SleepInhibitor();
    ~SleepInhibitor();
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

private:
    int fd_ = -1; // logind keeps the lock until this is closed
};

} // namespace srs
