#include "platform/user/dialogs/internal/ControlClasses.h"

#include "platform/user/windows/internal/WindowRecord.h"

#include <QPainter>

namespace platform
{
LRESULT ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND__* record = Record(hwnd);
    if (message == WM_PAINT && record != nullptr && record->surface && record->widget)
    {
        QPainter painter(record->surface.get());
        painter.setClipRegion(record->updateRegion);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(record->surface->rect(),
                         record->widget->palette().color(record->widget->backgroundRole()));
    }
    return DefaultWindowProc(hwnd, message, wParam, lParam);
}
} // namespace platform
