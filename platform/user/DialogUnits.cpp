#include "platform/user/DialogUnits.h"

#include <QFontMetrics>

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
        // The system's own sans-serif is often a wide one (DejaVu Sans), in which the templates'
        // texts, laid out for the period's dialog font, wrap and clip. Liberation Sans has the
        // period's average width (6 pixels at 8 points on 96 dpi); where it is missing the
        // style hint still gives a sans-serif.
        font.setFamily(QStringLiteral("Liberation Sans"));
        font.setStyleHint(QFont::SansSerif);
    }
    else
    {
        font.setFamily(QString::fromLatin1(face));
    }
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    return font;
}

BaseUnits DialogBaseUnits(const QFont& font)
{
    QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = metrics.horizontalAdvance(letters);
    // The original takes the extent of the 52 letters, divides by 26 and halves it with rounding.
    return BaseUnits{(width / 26 + 1) / 2, metrics.height()};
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
