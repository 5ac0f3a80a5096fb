// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/look.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <QStringList>
#include <QStyleFactory>
#include <QTranslator>

#include "base/i18n.h"

namespace srs::qt {

namespace {

// Sans faces whose widths at 11 px stay close to the Windows ones, so that
// every caption still fits its control.
const QStringList& Fallbacks() {
    static const QStringList f{QStringLiteral("DejaVu Sans Condensed"),
                               QStringLiteral("DejaVu Sans")};
    return f;
}

bool Dense() {
    return qGuiApp != nullptr && qGuiApp->devicePixelRatio() > 1.0;
}

// The faces the layout was drawn in, as Wine ships them.
bool IsLayoutFace(const QString& family) {
    return family == QLatin1String(layout::WindowFamily) ||
           family == QLatin1String(layout::TahomaFamily);
}

bool Usable(const QString& family, bool bold) {
    if (!QFontDatabase::families().contains(family)) return false;
    // A bitmap face has no bold of its own and is not scaled on a dense
    // screen; use it only where it draws exactly as laid out.
    if (!QFontDatabase::isSmoothlyScalable(family)) {
        if (bold && !QFontDatabase::styles(family).contains(QStringLiteral("Bold"))) return false;
        if (Dense()) return false;
    }
    // Wine's bold Tahoma is bold only in its bitmaps at the laid-out size;
    // its outline, which a dense screen scales, is as light as the regular.
    if (bold && Dense() && IsLayoutFace(family)) return false;
    return true;
}

// Whether the face draws every letter of the language in use itself,
// rather than borrowing them from another face.
bool Writes(const QString& family, bool bold) {
    const std::u32string& letters = i18n::Letters();
    if (letters.empty()) return true;
    QFont f(family);
    f.setPixelSize(FontPixels);
    f.setBold(bold);
    const QRawFont raw = QRawFont::fromFont(f);
    for (const char32_t c : letters)
        if (!raw.supportsCharacter(static_cast<uint>(c))) return false;
    return true;
}

QFont Pick(QStringList wanted, bool bold) {
    wanted += Fallbacks();
    QFont f;
    f.setStyleHint(QFont::SansSerif);
    for (const auto& family : wanted) {
        if (Usable(family, bold) && Writes(family, bold)) {
            f.setFamily(family);
            break;
        }
    }
    f.setPixelSize(FontPixels);
    f.setBold(bold);
    // Windows draws these faces at this size from their bitmaps, unsmoothed;
    // FreeType takes a face's bitmaps only without antialiasing, and spaces
    // them by their own widths only when fully hinted.
    if (!Dense() && IsLayoutFace(f.family())) {
        f.setStyleStrategy(QFont::NoAntialias);
        f.setHintingPreference(QFont::PreferFullHinting);
    }
    return f;
}

} // namespace

int LoadFonts(const QString& dir) {
    static const QStringList files{
        QStringLiteral("ms_sans_serif.ttf"), // bitmap strikes; 11 px asks for its 13 px cell
        QStringLiteral("tahoma.ttf"),
        QStringLiteral("tahomabd.ttf"),
    };
    int loaded = 0;
    for (const auto& name : files) {
        const QString path = dir + QLatin1Char('/') + name;
        if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) ++loaded;
    }
    return loaded;
}

void SetUpLook(const QString& fontDir, bool userChoseStyle) {
    LoadFonts(fontDir);
    if (!userChoseStyle) {
        if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
            QApplication::setStyle(style);
    }
}

QFont FaceFont(layout::Face face) {
    const QString window = QString::fromLatin1(layout::WindowFamily);
    const QString tahoma = QString::fromLatin1(layout::TahomaFamily);
    switch (face) {
    case layout::Face::Window:
        return Pick({window, tahoma}, false);
    case layout::Face::WindowBold:
        return Pick({window, tahoma}, true);
    case layout::Face::Tahoma:
        return Pick({tahoma}, false);
    case layout::Face::TahomaBold:
        return Pick({tahoma}, true);
    }
    return Pick({window}, false);
}

void UseQtTranslations() {
    static QTranslator qtbase;
    QCoreApplication::removeTranslator(&qtbase);
    const QString language = QString::fromLatin1(
        i18n::CurrentLanguage().data(), static_cast<qsizetype>(i18n::CurrentLanguage().size()));
    // English is Qt's own; a language without Qt's file keeps it too.
    if (qtbase.load(QStringLiteral(":/srsdiag/translations/qtbase_") + language))
        QCoreApplication::installTranslator(&qtbase);
}

} // namespace srs::qt
