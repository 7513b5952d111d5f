// Clearing a control that showed or took a secret (a password, the fall-back password's digits).
// The toolkit keeps a control's text in buffers of its own (the text, and the laid-out text it
// draws), which freeing leaves as they were: a dialog clears its secret controls before they go
// (WM_DESTROY), so that no copy of the secret lingers in the process's freed memory.
#pragma once

#include "platform/kernel/Win32Types.h"

namespace platform
{
// Overwrites the text of the control `hwnd` (an edit or a static) where the toolkit holds it,
// then empties the control, without telling its owner of the change (no EN_CHANGE). Not a
// control, or not live: nothing.
void WipeWindowText(HWND hwnd);
} // namespace platform
