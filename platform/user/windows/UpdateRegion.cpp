#include "platform/user/windows/internal/UpdateRegion.h"

#include "platform/user/windows/internal/WindowRecord.h"
#include "platform/user/windows/internal/WindowWidget.h"
#include "platform/user/windows/internal/NonClient.h"

#include <QEvent>
#include <QWindowStateChangeEvent>
#include <QWidget>

namespace platform
{
namespace
{
QRect ClientArea(const QWidget& widget)
{
    return QRect(QPoint(0, 0), ClientRectOf(&widget).size());
}

// Watches the widgets of the layer's windows for what uncovers their whole client area.
class UncoverWatcher : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr)
            return false;
        bool uncovered = false;
        switch (event->type())
        {
        case QEvent::Show:
        case QEvent::Resize:
            uncovered = true;
            break;
        case QEvent::WindowStateChange:
            // Minimised (the window then draws its icon) or restored from the task bar.
            uncovered = static_cast<bool>(static_cast<QWindowStateChangeEvent*>(event)->oldState() &
                                          Qt::WindowMinimized) != widget->isMinimized();
            break;
        default:
            break;
        }
        if (!uncovered)
            return false;
        if (HWND__* record = Record(HandleOfWidget(widget)))
        {
            record->updateRegion = ClientArea(*widget);
            // A resized surface starts from the background anyway.
            record->eraseSurface = true;
            widget->update();
        }
        return false;
    }
};

UncoverWatcher* Watcher()
{
    // Lives for the process; a filter object needs no application object.
    static auto* watcher = new UncoverWatcher;
    return watcher;
}
} // namespace

void InvalidateWindow(HWND hwnd, const RECT* area, bool erase)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || !record->widget)
        return;
    QWidget* widget = record->widget;
    const QRect client = ClientArea(*widget);
    const QRect rect = area == nullptr ? client
                                       : QRect(QPoint(area->left, area->top),
                                               QPoint(area->right - 1, area->bottom - 1))
                                             .intersected(client);
    if (rect.isEmpty())
        return;
    record->updateRegion += rect;
    if (erase)
        record->eraseSurface = true;
    widget->update(rect.translated(ClientRectOf(widget).topLeft()));
}

void ValidateWindow(HWND hwnd)
{
    if (HWND__* record = Record(hwnd))
        record->updateRegion = QRegion();
}

bool NeedsPaint(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    return record != nullptr && !record->updateRegion.isEmpty();
}

void DispatchPaint(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || record->updateRegion.isEmpty())
        return;
    if (record->eraseSurface && record->surface && record->widget)
        record->surface->fill(record->widget->palette().color(record->widget->backgroundRole()));
    record->eraseSurface = false;
    SendTo(hwnd, WM_PAINT, 0, 0);
}

void TrackUpdateRegion(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || !record->widget)
        return;
    // A new window has never been painted: all of it is invalid.
    record->updateRegion = ClientArea(*record->widget);
    record->widget->installEventFilter(Watcher());
}
} // namespace platform
