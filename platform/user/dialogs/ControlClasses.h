// Inside the layer: the window classes of the controls and of the dialog frames, as the dialogs
// wing hands them down to the windows wing (HandedDown.cpp). Each control's class lives in the
// control's own file with its object: the edit in Edit.cpp, the button in Button.cpp, the static
// in Static.cpp, the combo box in ComboBox.cpp; the frames (dialog, property sheet and page,
// message box) in DialogFrame.cpp.
#pragma once

#include "platform/user/windows/UpperWings.h"

namespace platform
{
WindowClassProcedures EditClass();
WindowClassProcedures ButtonClass();
WindowClassProcedures StaticClass();
WindowClassProcedures ComboBoxClass();
// A dialog, a property sheet, a message box.
WindowClassProcedures DialogFrameClass();
WindowClassProcedures PageClass();

// What every control does with a message its own class leaves alone: it paints all of what is
// invalid of itself (what the program drew into it there goes, the control's background takes
// its place), and the rest as every window.
LRESULT ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
} // namespace platform
