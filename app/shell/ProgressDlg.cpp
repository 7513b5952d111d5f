#include "app/shell/ProgressDlg.h"

#include "app/res/Resource.h"

BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg(CWnd* parent) : CDialog(IDD_PROGRESS, nullptr), m_pParent(parent) {}

CProgressDlg::~CProgressDlg() = default;

BOOL CProgressDlg::Create()
{
    // The template is visible from creation, and a window created visible is on screen, painted,
    // when Create returns: the firmware writes that follow hold the thread, so nothing would
    // paint it while they run.
    return CDialog::Create(IDD_PROGRESS, nullptr);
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
