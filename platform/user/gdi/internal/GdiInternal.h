// Inside the layer: what GDI handles stand for. A device context draws into one image: the
// bitmap selected into a memory context, a window's off-screen surface, or an image the layer
// lends it (an owner-drawn entry).
#pragma once

#include "platform/user/gdi/Gdi.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <optional>

struct HGDIOBJ__
{
    enum class Kind
    {
        Bitmap,
        Brush
    } kind;
    QImage image;  // bitmaps
    QColor colour; // brushes
    bool stock = false;
};

struct HDC__
{
    CDC* owner = nullptr;
    QImage* target = nullptr;        // where drawing goes
    HWND window = nullptr;           // a window's context: its surface, shown on the next paint
    void (*changed)(HWND) = nullptr; // tells the window that its surface changed
    CBitmap* selectedBitmap = nullptr;
    CBrush* selectedBrush = nullptr;
    CBitmap defaultBitmap; // what a memory context holds before a bitmap is selected
    // The font the context starts with: a control's own font for an owner-drawn entry, else the
    // system font.
    std::optional<QFont> font;
};

namespace platform
{
// A device context over an image the caller owns, for as long as this object lives; `font` is
// the font it starts with (the control's, for an owner-drawn entry).
class ImageDC
{
public:
    explicit ImageDC(QImage& image, std::optional<QFont> font = std::nullopt);
    ~ImageDC();
    HDC Handle() const { return dc_->m_hDC; }
    CDC* Dc() const { return dc_; }

private:
    CDC* dc_;
};

// The image's device pixels per logical unit: the window's ratio for its surface and for an
// owner-drawn entry, which are drawn as sharp as the toolkit's own text; 2 for a bitmap of the 2x
// form; 1 for other bitmaps.
inline qreal PixelRatio(const QImage& image)
{
    return image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
}

// Makes `dc` a context over a window's surface (nullptr for no surface): drawing through it calls
// `changed` with the window, until ReleaseWindowDCs.
HDC AttachSurfaceDC(CDC* dc, QImage* surface, HWND window, void (*changed)(HWND));
// After drawing through `dc`: a window's context tells its window.
void Touched(const CDC* dc);
// The window is gone: its contexts draw nowhere from now on.
void ReleaseWindowDCs(HWND hwnd);
} // namespace platform
