// What the window manager is told of a top-level window's frame: the functions it may offer (move,
// size, minimise, maximise, close) and the decorations it may draw (border, sizing border, title,
// system menu, minimise and maximise boxes), as the window's styles give them.
#pragma once

#include "platform/user/base/UserTypes.h"

#include <cstdint>

class QWidget;

namespace platform
{
// The Motif window manager hints (_MOTIF_WM_HINTS: flags, functions, decorations, input mode,
// status) for a window of `style`, which X11 window managers read (icewm and mutter among them):
// a window without WS_THICKFRAME cannot be sized, a box the style does not give is not offered,
// and without WS_SYSMENU there is no close.
struct MotifHints
{
    std::uint32_t flags, functions, decorations, inputMode, status;
};
MotifHints MotifHintsFor(DWORD style);

// Writes the hints on the window's X11 window, before it is mapped (the toolkit's own ask for a
// sizing border and the sizing function on every window). Nothing on other window systems.
void ApplyFrameHints(QWidget* window, DWORD style);
} // namespace platform
