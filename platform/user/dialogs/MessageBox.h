// Message boxes: modal dialogs with a caption, an icon (MB_ICON*), the text and the buttons of the
// type (MB_OK: one OK button). An application message box carries the application name.
#pragma once

#include "platform/user/base/UserTypes.h"

class CWnd;

// Returns the button pressed (IDOK for MB_OK, also when closed with Esc or the close box).
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
// The string of the program's string table; an empty text when it has none.
int AfxMessageBox(UINT promptId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));

namespace platform
{
// The one place message boxes are made: owner may be nullptr; caption nullptr gives "Error" as
// the original does.
int ShowMessageBox(CWnd* owner, LPCSTR text, LPCSTR caption, UINT type);
} // namespace platform
