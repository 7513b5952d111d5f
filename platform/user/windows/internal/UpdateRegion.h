// Inside the layer: a window's update region, the part of its client area that its WM_PAINT still
// has to paint. A window receives WM_PAINT only while its region is not empty; BeginPaint (a
// CPaintDC) or the default processing of WM_PAINT empties it. Invalidating a window adds to its
// own region only, never to its parent's or its children's.
//
// The toolkit paints widgets for reasons of its own as well: a child's repaint repaints its parent
// beneath it, the caret blinks, an activated window is drawn in its active colours. Such a paint
// shows what the window last painted (its surface, WindowSurface.h) and sends no WM_PAINT, so a
// handler that draws into a child (the Owner Details page's logo) is not called again by the
// child's repaint.
#pragma once

#include "platform/user/base/UserTypes.h"

namespace platform
{
// Adds `area` (client coordinates; nullptr: the whole client area) to the window's region and has
// the toolkit paint it; `erase`: the background is drawn again before the next WM_PAINT.
void InvalidateWindow(HWND hwnd, const RECT* area, bool erase);
// Empties the window's region (BeginPaint).
void ValidateWindow(HWND hwnd);
bool NeedsPaint(HWND hwnd);
// WM_PAINT now, when the region is not empty; the background first when it was asked for.
void DispatchPaint(HWND hwnd);
// A window's whole client area becomes invalid when it is shown, resized, minimised or restored,
// as the window system invalidates what it uncovers; the record's widget is watched for those.
void TrackUpdateRegion(HWND hwnd);
} // namespace platform
