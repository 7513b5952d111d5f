#include "platform/user/gdi/internal/GdiInternal.h"

#include "platform/user/gdi/ResourceLoad.h"

#include <QPalette>

#include <algorithm>
#include <cstring>
#include <vector>

using platform::Touched;

namespace
{
QImage* TargetOf(const CDC* dc)
{
    return dc != nullptr && dc->m_hDC != nullptr ? dc->m_hDC->target : nullptr;
}

// A rectangle in the image's device pixels.
QRect ToQRect(LPCRECT rect, qreal ratio)
{
    const QRect logical(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    if (ratio == 1.0)
        return logical;
    return QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio).toRect();
}

std::vector<CDC*>& WindowDCs()
{
    static std::vector<CDC*> dcs;
    return dcs;
}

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
    QImage image = platform::LoadBitmapResource(id, platform::ScreenPixelRatio());
    if (image.isNull())
        return FALSE;
    DeleteObject();
    m_hObject = new HGDIOBJ__{HGDIOBJ__::Kind::Bitmap, image, {}, false};
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    if (width <= 0 || height <= 0)
        return FALSE;
    // Always in colour: the display's depth, whatever the context holds. And of the context's
    // density: a bitmap made for a window of pixel ratio 1.5 holds 1.5 device pixels a pixel, so
    // what is drawn into it and copied to the window is as sharp as drawing on the window itself.
    const QImage* like = TargetOf(dc);
    const qreal ratio = like != nullptr ? platform::PixelRatio(*like) : 1.0;
    // Rounded to whole device pixels, so the size in pixels reads back as asked.
    QImage image(std::max(1, qRound(width * ratio)), std::max(1, qRound(height * ratio)),
                 QImage::Format_RGB32);
    if (image.isNull())
        return FALSE;
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    DeleteObject();
    m_hObject = new HGDIOBJ__{HGDIOBJ__::Kind::Bitmap, image, {}, false};
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* info) const
{
    if (m_hObject == nullptr || m_hObject->kind != HGDIOBJ__::Kind::Bitmap || info == nullptr)
        return 0;
    // The program measures in logical pixels: a bitmap of the 2x form is as wide as its 1x form.
    const QImage& image = m_hObject->image;
    const QSize size = image.deviceIndependentSize().toSize();
    *info =
        BITMAP{0, size.width(), size.height(), static_cast<LONG>(size.width() * 4), 1, 32, nullptr};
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

BOOL CDC::CreateCompatibleDC(CDC* like)
{
    // Of the other context's density (measured before this one is remade: it may be itself).
    const QImage* likeTarget = TargetOf(like);
    const qreal ratio = likeTarget != nullptr ? platform::PixelRatio(*likeTarget) : 1.0;
    DeleteDC();
    m_hDC = new HDC__;
    m_hDC->owner = this;
    QImage one(qRound(ratio), qRound(ratio), QImage::Format_RGB32);
    one.setDevicePixelRatio(ratio);
    one.fill(Qt::black);
    m_hDC->defaultBitmap.m_hObject = new HGDIOBJ__{HGDIOBJ__::Kind::Bitmap, one, {}, false};
    m_hDC->target = &m_hDC->defaultBitmap.m_hObject->image;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (m_hDC == nullptr)
        return FALSE;
    WindowDCs().erase(std::remove(WindowDCs().begin(), WindowDCs().end(), this), WindowDCs().end());
    delete m_hDC;
    m_hDC = nullptr;
    return TRUE;
}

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
    stockBrushes[index].m_hObject = stock;
    return SelectObject(&stockBrushes[index]);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource,
                 DWORD rop)
{
    QImage* target = TargetOf(this);
    QImage* from = TargetOf(source);
    if (target == nullptr || from == nullptr || width < 0 || height < 0)
        return FALSE;
    if (rop != SRCCOPY && rop != SRCAND && rop != SRCPAINT)
        return FALSE;
    // The coordinates are logical; the copy is made in the destination's device pixels (a window
    // of pixel ratio 2 has a surface of twice its size). A source of another ratio (a bitmap of
    // the 1x form on a 2x window) is first brought to the destination's, pixel for pixel.
    const qreal ratio = platform::PixelRatio(*target);
    QImage resampled;
    if (platform::PixelRatio(*from) != ratio)
    {
        const QSize size = (QSizeF(from->deviceIndependentSize()) * ratio).toSize();
        resampled = from->scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        resampled.setDevicePixelRatio(ratio);
        from = &resampled;
    }
    if (ratio != 1.0)
    {
        const auto device = [ratio](int logical) { return qRound(logical * ratio); };
        x = device(x);
        y = device(y);
        width = device(width);
        height = device(height);
        xSource = device(xSource);
        ySource = device(ySource);
    }
    // Clip once to both images, as the original clips to the destination and reads nothing
    // outside the source; then whole rows.
    const int firstCol = std::max({0, -x, -xSource});
    const int endCol = std::min({width, target->width() - x, from->width() - xSource});
    const int firstRow = std::max({0, -y, -ySource});
    const int endRow = std::min({height, target->height() - y, from->height() - ySource});
    if (firstCol >= endCol || firstRow >= endRow)
    {
        Touched(this);
        return TRUE;
    }
    const int count = endCol - firstCol;
    // Within one image the rows and columns that overlap are read before they are written, as
    // the original does.
    const bool sameImage = target == from;
    // A copy from an image whose every pixel is opaque (the 32-bit RGB format keeps the alpha
    // byte at 0xff) moves whole rows as they are.
    const bool plainCopy = rop == SRCCOPY && from->format() == QImage::Format_RGB32;
    std::vector<QRgb> row(sameImage && !plainCopy ? static_cast<std::size_t>(count) : 0);
    const bool upward = sameImage && y > ySource;
    for (int i = 0; i < endRow - firstRow; ++i)
    {
        const int r = upward ? endRow - 1 - i : firstRow + i;
        QRgb* out = reinterpret_cast<QRgb*>(target->scanLine(y + r)) + x + firstCol;
        const QRgb* in =
            reinterpret_cast<const QRgb*>(from->constScanLine(ySource + r)) + xSource + firstCol;
        if (plainCopy)
        {
            std::memmove(out, in, static_cast<std::size_t>(count) * sizeof(QRgb));
            continue;
        }
        if (sameImage)
        {
            std::copy(in, in + count, row.data());
            in = row.data();
        }
        switch (rop)
        {
        case SRCCOPY:
            for (int col = 0; col < count; ++col)
                out[col] = in[col] | 0xff000000u;
            break;
        case SRCAND:
            for (int col = 0; col < count; ++col)
                out[col] = (out[col] & in[col]) | 0xff000000u;
            break;
        default:
            for (int col = 0; col < count; ++col)
                out[col] = out[col] | in[col] | 0xff000000u;
            break;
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
    if (area.isEmpty())
    {
        Touched(this);
        return;
    }
    const QRgb value = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    // The area as an image of its own over the same memory: the toolkit's fill writes whole rows
    // at once.
    QImage view(target->scanLine(area.top()) + area.left() * 4, area.width(), area.height(),
                target->bytesPerLine(), target->format());
    view.fill(value);
    Touched(this);
}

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
    const QPoint at(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
    if (x < 0 || y < 0 || !target->rect().contains(at))
        return CLR_INVALID;
    const QRgb value = target->pixel(at);
    return RGB(qRed(value), qGreen(value), qBlue(value));
}

namespace platform
{
void Touched(const CDC* dc)
{
    if (dc->m_hDC != nullptr && dc->m_hDC->window != nullptr && dc->m_hDC->changed != nullptr)
        dc->m_hDC->changed(dc->m_hDC->window);
}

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

HDC AttachSurfaceDC(CDC* dc, QImage* surface, HWND window, void (*changed)(HWND))
{
    if (surface == nullptr)
        return nullptr;
    dc->DeleteDC();
    dc->m_hDC = new HDC__;
    dc->m_hDC->owner = dc;
    dc->m_hDC->target = surface;
    dc->m_hDC->window = window;
    dc->m_hDC->changed = changed;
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
            dc->m_hDC->window = nullptr;
        }
}
} // namespace platform
