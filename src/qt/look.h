// SPDX-License-Identifier: GPL-3.0-or-later
// How the windows look. The layout is fixed to the pixel and was drawn for
// classic 3D controls, with "MS Sans Serif" and "Tahoma" at 11 pixels; Wine
// ships both faces, in a folder fontconfig does not index.
#pragma once

#include <QFont>
#include <QString>

#include "controller/layout.h"

namespace srs::qt {

inline constexpr int FontPixels = layout::FontPixels;

// Registers the Wine faces found in dir with this process. Returns how many
// files were loaded; a missing folder simply leaves the fallbacks in use.
int LoadFonts(const QString& dir = QStringLiteral("/usr/share/wine/fonts"));

// Loads the faces and, unless the user chose a style (QT_STYLE_OVERRIDE,
// which the program's start looks at), the classic "Windows" style: other
// styles put group box titles above the frame, where the laid-out controls
// have no room for them.
void SetUpLook(const QString& fontDir = QStringLiteral("/usr/share/wine/fonts"),
               bool userChoseStyle = false);

// The font of a face of the layout, or the nearest that is installed and
// draws every letter of the language in use, a bold one each letter bold.
QFont FaceFont(layout::Face face);

// Qt's own texts (the message box's "Show Details...", the file and print
// dialogs) in the language in use, from the program's resources.
void UseQtTranslations();

} // namespace srs::qt
