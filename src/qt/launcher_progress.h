// SPDX-License-Identifier: GPL-3.0-or-later
// The update's progress on the desktop's dock or task manager entry: the
// com.canonical.Unity.LauncherEntry signal that KDE Plasma's task manager
// and the GNOME docks read, sent on the session bus where there is one.
#pragma once

#include <QString>

#include "controller/view.h"

namespace srs::qt {

class LauncherProgress {
public:
    // desktopFile names the entry the dock shows: "srsdiag.desktop".
    explicit LauncherProgress(QString desktopFile = QStringLiteral("srsdiag.desktop"));

    // Normal with a percentage, Error (the entry asks for attention), None.
    void Show(OutsideProgress state, int percent);

private:
    QString appUri_;
};

} // namespace srs::qt
