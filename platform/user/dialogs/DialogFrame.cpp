#include "platform/user/dialogs/ControlClasses.h"
#include "platform/user/windows/WindowRecord.h"

namespace platform
{
namespace
{
// The dialog manager's defaults for a dialog, a property sheet and a message box: the close box
// is Cancel, and a help request that nothing answered ends here (it goes to no owner).
LRESULT DialogFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CLOSE:
        SendTo(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_HELP:
        return 0;
    default:
        return DefaultWindowProc(hwnd, message, wParam, lParam);
    }
}

// A page: the close box is Cancel; a help request goes on to its sheet.
LRESULT PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
    {
        SendTo(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return DefaultWindowProc(hwnd, message, wParam, lParam);
}

// A page is no window, so it has no caption; it is named by its window text as a window is by
// its caption.
void SetPageText(HWND hwnd, const QString& text)
{
    if (HWND__* record = Record(hwnd); record != nullptr && record->widget)
    {
        record->widget->setWindowTitle(text);
        record->widget->setAccessibleName(text);
    }
}
} // namespace

WindowClassProcedures DialogFrameClass()
{
    return {.windowProc = &DialogFrameProc};
}

WindowClassProcedures PageClass()
{
    return {.windowProc = &PageProc, .setText = &SetPageText};
}
} // namespace platform
