// The three keyboard-layout steps of the password dialogs. While a password is typed, the US
// English layout is the thread's active layout, so each key gives the character that the
// firmware's power-on prompt, which knows only the US English keyboard, will take from it.
#pragma once

#include "platform/user/application/Afx.h"

// Load: loads "00000409" (formatted from the language 0x0409) and makes it active. Returns its
// handle, or nullptr when it cannot be loaded; the owner's layout then stays active.
HKL LoadUsKeyboardLayout();
// Re-activate: makes the loaded layout active again. An empty handle does nothing: passed on,
// it would ask for the previous layout instead.
void ReactivateUsKeyboardLayout(HKL usLayout);
// Restore: activates the layout that was in use before the load (the one before the current in
// the thread's list, moved to the head) and unloads the US English layout. Runs once per load:
// the handle is emptied, and an empty handle does nothing.
void RestoreKeyboardLayout(HKL& usLayout);
