#include "platform/user/windows/internal/WindowSurface.h"

#include "platform/user/gdi/internal/GdiInternal.h"
#include "platform/user/windows/internal/WindowRecord.h"
#include "platform/user/windows/internal/NonClient.h"

namespace platform
{
QImage* WindowSurface(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || !record->widget)
        return nullptr;
    // In the window's device pixels: what the program draws at a pixel ratio of 2 (text, a
    // bitmap's 2x form) is as sharp as the toolkit's own drawing beside it.
    const qreal ratio = record->widget->devicePixelRatioF();
    const QSize client = ClientRectOf(record->widget).size();
    const QSize size = (QSizeF(client.expandedTo(QSize(1, 1))) * ratio).toSize();
    if (!record->surface || record->surface->size() != size ||
        record->surface->devicePixelRatio() != ratio)
    {
        auto surface = std::make_unique<QImage>(size, QImage::Format_ARGB32_Premultiplied);
        surface->setDevicePixelRatio(ratio);
        // It starts as the window's background, so raster operations (AND, OR) combine with
        // what the window shows.
        surface->fill(record->widget->palette().color(record->widget->backgroundRole()));
        record->surface = std::move(surface);
    }
    return record->surface.get();
}

void SurfaceChanged(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || !record->widget)
        return;
    // Drawn from the window's own WM_PAINT: the surface is shown as that paint ends. Otherwise
    // the toolkit shows it on its next paint of the window, which sends no WM_PAINT (the update
    // region stays as it is), also when a parent is painting now (a page drawing into a child
    // control from its WM_PAINT).
    if (record->widget->testAttribute(Qt::WA_WState_InPaintEvent))
        return;
    record->widget->update();
}

HDC AttachWindowDC(CDC* dc, HWND hwnd)
{
    return AttachSurfaceDC(dc, WindowSurface(hwnd), hwnd, &SurfaceChanged);
}
} // namespace platform
