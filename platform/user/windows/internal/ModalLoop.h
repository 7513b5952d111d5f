// Inside the layer: modal runs. A modal window is shown and a nested event loop runs until the
// window's run is ended (EndDialog, a message box button) or the window is destroyed. Runs nest:
// a message box of a dialog runs inside the dialog's run.
#pragma once

#include "platform/user/windows/WindowEvents.h"

class QWidget;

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
// Asks the window system to activate a top-level window once its first content is on the screen,
// if the window system has not activated it on its own by then: some compositors refuse, and
// complain of, an activation asked for before the window has content.
void ActivateWhenShown(QWidget* window);
// The same for a window whose first content has just been painted and handed over on an exposed
// window (UpdateWindow): asks at once, for a program that may hold the thread next.
void ActivatePaintedWindow(QWidget* window);
// A window was activated. While a modal run disables it (it owns, directly or through other
// windows, a window in a modal run), the activation goes on to the window of the innermost such
// run, its enabled owned popup, as the original never lets a disabled owner be the active window.
// True when it did.
bool HandOnActivation(HWND hwnd);
// Tells the observer about a modeless window once the event loop runs again.
void AnnounceModeless(HWND hwnd, WindowKind kind);

// Called once the application object is made. The toolkit's Wayland platform asks the compositor
// to activate the window with the keyboard focus each time the focused control changes: a
// disabled owner that the compositor focused (a click on it while its modal popup runs) would ask
// for itself twice, after the layer has asked for the popup, and a compositor that grants all in
// turn gives the owner the keys. The layer asks for every activation itself (ActivateWhenShown,
// HandOnActivation), so that hook of the toolkit's is taken off.
void LeaveActivationToTheLayer();
} // namespace platform
