// GDI: device contexts, bitmaps, brushes and fonts over Qt images. A memory device context draws
// into the bitmap selected into it; a window's device context is an off-screen surface that the
// window shows on its next paint (Qt paints only inside paint events). Raster operations:
// SRCCOPY, SRCAND, SRCPAINT, per colour channel as on a true-colour display.
#pragma once

#include "platform/kernel/CString.h"
#include "platform/user/base/MessageMap.h"
#include "platform/user/base/UserTypes.h"

#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u

// Text, fonts and colours (GdiText.cpp)
#define MM_TEXT 1
#define ETO_OPAQUE 0x0002u
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0
#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define SM_CXICON 11
#define SM_CYICON 12

// Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5

struct BITMAP
{
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

class CWnd;
class CDC;

class CSize : public SIZE
{
public:
    CSize() : SIZE{0, 0} {}
    CSize(int width, int height) : SIZE{width, height} {}
};

// The system's colours (COLOR_*) from the style's palette, as RGB.
COLORREF GetSysColor(int index);
// SM_CXICON / SM_CYICON: 32, the size of a large icon; 0 for anything else.
int GetSystemMetrics(int index);

class CGdiObject : public CObject
{
public:
    CGdiObject() = default;
    ~CGdiObject() override;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    HGDIOBJ m_hObject = nullptr;
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL DeleteObject();
};

class CBitmap : public CGdiObject
{
public:
    // Bitmap resource `id` of the program (":/res/bitmap/<id>.bmp"); FALSE when it has none.
    BOOL LoadBitmap(UINT id);
    // A bitmap of the size given, in the display's colour depth, black.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    int GetBitmap(BITMAP* info) const;
    operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }
};

class CBrush : public CGdiObject
{
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    BOOL CreateSolidBrush(COLORREF colour);
};

// A logical font. The period's faces resolve to their metric twins (Liberation Mono for
// "Courier New", Liberation Sans for "Arial", Liberation Serif for "Times New Roman"), so that
// text keeps the widths the layout was made for; an unknown face is asked of the system as it is.
// A positive height is the character cell (ascent + descent), a negative one the character
// height, both in pixels. Default quality draws without anti-aliasing, as the period's screens.
class CFont : public CObject
{
public:
    CFont() = default;
    ~CFont() override;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    HFONT m_hFont = nullptr;
    HFONT GetSafeHandle() const { return m_hFont; }
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR faceName);
    BOOL DeleteObject();
};

class CDC : public CObject
{
public:
    CDC();
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }
    static CDC* FromHandle(HDC dc);

    // A memory context for bitmaps compatible with `dc` (nullptr: the screen); it holds a 1 x 1
    // monochrome bitmap until one is selected.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    // Return the object previously selected (nullptr when none was, or on failure).
    CBitmap* SelectObject(CBitmap* bitmap);
    CBrush* SelectObject(CBrush* brush);
    CGdiObject* SelectStockObject(int index);

    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource,
                DWORD rop);
    void FillSolidRect(LPCRECT rect, COLORREF colour);
    void FillRect(LPCRECT rect, CBrush* brush);

    // The pixel at (x, y), for tests and for the later drawing calls; CLR_INVALID outside.
    COLORREF GetPixel(int x, int y) const;

    // Text. The background mode is always opaque: each text stands on a box of the background
    // colour as wide as its advance and as high as the font's cell. Text is ANSI.
    CFont* SelectObject(CFont* font);
    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_textColour; }
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return m_backColour; }
    // Only MM_TEXT (one logical unit is one pixel, y downwards) exists.
    int SetMapMode(int mode);
    BOOL TextOut(int x, int y, LPCSTR text, int count);
    BOOL TextOut(int x, int y, const CString& text);
    // ETO_OPAQUE fills `rect` with the background colour first; the text is then drawn as by
    // TextOut. Character widths are the font's own (`widths` must be nullptr).
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                    const int* widths);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text,
                    const int* widths);
    CSize GetTextExtent(LPCSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const;

    // Shapes: outlined with the pen (one pixel, black: the default pen is the only one) and
    // filled with the selected brush (the white stock brush when none was selected); the right
    // and bottom edges are outside, as in the original.
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect);
    // The dotted focus rectangle, drawn by inverting: a second call removes it.
    void DrawFocusRect(LPCRECT rect);
    // The large (32 x 32) image of the icon, with its transparency.
    BOOL DrawIcon(int x, int y, HICON icon);

private:
    COLORREF m_textColour = 0x000000u;
    COLORREF m_backColour = 0xFFFFFFu;
    CFont* m_pFont = nullptr; // nullptr: the system font
};
#define CLR_INVALID 0xFFFFFFFFu
