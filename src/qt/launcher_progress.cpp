// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/launcher_progress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace srs::qt {

// Broadcasts progress as a session bus signal that carries the application URI, built once here,
// to say which entry it concerns.
LauncherProgress::LauncherProgress(QString desktopFile)
    : appUri_(QStringLiteral("application://") + desktopFile) {}

void LauncherProgress::Show(OutsideProgress state, int percent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return; // no desktop session: nothing to tell
    QVariantMap properties;
    // Clamped before dividing, so 42 goes out as 0.42 and 130 as 1.0.
    properties.insert(QStringLiteral("progress"), qBound(0, percent, 100) / 100.0);
    // Both flags go with each signal, so None sends false twice and withdraws an earlier bar or
    // urgency.
    properties.insert(QStringLiteral("progress-visible"), state == OutsideProgress::Normal);
    properties.insert(QStringLiteral("urgent"), state == OutsideProgress::Error);
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/com/canonical/unity/launcherentry/srsdiag"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    // Argument order forms the signal's signature: URI first, then the map.
    signal << appUri_ << properties;
    bus.send(signal);
}

} // namespace srs::qt
