// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/look.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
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

// The font of a face as the window draws it. Windows draws the layout's
// faces at this size from their bitmaps, unsmoothed; FreeType takes a face's
// bitmaps only without antialiasing, and spaces them by their own widths only
// when fully hinted.
QFont Styled(const QString& family, bool bold) {
    QFont f;
    f.setStyleHint(QFont::SansSerif);
    if (!family.isEmpty()) f.setFamily(family);
    f.setPixelSize(FontPixels);
    f.setBold(bold);
    if (!Dense() && IsLayoutFace(family)) {
        f.setStyleStrategy(QFont::NoAntialias);
        f.setHintingPreference(QFont::PreferFullHinting);
    }
    return f;
}

// How much a font blackens drawing one character.
qint64 Ink(const QFont& font, char32_t c) {
    QImage image(FontPixels * 3, FontPixels * 2, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(FontPixels / 2, FontPixels * 3 / 2, QString::fromUcs4(&c, 1));
    p.end();
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            sum += 255 - line[x];
    }
    return sum;
}

// Whether the font draws every letter of the language in use itself, rather
// than borrowing them from another face, and a bold one each letter bolder
// than its regular: Wine's bold Tahoma has bitmaps at the laid-out size for
// ł, ż, ś, ć and ń that are as thin as the regular ones.
bool WritesNow(const QFont& font) {
    const std::u32string& letters = i18n::Letters();
    const QRawFont raw = QRawFont::fromFont(font);
    QFont regular = font;
    regular.setBold(false);
    for (const char32_t c : letters) {
        if (!raw.supportsCharacter(static_cast<uint>(c))) return false;
        if (font.bold() && QChar::isLetter(c) && Ink(font, c) <= Ink(regular, c)) return false;
    }
    return true;
}

bool Writes(const QFont& font) {
    const std::u32string& letters = i18n::Letters();
    if (letters.empty()) return true;
    // Each control asks again at every change of language.
    static QHash<QString, bool> known;
    const QString key =
        font.key() + QString::fromUcs4(letters.data(), static_cast<qsizetype>(letters.size()));
    const auto found = known.constFind(key);
    if (found != known.cend()) return *found;
    return known[key] = WritesNow(font);
}

QFont Pick(QStringList wanted, bool bold) {
    wanted += Fallbacks();
    for (const auto& family : wanted) {
        if (!Usable(family, bold)) continue;
        const QFont f = Styled(family, bold);
        if (Writes(f)) return f;
    }
    return Styled(QString(), bold);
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
