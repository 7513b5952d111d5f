#include "app/shell/ProgressDlg.h"

#include "app/res/Resource.h"

BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg(CWnd* parent) : CDialog(IDD_PROGRESS, nullptr), m_pParent(parent) {}

CProgressDlg::~CProgressDlg() = default;

BOOL CProgressDlg::Create()
{
    const BOOL created = CDialog::Create(IDD_PROGRESS, nullptr);
    // The firmware writes that follow keep the thread from painting, so paint now.
    if (created)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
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
