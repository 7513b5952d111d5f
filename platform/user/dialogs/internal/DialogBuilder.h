// Inside the layer: a dialog template becomes widgets. The frame and every control are placed in
// pixels from their dialog units with the dialog font's base units.
#pragma once

#include "platform/user/base/DialogTemplate.h"
#include "platform/user/windows/internal/WindowRecord.h"

class QWidget;

namespace platform
{
// Builds a top-level dialog (cls Dialog) or a page inside `qtParent` (cls Page) for `wnd`.
// `owner` is the window's parent or owner handle. Returns the dialog's handle.
HWND BuildDialog(const DialogTemplate& tpl, CWnd* wnd, WindowClass cls, QWidget* qtParent,
                 HWND owner);
// The widget a new top-level window is owned by (its transient parent, which it stays above):
// the owner's top-level widget; without one, the program's active window, else the innermost
// modal window's (so the new window is not blocked by it).
QWidget* OwnerWidget(CWnd* owner);
// Whether Tab stops at the control: WS_TABSTOP, visible and enabled; in a group of radio buttons
// the checked one (the template's tab stop while none is checked).
bool IsTabStop(HWND control);
// The first control of a dialog that takes the focus by Tab.
HWND FirstTabStop(HWND dialog);
// The Qt form of a control text: '&' marks a mnemonic only where Qt shows it as one.
QString ControlText(const char* ansi, bool mnemonics);
} // namespace platform
