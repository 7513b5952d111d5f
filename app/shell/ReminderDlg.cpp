#include "app/shell/ReminderDlg.h"

#include "app/res/Resource.h"

BEGIN_MESSAGE_MAP(CReminderDlg, CDialog)
END_MESSAGE_MAP()

CReminderDlg::CReminderDlg(CWnd* parent) : CDialog(IDD_REMINDER, parent) {}

CReminderDlg::~CReminderDlg() = default;

void CReminderDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CReminderDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString caption;
    caption.LoadString(IDS_INFORMATION);
    SetWindowText(caption);
    return TRUE;
}
