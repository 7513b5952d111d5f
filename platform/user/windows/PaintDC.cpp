#include "platform/user/windows/PaintDC.h"

#include "platform/user/windows/internal/UpdateRegion.h"
#include "platform/user/windows/internal/WindowRecord.h"
#include "platform/user/windows/internal/WindowSurface.h"

CPaintDC::CPaintDC(CWnd* wnd) : m_pWnd(wnd)
{
    if (wnd == nullptr || !platform::IsLiveWindow(wnd->m_hWnd))
        return;
    // BeginPaint: the window is painted from here on, so its update region is empty.
    platform::ValidateWindow(wnd->m_hWnd);
    platform::AttachWindowDC(this, wnd->m_hWnd);
}

CPaintDC::~CPaintDC() = default;
