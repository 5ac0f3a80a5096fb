// SPDX-License-Identifier: GPL-3.0-or-later
// An update keeps the computer awake in a browser through the window's
// Screen Wake Lock: a sleeping computer, or a screen that locks and makes
// the browser hide the page, would leave the cable without firmware.
#include "update/inhibit.h"

namespace srs {

namespace {
WakeLockRequest wakeLock = nullptr;
} // namespace

void SetWakeLockRequest(WakeLockRequest request) {
    wakeLock = request;
}

SleepInhibitor::SleepInhibitor() {
    if (!wakeLock) return;
    wakeLock(true);
    held_ = true; // asked for; the window keeps it as long as the page lets it
}

SleepInhibitor::~SleepInhibitor() {
    if (held_ && wakeLock) wakeLock(false);
}

} // namespace srs
