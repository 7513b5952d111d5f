#include "app/shell/WelcomeDlg.h"

#include "app/res/Resource.h"
#include "app/shell/ReminderDlg.h"

BEGIN_MESSAGE_MAP(CWelcomeDlg, CDialog)
ON_BN_CLICKED(IDC_BRAND_LATER, OnBrandLater)
END_MESSAGE_MAP()

CWelcomeDlg::CWelcomeDlg(CWnd* parent) : CDialog(IDD_WELCOME, parent) {}

CWelcomeDlg::~CWelcomeDlg() = default;

void CWelcomeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CWelcomeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString caption;
    caption.LoadString(IDS_REGISTRATION_DOCUMENT);
    SetWindowText(caption);
    // The focus goes to the first tab stop, Brand Now.
    return TRUE;
}

void CWelcomeDlg::OnCancel()
{
    CDialog::OnCancel();
}

void CWelcomeDlg::OnBrandLater()
{
    CReminderDlg reminder(nullptr);
    // Only an acknowledged reminder ends the welcome; Esc or its close box comes back here, where
    // Brand Now is still open to the owner.
    if (reminder.DoModal() == IDOK)
        CDialog::OnCancel();
}
