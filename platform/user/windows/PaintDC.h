#pragma once

#include "platform/user/gdi/Gdi.h"

class CWnd;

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
