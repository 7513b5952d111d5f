#include "platform/user/windows/internal/WindowWidget.h"

#include "platform/user/windows/internal/UpdateRegion.h"
#include "platform/user/windows/internal/WindowRecord.h"
#include "platform/user/windows/internal/NonClient.h"

#include <QApplication>
#include <QPainter>

namespace platform
{
HWND HandleOfWidget(const QWidget* widget)
{
    if (widget == nullptr)
        return nullptr;
    const QVariant handle = widget->property(kHandleProperty);
    if (!handle.isValid())
        return nullptr;
    HWND hwnd = reinterpret_cast<HWND>(handle.value<quintptr>());
    HWND__* record = Record(hwnd);
    return record != nullptr && record->widget == widget ? hwnd : nullptr;
}

bool OwnedBy(const QWidget* window, const QWidget* ancestor)
{
    for (const QWidget* w = window; w != nullptr;
         w = w->parentWidget() != nullptr ? w->parentWidget()->window() : nullptr)
        if (w == ancestor)
            return true;
    return false;
}

QWidget* FocusWidget()
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || (focus != nullptr && OwnedBy(focus->window(), modal)))
        return focus;
    // A modal window has the focus from the moment it shows, as on the original; the window
    // system activates it a little later, and until then Qt still names the control of the window
    // below (or none).
    return modal->focusWidget();
}

void PaintWindow(QWidget* widget, HWND hwnd)
{
    // WM_PAINT only for what the window itself has left to paint; otherwise the toolkit paints
    // the widget for reasons of its own, and the window shows what it painted last.
    DispatchPaint(hwnd);
    HWND__* record = Record(hwnd);
    if (record != nullptr && record->surface)
    {
        QPainter painter(widget);
        painter.drawImage(ClientRectOf(widget).topLeft(), *record->surface);
    }
}
} // namespace platform
