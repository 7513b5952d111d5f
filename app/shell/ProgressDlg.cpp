#include "app/shell/ProgressDlg.h"

#include "app/res/Resource.h"
#include "platform/user/QtBridge.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <QWindow>

BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg(CWnd* parent) : CDialog(IDD_PROGRESS, nullptr), m_pParent(parent) {}

CProgressDlg::~CProgressDlg() = default;

namespace
{
// A new window can be painted only once the window system has mapped it, which it reports
// through the event loop. The windows layer's UpdateWindow paints only a window that is mapped
// already, so wait here for the mapping (no input is handled meanwhile), a second at most.
void WaitUntilMapped(HWND hwnd)
{
    QWidget* widget = platform::WidgetOf(hwnd);
    if (widget == nullptr)
        return;
    const QDeadlineTimer deadline(1000);
    while (!deadline.hasExpired() &&
           (widget->windowHandle() == nullptr || !widget->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}
} // namespace

BOOL CProgressDlg::Create()
{
    const BOOL created = CDialog::Create(IDD_PROGRESS, nullptr);
    // The firmware writes that follow hold the thread, so nothing would paint the window while
    // they run: paint it now.
    if (created)
    {
        WaitUntilMapped(m_hWnd);
        RedrawWindow(nullptr, nullptr,
                     RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
    }
    return created;
}

void CProgressDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    CString caption;
    caption.LoadString(IDS_PLEASE_WAIT);
    SetWindowText(caption);
    return TRUE;
}
