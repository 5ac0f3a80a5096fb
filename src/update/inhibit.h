// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the computer from suspending for as long as an object of this class
// lives, through systemd-logind's sleep inhibitor. Where there is no logind,
// or it does not answer, and on Windows, it does nothing and says nothing.
// In the page it asks the window for the screen's wake lock instead
// (inhibit_web.cpp).
#pragma once

namespace srs {

class SleepInhibitor {
public:
    SleepInhibitor();
    ~SleepInhibitor();
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

private:
#ifdef __EMSCRIPTEN__
    bool held_ = false; // the window was asked to keep the screen awake
#else
    int fd_ = -1; // logind keeps the lock until this is closed
#endif
};

#ifdef __EMSCRIPTEN__
// In the page, the window holds the screen's wake lock: the page's start
// sets how to ask it (held true while an update runs, false after). Until
// then an update does not keep the screen awake.
using WakeLockRequest = void (*)(bool held);
void SetWakeLockRequest(WakeLockRequest request);
#endif

} // namespace srs
