#include "platform/user/windows/WindowSurface.h"

#include "platform/user/gdi/GdiInternal.h"
#include "platform/user/windows/PaintDC.h"
#include "platform/user/windows/WindowRecord.h"

CPaintDC::CPaintDC(CWnd* wnd) : m_pWnd(wnd)
{
    if (wnd != nullptr && platform::IsLiveWindow(wnd->m_hWnd))
        platform::AttachWindowDC(this, wnd->m_hWnd);
}

CPaintDC::~CPaintDC() = default;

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
    const QSize size = (QSizeF(record->widget->size().expandedTo(QSize(1, 1))) * ratio).toSize();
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
    // Drawn while the window or one of its parents paints (a page drawing into a child control
    // from its WM_PAINT): the window is painted in this same pass, after its parents. Asking for
    // another paint would paint the parents again, whose WM_PAINT draws again, without end.
    for (QWidget* widget = record->widget; widget != nullptr; widget = widget->parentWidget())
        if (widget->testAttribute(Qt::WA_WState_InPaintEvent))
            return;
    record->widget->update();
}

HDC AttachWindowDC(CDC* dc, HWND hwnd)
{
    return AttachSurfaceDC(dc, WindowSurface(hwnd), hwnd, &SurfaceChanged);
}
} // namespace platform
