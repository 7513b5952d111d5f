// CStatic: static text, icon or bitmap of a template.
// The control itself (its widget, its window procedure and its defaults) is in Static.cpp with
// the class.
#pragma once

#include "platform/user/windows/Wnd.h"

class CStatic : public CWnd
{
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic();
    // Return the previous image (nullptr when there was none).
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;

private:
    HBITMAP m_bitmap = nullptr; // the program keeps the bitmap alive while it is shown
};
