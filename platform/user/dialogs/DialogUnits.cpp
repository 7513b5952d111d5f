#include "platform/user/dialogs/internal/DialogUnits.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace platform
{
QFont DialogFont(const char* face, int pointSize)
{
    QFont font;
    if (face == nullptr || strcasecmp(face, "MS Sans Serif") == 0 ||
        strcasecmp(face, "MS Shell Dlg") == 0 || strcasecmp(face, "Helv") == 0)
    {
        // The templates' texts were laid out for the period's dialog font, and wrap and clip in
        // a wider one such as DejaVu Sans, the usual system sans-serif. Liberation Sans set a
        // sixteenth smaller than the named size runs text as wide as the period font did (at
        // 8 points, the reminder's first paragraph fills the two lines made for it, where the
        // full size needs three). Where Liberation Sans is missing, the hint still gives a
        // sans-serif.
        font.setFamily(QStringLiteral("Liberation Sans"));
        font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF((pointSize > 0 ? pointSize : 8) * 15.0 / 16.0);
        return font;
    }
    font.setFamily(QString::fromLatin1(face));
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    return font;
}

BaseUnits DialogBaseUnits(const QFont& font)
{
    QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = metrics.horizontalAdvance(letters);
    // The original takes the extent of the 52 letters, divides by 26 and halves it with rounding.
    // The height is the character cell: a line of text needs its whole ascent and descent, so each
    // is rounded up (Liberation Sans at 8 points: 13 pixels, the period font's cell).
    const QFontMetricsF exact(font);
    return BaseUnits{(width / 26 + 1) / 2,
                     static_cast<int>(std::ceil(exact.ascent()) + std::ceil(exact.descent()))};
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = std::llabs(static_cast<long long>(denominator)) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const long long magnitude =
        (std::llabs(product) + half) / std::llabs(static_cast<long long>(denominator));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QRect DialogRectToPixels(const BaseUnits& units, int x, int y, int cx, int cy)
{
    return QRect(MulDiv(x, units.x, 4), MulDiv(y, units.y, 8), MulDiv(cx, units.x, 4),
                 MulDiv(cy, units.y, 8));
}
} // namespace platform
