// SPDX-License-Identifier: GPL-3.0-or-later
// An update keeps the computer awake in a browser through the window's
// Screen Wake Lock: a sleeping computer, or a screen that locks and makes
// the browser hide the page, would leave the cable without firmware.
#include "update/inhibit.h"

#include "web/bridge.h"

namespace srs {

SleepInhibitor::SleepInhibitor() {
    web::Post({{"ui", "wake-lock"}, {"held", true}});
    fd_ = 0; // asked for; the window keeps it as long as the page lets it
}

SleepInhibitor::~SleepInhibitor() {
    if (fd_ >= 0) web::Post({{"ui", "wake-lock"}, {"held", false}});
}

} // namespace srs
