#include "app/password/NewPasswordDlg.h"

#include "app/firmware/Requests.h"
#include "app/password/PasswordPromptDlg.h"
#include "app/password/Secrets.h"
#include "app/password/UsKeyboardLayout.h"
#include "app/res/Resource.h"
#include "platform/kernel/MbString.h"

namespace
{
constexpr UINT kLayoutTimer = 1;
constexpr UINT kLayoutDelay = 1000; // ms
constexpr int kMaxPassword = 12;
// The firmware knows these modes: 0 at no other time, 1 at every start, 2 after a power loss.
constexpr int kHighestMode = 2;
} // namespace

BEGIN_MESSAGE_MAP(CNewPasswordDlg, CDialog)
ON_WM_TIMER()
ON_EN_CHANGE(IDC_NEW_PASSWORD, OnChangePassword)
ON_EN_CHANGE(IDC_CONFIRM_PASSWORD, OnChangePassword)
END_MESSAGE_MAP()

CNewPasswordDlg::CNewPasswordDlg(CWnd* parent) : CDialog(IDD_NEW_PASSWORD, parent) {}

CNewPasswordDlg::~CNewPasswordDlg()
{
    // Only a window that ended some other way than OK or Cancel still holds its block.
    WipeAndFreeRequestBlock(m_pBlock);
}

void CNewPasswordDlg::DoDataExchange(CDataExchange* pDX)
{
    const bool filling = !pDX->m_bSaveAndValidate;
    const bool nested = m_bFillingControls;
    if (filling)
        m_bFillingControls = true;
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NEW_PASSWORD, m_editNewPassword);
    DDX_Control(pDX, IDC_CONFIRM_PASSWORD, m_editConfirmPassword);
    DDX_Text(pDX, IDC_NEW_PASSWORD, m_strNewPassword);
    DDV_MaxChars(pDX, m_strNewPassword, kMaxPassword);
    DDX_Text(pDX, IDC_CONFIRM_PASSWORD, m_strConfirmPassword);
    DDV_MaxChars(pDX, m_strConfirmPassword, kMaxPassword);
    DDX_Radio(pDX, IDC_ASK_NEVER, m_nAskMode);
    if (filling)
        m_bFillingControls = nested;
}

BOOL CNewPasswordDlg::OnInitDialog()
{
    // Each showing loads the layout afresh, a second after it opens.
    m_hUsLayout = nullptr;
    CDialog::OnInitDialog();

    CString caption;
    caption.LoadString(IDS_CHANGE_PASSWORD);
    SetWindowText(caption);

    m_pBlock = AllocRequestBlock();

    BYTE mode = 0;
    if (ReadPasswordMode(m_hWnd, m_pBlock, mode))
    {
        m_nAskMode = mode;
        UpdateData(FALSE);
    }

    SetDlgItemText(IDC_NEW_PASSWORD, "");
    SetDlgItemText(IDC_CONFIRM_PASSWORD, "");

    BYTE powerLoss = 0;
    if (!ReadPowerLossSupport(m_hWnd, m_pBlock, powerLoss) || powerLoss != 1)
        GetDlgItem(IDC_ASK_AFTER_POWER_LOSS)->EnableWindow(FALSE);

    SetTimer(kLayoutTimer, kLayoutDelay);
    return TRUE;
}

void CNewPasswordDlg::OnTimer(UINT nIDEvent)
{
    (void)nIDEvent;
    m_hUsLayout = LoadUsKeyboardLayout();
    KillTimer(kLayoutTimer);
}

void CNewPasswordDlg::OnChangePassword()
{
    if (!m_bFillingControls)
        UpdateData(TRUE);
}

void CNewPasswordDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;

    if (m_strNewPassword.IsEmpty() || m_strConfirmPassword.IsEmpty())
    {
        CString text;
        CString caption;
        text.LoadString(IDS_ENTER_A_PASSWORD);
        caption.LoadString(IDS_PASSWORD_ERROR_CAPTION);
        MessageBox(text, caption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    if (_mbscmp(
            reinterpret_cast<const unsigned char*>(static_cast<LPCSTR>(m_strNewPassword)),
            reinterpret_cast<const unsigned char*>(static_cast<LPCSTR>(m_strConfirmPassword))) != 0)
    {
        CString text;
        CString caption;
        text.LoadString(IDS_PASSWORD_MISMATCH);
        caption.LoadString(IDS_PASSWORD_ERROR);
        MessageBox(text, caption, MB_OK | MB_ICONEXCLAMATION);
        SetDlgItemText(IDC_NEW_PASSWORD, "");
        SetDlgItemText(IDC_CONFIRM_PASSWORD, "");
        m_strNewPassword.Empty();
        m_strConfirmPassword.Empty();
        GetDlgItem(IDC_NEW_PASSWORD)->SetFocus();
        return;
    }

    PadPassword(m_strNewPassword);
    PadPassword(m_strConfirmPassword);

    BeginWaitCursor();
    PadPassword(m_strOldPassword);
    BYTE status = 0;
    BOOL changed =
        ChangePassword(m_hWnd, m_pBlock, m_strOldPassword, m_strConfirmPassword, &status);
    // Only the firmware's own refusal says that a password is set: a request that did not reach
    // it (the library's codes, no request block) says nothing of the password, and is told as
    // any failed change.
    if (!changed && m_bAskCurrentWhenRefused && IsEmptyPassword(m_strOldPassword) &&
        RefusedByFirmware(status))
    {
        EndWaitCursor();
        // Cancelled: nothing more is sent; the owner is told that the password was not set, and
        // the dialog stays open with their text.
        const BOOL confirmed = AskCurrentPassword();
        BeginWaitCursor();
        if (confirmed)
            changed = ChangePassword(m_hWnd, m_pBlock, m_strOldPassword, m_strConfirmPassword);
    }
    if (!changed)
    {
        AfxMessageBox(IDS_PASSWORD_NOT_UPDATED, MB_OK);
        EndWaitCursor();
        return;
    }

    // With no button checked (a mode the firmware reported that none of them stands for), the
    // exchange gives no mode at all; 0 is sent then: the one mode every machine takes, and the
    // one that never makes the power-on screen ask for a password the owner did not choose to
    // be asked for there. The password itself is set either way.
    const int mode = m_nAskMode >= 0 && m_nAskMode <= kHighestMode ? m_nAskMode : 0;
    WritePasswordMode(m_hWnd, m_pBlock, m_strConfirmPassword, static_cast<BYTE>(mode));

    WipeAndFreeRequestBlock(m_pBlock);
    EndWaitCursor();
    RestoreKeyboardLayout(m_hUsLayout);
    CDialog::OnOK();
}

BOOL CNewPasswordDlg::IsEmptyPassword(const CString& padded)
{
    for (int i = 0; i < padded.GetLength(); ++i)
        if (padded.GetAt(i) != ' ')
            return FALSE;
    return TRUE;
}

BOOL CNewPasswordDlg::AskCurrentPassword()
{
    // The prompt loads, activates and unloads the US English layout itself: this dialog gives
    // its own back first, so the thread's list of layouts stays as the owner had it, and loads
    // it again afterwards (unless its timer has not loaded it yet).
    const bool hadLayout = m_hUsLayout != nullptr;
    RestoreKeyboardLayout(m_hUsLayout);
    CPasswordPromptDlg prompt(nullptr);
    const BOOL confirmed = prompt.DoModal() == IDOK;
    if (hadLayout)
        m_hUsLayout = LoadUsKeyboardLayout();
    if (!confirmed)
        return FALSE;
    // The firmware has just accepted this password as its current one.
    WipeString(m_strOldPassword);
    m_strOldPassword = prompt.m_strPassword;
    WipeString(prompt.m_strPassword);
    PadPassword(m_strOldPassword);
    return TRUE;
}

void CNewPasswordDlg::OnCancel()
{
    RestoreKeyboardLayout(m_hUsLayout);
    WipeAndFreeRequestBlock(m_pBlock);
    CDialog::OnCancel();
}
