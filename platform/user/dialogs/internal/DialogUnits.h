// Dialog units: a template's positions and sizes are in units of the dialog font (a quarter of the
// average character width across, an eighth of the character height down). Converted here and
// nowhere else.
#pragma once

#include "platform/user/base/UserTypes.h"

#include <QFont>
#include <QRect>

namespace platform
{
struct BaseUnits
{
    int x; // average character width in pixels
    int y; // character height in pixels
};

// The font a template names: "MS Sans Serif" (and "MS Shell Dlg", "Helv") are Liberation Sans at
// 15/16 of the size, which runs text as wide as the period's dialog font; other faces are looked
// up as they are named.
QFont DialogFont(const char* face, int pointSize);
// The dialog base units of a font: the average width of "A".."Z" and "a".."z" (rounded as the
// original rounds it) and the character cell's height (ascent and descent, each rounded up).
BaseUnits DialogBaseUnits(const QFont& font);
// Dialog units to pixels: x * baseX / 4, y * baseY / 8, rounded.
QRect DialogRectToPixels(const BaseUnits& units, int x, int y, int cx, int cy);
int MulDiv(int number, int numerator, int denominator);
} // namespace platform
