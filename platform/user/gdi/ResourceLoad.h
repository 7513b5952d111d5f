// Icons and bitmaps of the program, embedded as Qt resources: ":/res/icon/<id>.ico" and
// ":/res/bitmap/<id>.bmp". Icons are shared for the life of the process, as LoadIcon's are.
#pragma once

#include "platform/user/base/UserTypes.h"

#include <string>

namespace platform
{
// nullptr when the program has no such icon.
HICON LoadIconResource(UINT id);
// The program's own icon: its icon resource with the lowest id, as the system takes the first
// icon of a program file; nullptr when it has none.
HICON ProgramIcon();
// The resource name of a bitmap or icon id, for error messages and tests.
std::string BitmapResourcePath(UINT id);
std::string IconResourcePath(UINT id);
} // namespace platform

class QIcon;
class QPixmap;
namespace platform
{
// The Qt side of an icon handle (an empty icon for nullptr).
QIcon IconOfHandle(HICON icon);
QPixmap IconPixmap(HICON icon, int size);
} // namespace platform
