// Icons and bitmaps of the program, embedded as Qt resources: ":/res/icon/<id>.ico" and
// ":/res/bitmap/<id>.bmp". Icons are shared for the life of the process, as LoadIcon's are.
// As the resources of later versions of the platform, a picture may come in a form for screens of
// twice the density: a bitmap as ":/res/bitmap/<id>@2x.bmp", an icon as images of twice the size
// in its icon file. The form for the window's pixel ratio is the one drawn.
#pragma once

#include "platform/user/base/UserTypes.h"

#include <QtGlobal>

#include <string>

namespace platform
{
// nullptr when the program has no such icon.
HICON LoadIconResource(UINT id);
// The program's own icon: its icon resource with the lowest id, as the system takes the first
// icon of a program file; nullptr when it has none.
HICON ProgramIcon();
// The resource name of a bitmap or icon id, for error messages and tests; `scale` 2 names a
// bitmap's 2x form.
std::string BitmapResourcePath(UINT id, int scale = 1);
std::string IconResourcePath(UINT id);
} // namespace platform

class QIcon;
class QImage;
class QPixmap;
namespace platform
{
// The Qt side of an icon handle (an empty icon for nullptr).
QIcon IconOfHandle(HICON icon);
// The icon at `size` logical pixels for a window of pixel ratio `ratio`: the icon's image of
// size x ratio pixels where it has one.
QPixmap IconPixmap(HICON icon, int size, qreal ratio);
// The highest pixel ratio of the screens: a bitmap loaded before it is drawn anywhere is loaded
// in the form for it (drawn on a window of a lower ratio, it is brought down to that).
qreal ScreenPixelRatio();
// A bitmap resource in the form for `ratio` (its 2x form, with that pixel ratio, where there is
// one and the ratio is above 1); a null image when the program has no such bitmap.
QImage LoadBitmapResource(UINT id, qreal ratio);
} // namespace platform
