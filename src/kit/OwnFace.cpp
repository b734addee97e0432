/*
 * Sets one family for the whole application and judges the face it resolves to by its letter
 * widths, not its name, so a substitute of equal widths passes silently. install() sets the font
 * first and then lets hasArialWidths() measure it; a mismatch is only logged, and the font stays
 * set. The application object must already exist, as font metrics depend on it.
 */
#include "kit/OwnFace.h"

#include "core/Log.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>

#include <cmath>
#include <utility>

namespace OwnFace {

namespace {

// Advance widths of Arial (regular) in its own units, 2048 to the em.
constexpr std::pair<char, int> ArialAdvances[] = {
    {' ', 569},  {'a', 1139}, {'e', 1139}, {'f', 569},  {'i', 455},  {'l', 455},  {'m', 1706},
    {'r', 682},  {'s', 1024}, {'t', 569},  {'w', 1479}, {'A', 1366}, {'C', 1479}, {'I', 569},
    {'M', 1706}, {'O', 1593}, {'W', 1933}, {'0', 1139}, {'.', 569},  {'-', 682},
};
constexpr int UnitsPerEm = 2048;

} // namespace

bool hasArialWidths(const QFont& font)
{
    QFont measured(font);
    // The table holds the regular face's widths, so a bold or italic font is measured as regular.
    measured.setBold(false);
    measured.setItalic(false);
    // At 2048 pixels to the em one font unit is one pixel: an "a" should measure 1139, directly
    // comparable with the table.
    measured.setPixelSize(UnitsPerEm);
    measured.setHintingPreference(QFont::PreferNoHinting);
    measured.setKerning(false);
    const QFontMetricsF metrics(measured);
    for (const auto& [letter, advance] : ArialAdvances) {
        // Two units of slack absorb rounding; in 12-pixel text that is about 0.01 pixel a letter.
        if (std::abs(metrics.horizontalAdvance(QLatin1Char(letter)) - advance) > 2.0)
            return false;
    }
    return true;
}

void install()
{
    QFont font = QApplication::font();
    font.setFamilies({Family});
    // Without a class name the font replaces the desktop's fonts per kind of widget as well.
    QApplication::setFont(font);
    if (hasArialWidths(font))
        return;
    // QFontInfo names the face actually found; font.family() would still give the requested one.
    const QString face = QFontInfo(font).family();
    if (face.isEmpty())
        qCWarning(lcScreens) << "Arial is not on this system, nor any other font: texts cannot be shown (the package "
                                "fonts-liberation has a face of Arial's widths)";
    else
        qCWarning(lcScreens).noquote() << QStringLiteral("Arial is not on this system, and \"%1\" that stands in for it has "
                                                         "letters of other widths: texts may not fit their places (the "
                                                         "package fonts-liberation has a face of Arial's widths)")
                                              .arg(face);
}

} // namespace OwnFace
