// The windows' default processing: what a message that the program's message map leaves alone
// does. The window's class has it first (its procedure, handed down by the wing that implements
// the class: the dialog frames and the controls); what is left is what every window does.
#include "platform/user/gdi/ResourceLoad.h"
#include "platform/user/windows/internal/UpdateRegion.h"
#include "platform/user/windows/internal/UpperWings.h"
#include "platform/user/windows/internal/WindowRecord.h"
#include "platform/user/windows/internal/NonClient.h"

#include <QIcon>

namespace platform
{
LRESULT ClassWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr)
        return 0;
    if (const auto proc = ProceduresOf(record->windowClass).windowProc)
        return proc(hwnd, message, wParam, lParam);
    return DefaultWindowProc(hwnd, message, wParam, lParam);
}

LRESULT DefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr)
        return 0;
    switch (message)
    {
    case WM_PAINT:
        // Painting validates; a window whose handler leaves it invalid would be asked again.
        ValidateWindow(hwnd);
        return 0;
    case WM_HELP:
        // A window that does not answer a help request passes it to its parent.
        if (record->parent != nullptr)
            return SendTo(record->parent, WM_HELP, wParam, lParam);
        return 0;
    case WM_SETICON:
    {
        const int which = wParam == ICON_BIG ? ICON_BIG : ICON_SMALL;
        HICON previous = record->icons[which];
        record->icons[which] = reinterpret_cast<HICON>(lParam);
        if (record->widget && record->widget->isWindow())
        {
            HICON shown =
                record->icons[ICON_BIG] ? record->icons[ICON_BIG] : record->icons[ICON_SMALL];
            record->widget->setWindowIcon(IconOfHandle(shown));
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_SYSCOMMAND:
        return DefaultSysCommand(hwnd, wParam);
    case WM_QUERYDRAGICON:
    default:
        return 0;
    }
}
} // namespace platform
