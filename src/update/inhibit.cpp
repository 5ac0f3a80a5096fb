// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/inhibit.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#if SRSDIAG_HAVE_SDBUS
#include <cstdint>

#include <fcntl.h>
#include <systemd/sd-bus.h>

#include "base/i18n.h"
#endif

namespace srs {

#if SRSDIAG_HAVE_SDBUS

namespace {
// logind answers at once when it runs; do not let a stuck bus hold the update.
constexpr std::uint64_t CallTimeoutUs = 2'000'000;
} // namespace

SleepInhibitor::SleepInhibitor() {
    // No logind: a call would only wait for bus activation to fail.
    if (access("/run/systemd/seats/", F_OK) != 0) return;
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) return;
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    if (sd_bus_message_new_method_call(bus, &call, "org.freedesktop.login1",
                                       "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                       "Inhibit") >= 0 &&
        // TRANSLATORS: Why srsdiag holds off suspend during an update: the desktop shows it when
        // the user tries to suspend.
        sd_bus_message_append(call, "ssss", "sleep", "srsdiag", tr("Updating the cable's firmware"),
                              "block") >= 0 &&
        sd_bus_call(bus, call, CallTimeoutUs, &error, &reply) >= 0) {
        int fd = -1;
        // The descriptor belongs to the reply; keep a copy of our own.
        if (sd_bus_message_read(reply, "h", &fd) >= 0 && fd >= 0)
            fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    sd_bus_flush_close_unref(bus);
}

#else

SleepInhibitor::SleepInhibitor() = default;

#endif

SleepInhibitor::~SleepInhibitor() {
#ifndef _WIN32
    if (fd_ >= 0) (void)::close(fd_);
#endif
}

} // namespace srs
