// The windows' default processing (what the original's window classes and DefWindowProc do with
// a message that the program's message map leaves alone).
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Text.h"
#include "platform/user/gdi/ResourceLoad.h"
#include "platform/user/windows/NonClient.h"
#include "platform/user/windows/UpdateRegion.h"
#include "platform/user/windows/WindowRecord.h"
#include "platform/user/windows/Widgets.h"

#include <QIcon>
#include <QPainter>

namespace platform
{
namespace
{
void EditChar(EditWidget* edit, UINT ch)
{
    if (edit->isReadOnly())
    {
        Beep(0, 0);
        return;
    }
    if (ch == '\b')
    {
        edit->backspace();
        return;
    }
    const char32_t cp = AnsiCodePoint(static_cast<unsigned char>(ch));
    if (cp == 0 || ch < 0x20)
        return;
    // At the limit the control refuses the character with a beep, as the original does.
    const int kept = static_cast<int>(edit->text().size() - edit->selectedText().size());
    if (kept >= edit->limit)
    {
        Beep(0, 0);
        return;
    }
    edit->insert(QString::fromUcs4(&cp, 1));
}

// A control paints all of what is invalid of itself: what the program drew into it there goes,
// the control's own background takes its place.
void PaintControl(HWND__* record)
{
    if (!record->surface || !record->widget)
        return;
    QPainter painter(record->surface.get());
    painter.setClipRegion(record->updateRegion);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(record->surface->rect(),
                     record->widget->palette().color(record->widget->backgroundRole()));
}

bool IsControl(WindowClass cls)
{
    return cls == WindowClass::Button || cls == WindowClass::Edit || cls == WindowClass::Static ||
           cls == WindowClass::ComboBox;
}
} // namespace

LRESULT DefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr)
        return 0;
    const WindowClass cls = record->windowClass;
    switch (message)
    {
    case WM_PAINT:
        // Painting validates; a window whose handler leaves it invalid would be asked again.
        if (IsControl(cls))
            PaintControl(record);
        ValidateWindow(hwnd);
        return 0;
    case WM_CHAR:
        if (cls == WindowClass::Edit)
            if (auto* edit = dynamic_cast<EditWidget*>(record->widget.data()))
                EditChar(edit, static_cast<UINT>(wParam));
        return 0;
    case WM_SETFOCUS:
        if (cls == WindowClass::Edit)
            Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (cls == WindowClass::Edit)
            Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_CLOSE:
        // The dialog manager turns the close box into Cancel.
        if (cls == WindowClass::Dialog || cls == WindowClass::Page || cls == WindowClass::Sheet ||
            cls == WindowClass::MessageBox)
            SendTo(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_HELP:
        // A window that does not answer a help request passes it to its parent.
        if (record->parent != nullptr && cls != WindowClass::Dialog && cls != WindowClass::Sheet &&
            cls != WindowClass::MessageBox)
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
    case WM_QUERYDRAGICON:
        return 0;
    case WM_SYSCOMMAND:
        return DefaultSysCommand(hwnd, wParam);
    default:
        return 0;
    }
}
} // namespace platform
