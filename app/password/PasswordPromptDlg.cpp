#include "app/password/PasswordPromptDlg.h"

#include "app/firmware/Requests.h"
#include "app/password/Secrets.h"
#include "app/password/UsKeyboardLayout.h"
#include "app/res/Resource.h"

namespace
{
constexpr int kMaxPassword = 12;
}

BEGIN_MESSAGE_MAP(CPasswordPromptDlg, CDialog)
ON_EN_CHANGE(IDC_PASSWORD, OnChangePassword)
ON_EN_SETFOCUS(IDC_PASSWORD, OnSetFocusPassword)
END_MESSAGE_MAP()

CPasswordPromptDlg::CPasswordPromptDlg(CWnd* parent) : CDialog(IDD_PASSWORD_PROMPT, parent)
{
    m_pBlock = AllocRequestBlock();
}

CPasswordPromptDlg::~CPasswordPromptDlg()
{
    WipeAndFreeRequestBlock(m_pBlock);
}

void CPasswordPromptDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PASSWORD, m_editPassword);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
    DDV_MaxChars(pDX, m_strPassword, kMaxPassword);
}

BOOL CPasswordPromptDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_PASSWORD, "");

    CString caption;
    caption.LoadString(IDS_CONFIRM_PASSWORD);
    SetWindowText(caption);

    m_hUsLayout = LoadUsKeyboardLayout();
    ReactivateUsKeyboardLayout(m_hUsLayout);
    return TRUE;
}

void CPasswordPromptDlg::OnChangePassword()
{
    UpdateData(TRUE);
}

void CPasswordPromptDlg::OnSetFocusPassword()
{
    // The owner may have switched layouts meanwhile (a message box in between, another window).
    ReactivateUsKeyboardLayout(m_hUsLayout);
}

void CPasswordPromptDlg::OnOK()
{
    // m_strPassword follows the field through EN_CHANGE.
    if (m_strPassword.IsEmpty())
    {
        AfxMessageBox(IDS_PASSWORD_ERROR, MB_ICONEXCLAMATION);
        return;
    }

    PadPassword(m_strPassword);

    BeginWaitCursor();
    const BOOL accepted = ChangePassword(m_hWnd, m_pBlock, m_strPassword, m_strPassword);
    // The block serves every showing of this object (the Owner Details page keeps one for its
    // whole life): the password it carried goes as soon as the firmware has answered.
    WipeRequestBlock(m_pBlock);
    if (!accepted)
    {
        AfxMessageBox(IDS_PASSWORD_ERROR, MB_OK);
        EndWaitCursor();
        WipeString(m_strPassword);
        SetDlgItemText(IDC_PASSWORD, "");
        GetDlgItem(IDC_PASSWORD)->SetFocus();
        return;
    }

    GetDlgItemText(IDC_PASSWORD, m_strPassword);
    EndWaitCursor();
    RestoreKeyboardLayout(m_hUsLayout);
    EndDialog(IDOK);
}

void CPasswordPromptDlg::OnCancel()
{
    WipeString(m_strPassword);
    RestoreKeyboardLayout(m_hUsLayout);
    CDialog::OnCancel();
}
