// Inside the layer: a window's device context draws into an off-screen surface of the window,
// which the window shows on its next paint (Qt paints only inside a paint event).
#pragma once

#include "platform/user/base/UserTypes.h"

class CDC;
class QImage;

namespace platform
{
// A window's surface: created at the widget's size (kept when the size is unchanged), starting
// from the widget's background.
QImage* WindowSurface(HWND hwnd);
// The window shows its surface again (after drawing through its context).
void SurfaceChanged(HWND hwnd);
// Makes `dc` a context over the window's surface; nullptr when the window has none.
HDC AttachWindowDC(CDC* dc, HWND hwnd);
} // namespace platform
