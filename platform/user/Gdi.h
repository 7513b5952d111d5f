// GDI: device contexts, bitmaps, brushes and fonts over Qt images. A memory device context draws
// into the bitmap selected into it; a window's device context is an off-screen surface that the
// window shows on its next paint (Qt paints only inside paint events). Raster operations:
// SRCCOPY, SRCAND, SRCPAINT, per colour channel as on a true-colour display.
#pragma once

#include "platform/kernel/CString.h"
#include "platform/user/MessageMap.h"
#include "platform/user/UserTypes.h"

#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u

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
};
#define CLR_INVALID 0xFFFFFFFFu

// The paint context of a window inside WM_PAINT: BeginPaint on construction, EndPaint on
// destruction.
class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

private:
    CWnd* m_pWnd;
};
