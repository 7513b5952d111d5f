/*
 * Draws in software, writing pixels straight into QImages. A CDC's HDC__ points at its target: a
 * selected bitmap's image, a window's surface or an image lent by a caller. Drawing methods clip
 * to that target, and for a window context they then ask its widget to repaint. Window contexts
 * are also listed, so that when a window goes away its contexts can be cut off from the surface.
 */
#include "platform/user/GdiInternal.h"

#include "platform/user/ResourceLoad.h"
#include "platform/user/WindowRecord.h"
#include "platform/user/Wnd.h"

#include <QPalette>

#include <algorithm>
#include <vector>

namespace
{
// Null covers a missing context, one without an HDC__ and one whose window was released, so the
// drawing methods need only this one test.
QImage* TargetOf(const CDC* dc)
{
    return dc != nullptr && dc->m_hDC != nullptr ? dc->m_hDC->target : nullptr;
}

// A rectangle in the image's device pixels.
QRect ToQRect(LPCRECT rect, qreal ratio)
{
    // Win32 rectangles exclude right and bottom, while QRect's corner constructor includes them,
    // hence the -1. Left 2 and right 5 give width 3; at ratio 2 that becomes left 4 and width 6,
    // device pixels 4 to 9.
    const QRect logical(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    if (ratio == 1.0)
        return logical;
    return QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio).toRect();
}

void Touched(const CDC* dc)
{
    if (dc->m_hDC != nullptr && dc->m_hDC->window != nullptr)
        platform::SurfaceChanged(dc->m_hDC->window);
}

std::vector<CDC*>& WindowDCs()
{
    static std::vector<CDC*> dcs;
    return dcs;
}

// The brushes are static and shared by all contexts. Their stock flag keeps DeleteObject from
// freeing them, and the last has alpha 0, which FillRect takes as hollow.
HGDIOBJ__* StockObject(int index)
{
    static HGDIOBJ__ brushes[6] = {
        {HGDIOBJ__::Kind::Brush, {}, QColor(255, 255, 255), true},
        {HGDIOBJ__::Kind::Brush, {}, QColor(192, 192, 192), true},
        {HGDIOBJ__::Kind::Brush, {}, QColor(128, 128, 128), true},
        {HGDIOBJ__::Kind::Brush, {}, QColor(64, 64, 64), true},
        {HGDIOBJ__::Kind::Brush, {}, QColor(0, 0, 0), true},
        {HGDIOBJ__::Kind::Brush, {}, QColor(0, 0, 0, 0), true},
    };
    return index >= 0 && index < 6 ? &brushes[index] : nullptr;
}
} // namespace

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

// A stock object is only let go, since it lives in a static array; anything else is owned here and
// freed. A second call finds null and returns FALSE.
BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == nullptr)
        return FALSE;
    if (!m_hObject->stock)
        delete m_hObject;
    m_hObject = nullptr;
    return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    QImage image(QString::fromStdString(platform::BitmapResourcePath(id)));
    if (image.isNull())
        return FALSE;
    // The old bitmap is dropped only once the new image has loaded, so a failed load leaves the
    // object as it was.
    DeleteObject();
    // RGB32 gives four bytes per pixel, which BitBlt relies on when it reads scan lines as QRgb.
    m_hObject = new HGDIOBJ__{
        HGDIOBJ__::Kind::Bitmap, image.convertToFormat(QImage::Format_RGB32), {}, false};
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height)
{
    if (width <= 0 || height <= 0)
        return FALSE;
    // Always in colour: the display's depth, whatever the context holds.
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return FALSE;
    // A new QImage has uninitialised pixels.
    image.fill(Qt::black);
    DeleteObject();
    m_hObject = new HGDIOBJ__{HGDIOBJ__::Kind::Bitmap, image, {}, false};
    return TRUE;
}

// Reports a 32-bit, one-plane bitmap with a null bits pointer, so callers learn the size but get
// no access to the pixels. A width of 10 gives 40 bytes per line.
int CBitmap::GetBitmap(BITMAP* info) const
{
    if (m_hObject == nullptr || m_hObject->kind != HGDIOBJ__::Kind::Bitmap || info == nullptr)
        return 0;
    const QImage& image = m_hObject->image;
    *info = BITMAP{0,  image.width(), image.height(), static_cast<LONG>(image.bytesPerLine()), 1,
                   32, nullptr};
    return sizeof(BITMAP);
}

BOOL CBrush::CreateSolidBrush(COLORREF colour)
{
    DeleteObject();
    m_hObject = new HGDIOBJ__{HGDIOBJ__::Kind::Brush,
                              {},
                              QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)),
                              false};
    return TRUE;
}

CDC::CDC() = default;

CDC::~CDC()
{
    DeleteDC();
}

CDC* CDC::FromHandle(HDC dc)
{
    return dc != nullptr ? dc->owner : nullptr;
}

// A memory context starts with a 1x1 black bitmap of its own, so it has a target before any bitmap
// is selected, and SelectObject has something to return the first time.
BOOL CDC::CreateCompatibleDC(CDC*)
{
    DeleteDC();
    m_hDC = new HDC__;
    m_hDC->owner = this;
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::black);
    m_hDC->defaultBitmap.m_hObject = new HGDIOBJ__{HGDIOBJ__::Kind::Bitmap, one, {}, false};
    m_hDC->target = &m_hDC->defaultBitmap.m_hObject->image;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (m_hDC == nullptr)
        return FALSE;
    // The context must leave the list before it goes away, or ReleaseWindowDCs would follow a
    // dangling pointer. For a context that was never listed this removes nothing.
    WindowDCs().erase(std::remove(WindowDCs().begin(), WindowDCs().end(), this), WindowDCs().end());
    delete m_hDC;
    m_hDC = nullptr;
    return TRUE;
}

// Window contexts refuse bitmaps. The first selection returns the default bitmap, and passing that
// back restores the initial state. The target points into the selected bitmap's object, so that
// bitmap must outlive its selection.
CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (m_hDC == nullptr || m_hDC->window != nullptr || bitmap == nullptr ||
        bitmap->m_hObject == nullptr || bitmap->m_hObject->kind != HGDIOBJ__::Kind::Bitmap)
        return nullptr;
    CBitmap* previous = m_hDC->selectedBitmap ? m_hDC->selectedBitmap : &m_hDC->defaultBitmap;
    m_hDC->selectedBitmap = bitmap == &m_hDC->defaultBitmap ? nullptr : bitmap;
    m_hDC->target = &bitmap->m_hObject->image;
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (m_hDC == nullptr || brush == nullptr || brush->m_hObject == nullptr)
        return nullptr;
    CBrush* previous = m_hDC->selectedBrush;
    m_hDC->selectedBrush = brush;
    return previous;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    static CBrush stockBrushes[6];
    HGDIOBJ__* stock = StockObject(index);
    if (m_hDC == nullptr || stock == nullptr)
        return nullptr;
    // Set again on each call, because DeleteObject on the returned wrapper clears its handle and
    // SelectObject refuses a brush without one.
    stockBrushes[index].m_hObject = stock;
    return SelectObject(&stockBrushes[index]);
}

// Supports copy, AND and OR; other raster codes fail before a pixel is touched. AND with a mask
// followed by OR draws a shaped picture: target 0x336699 AND white stays 0x336699, while AND black
// gives 0, and OR 0x102030 then gives 0x102030.
BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource,
                 DWORD rop)
{
    QImage* target = TargetOf(this);
    QImage* from = TargetOf(source);
    if (target == nullptr || from == nullptr || width < 0 || height < 0)
        return FALSE;
    if (rop != SRCCOPY && rop != SRCAND && rop != SRCPAINT)
        return FALSE;
    // Clip to both images, as the original clips to the destination and reads nothing outside
    // the source.
    for (int row = 0; row < height; ++row)
    {
        const int ty = y + row, sy = ySource + row;
        if (ty < 0 || ty >= target->height() || sy < 0 || sy >= from->height())
            continue;
        auto* out = reinterpret_cast<QRgb*>(target->scanLine(ty));
        const auto* in = reinterpret_cast<const QRgb*>(from->constScanLine(sy));
        for (int col = 0; col < width; ++col)
        {
            // Source and target columns advance together, so clipping never shifts the picture:
            // with x = -2 and width 5, the first two source columns are skipped and the next three
            // land at 0 to 2.
            const int tx = x + col, sx = xSource + col;
            if (tx < 0 || tx >= target->width() || sx < 0 || sx >= from->width())
                continue;
            // Alpha is forced to opaque because a window surface has an alpha channel, which the
            // raster operations must not alter.
            const QRgb s = in[sx] | 0xff000000u;
            switch (rop)
            {
            case SRCCOPY:
                out[tx] = s;
                break;
            case SRCAND:
                out[tx] = (out[tx] & s) | 0xff000000u;
                break;
            // Only SRCPAINT gets here; the check at the top refused the rest.
            default:
                out[tx] = (out[tx] | s) | 0xff000000u;
                break;
            }
        }
    }
    Touched(this);
    return TRUE;
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF colour)
{
    QImage* target = TargetOf(this);
    if (target == nullptr || rect == nullptr)
        return;
    const QRect area = ToQRect(rect, platform::PixelRatio(*target)).intersected(target->rect());
    // COLORREF holds red in its low byte and QRgb holds it in the third, so the parts are moved
    // one by one: 0x0000FF becomes 0xFFFF0000. qRgb also sets full alpha.
    const QRgb value = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    for (int yy = area.top(); yy <= area.bottom(); ++yy)
    {
        auto* out = reinterpret_cast<QRgb*>(target->scanLine(yy));
        for (int xx = area.left(); xx <= area.right(); ++xx)
            out[xx] = value;
    }
    Touched(this);
}

// Uses the brush passed in, not the one selected into the context.
void CDC::FillRect(LPCRECT rect, CBrush* brush)
{
    if (brush == nullptr || brush->m_hObject == nullptr)
        return;
    const QColor colour = brush->m_hObject->colour;
    if (colour.alpha() == 0)
        return; // the hollow brush paints nothing
    FillSolidRect(rect, RGB(colour.red(), colour.green(), colour.blue()));
}

COLORREF CDC::GetPixel(int x, int y) const
{
    const QImage* target = TargetOf(this);
    if (target == nullptr)
        return CLR_INVALID;
    // The logical pixel's top-left device pixel.
    const qreal ratio = platform::PixelRatio(*target);
    // The cast truncates: at ratio 1.5, logical x = 3 gives 4.5 and reads device column 4.
    const QPoint at(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
    if (x < 0 || y < 0 || !target->rect().contains(at))
        return CLR_INVALID;
    const QRgb value = target->pixel(at);
    return RGB(qRed(value), qGreen(value), qBlue(value));
}

// With a null or dead window no HDC__ is attached, and drawing calls then do nothing or report
// failure.
CPaintDC::CPaintDC(CWnd* wnd) : m_pWnd(wnd)
{
    if (wnd != nullptr && platform::IsLiveWindow(wnd->m_hWnd))
        platform::AttachWindowDC(this, wnd->m_hWnd);
}

CPaintDC::~CPaintDC() = default;

namespace platform
{
// The image stays the caller's and must outlive this object. Drawing writes it as QRgb, so it
// needs a 32-bit format.
ImageDC::ImageDC(QImage& image, std::optional<QFont> font) : dc_(new CDC)
{
    dc_->m_hDC = new HDC__;
    dc_->m_hDC->owner = dc_;
    dc_->m_hDC->target = &image;
    dc_->m_hDC->font = std::move(font);
}

ImageDC::~ImageDC()
{
    delete dc_;
}

QImage* WindowSurface(HWND hwnd)
{
    HWND__* record = Record(hwnd);
    if (record == nullptr || !record->widget)
        return nullptr;
    // At least 1x1, because a QImage with a zero side is null and could not be drawn on.
    const QSize size = record->widget->size().expandedTo(QSize(1, 1));
    // The surface belongs to the window's record and outlives the contexts drawing on it. A change
    // of size replaces it with a fresh one, without the earlier drawing.
    if (!record->surface || record->surface->size() != size)
    {
        auto surface = std::make_unique<QImage>(size, QImage::Format_ARGB32_Premultiplied);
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
    // update() only queues a paint, so many drawing calls in a row end in one repaint.
    record->widget->update();
}

HDC AttachWindowDC(CDC* dc, HWND hwnd)
{
    QImage* surface = WindowSurface(hwnd);
    if (surface == nullptr)
        return nullptr;
    // Done after the surface is known, so a failure leaves the context as it was. It also removes
    // an earlier list entry, so a context is listed once at most.
    dc->DeleteDC();
    dc->m_hDC = new HDC__;
    dc->m_hDC->owner = dc;
    dc->m_hDC->target = surface;
    dc->m_hDC->window = hwnd;
    WindowDCs().push_back(dc);
    return dc->m_hDC;
}

void ReleaseWindowDCs(HWND hwnd)
{
    for (CDC* dc : std::vector<CDC*>(WindowDCs()))
        if (dc->m_hDC != nullptr && dc->m_hDC->window == hwnd)
        {
            // The window is gone: its contexts draw nowhere from now on.
            dc->m_hDC->target = nullptr;
            // The HDC__ itself stays, since its CDC still owns it and frees it in DeleteDC. With
            // the window cleared, Touched asks for no repaint either.
            dc->m_hDC->window = nullptr;
        }
}
} // namespace platform
