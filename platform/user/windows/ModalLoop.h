// Inside the layer: modal runs. A modal window is shown and a nested event loop runs until the
// window's run is ended (EndDialog, a message box button) or the window is destroyed. Runs nest:
// a message box of a dialog runs inside the dialog's run.
#pragma once

#include "platform/user/windows/WindowEvents.h"

namespace platform
{
// Shows the window (application modal) and runs until EndModal or its destruction. The shown
// observer hears of the window from inside the loop.
void RunModalLoop(HWND hwnd, WindowKind kind, const std::string& text, UINT type);
// Ends the window's modal run (the loop returns once control is back in it). False when the
// window is not in a modal run.
bool EndModal(HWND hwnd);
// Hides the window at once and ends its modal run, if it is in one (EndDialog).
void HideAndEndModal(HWND hwnd);
bool InModalRun(HWND hwnd);
// The innermost window in a modal run, or nullptr.
HWND ActiveModalWindow();
// Tells the observer about a modeless window once the event loop runs again.
void AnnounceModeless(HWND hwnd, WindowKind kind);
} // namespace platform
