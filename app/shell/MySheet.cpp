#include "app/shell/MySheet.h"

#include "app/firmware/OwnerRecord.h"
#include "app/firmware/Requests.h"
#include "app/owner/PreviewDlg.h"
#include "app/password/FallbackPasswordDlg.h"
#include "app/password/PasswordPromptDlg.h"
#include "app/password/Secrets.h"
#include "app/res/Resource.h"
#include "app/shell/BrandingApp.h"
#include "app/shell/ProgressDlg.h"
#include "platform/user/desktop/Registry.h"

IMPLEMENT_DYNAMIC(CMySheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CMySheet, CPropertySheet)
ON_COMMAND(IDOK, OnOK)
ON_WM_HELPINFO()
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

namespace
{
CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The form of the commit: the application's answer at start-up holds for the whole run.
BOOL MachineBranded()
{
    const auto* app = dynamic_cast<const CBrandingApp*>(AfxGetApp());
    return app != nullptr && app->m_bBranded == TRUE;
}
} // namespace

CMySheet::CMySheet(LPCSTR caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage), m_dlgNewPassword(nullptr)
{
    AddPage(&m_pageOwnerDetails);
    m_pageOwnerDetails.m_psp.pszTemplate = MAKEINTRESOURCE(IDD_BRANDING);
    const CString tabCaption = LoadText(IDS_OWNER_DETAILS);
    m_pageOwnerDetails.m_psp.pszTitle = static_cast<const char*>(tabCaption);
    m_pageOwnerDetails.m_psp.dwFlags |= PSP_USETITLE;
    m_pBlock = AllocRequestBlock();
    // An interrupted first branding left a password in the firmware: the dialog then asks the
    // owner for it instead of refusing every later attempt.
    m_dlgNewPassword.m_bAskCurrentWhenRefused = TRUE;
}

CMySheet::~CMySheet()
{
    if (m_pProgressDlg != nullptr)
    {
        m_pProgressDlg->DestroyWindow();
        delete m_pProgressDlg;
        m_pProgressDlg = nullptr;
    }
    // The block last carried a password (the one a re-branding was written with); the dialog
    // holds the one this run set.
    WipeAndFreeRequestBlock(m_pBlock);
    WipeString(m_dlgNewPassword.m_strOldPassword);
    WipeString(m_dlgNewPassword.m_strNewPassword);
    WipeString(m_dlgNewPassword.m_strConfirmPassword);
}

BOOL CMySheet::AllFieldsEmpty() const
{
    return m_pageOwnerDetails.m_strName.IsEmpty() && m_pageOwnerDetails.m_strAddress.IsEmpty() &&
           m_pageOwnerDetails.m_strTelephone.IsEmpty();
}

void CMySheet::OnOK()
{
    // Posted, not sent: an open preview closes when the sequence shows its first window, or
    // with the sheet.
    m_pageOwnerDetails.PostMessage(WM_CLOSE_PREVIEW, 1, 0);

    if (MachineBranded())
        CommitRebranding();
    else
        CommitFirstBranding();
}

void CMySheet::CommitFirstBranding()
{
    if (AllFieldsEmpty())
    {
        MessageBox(LoadText(IDS_NO_DETAILS), LoadText(IDS_SHEET_TITLE), MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    // After a failed write the password is set and the fall-back password was noted in this
    // run: OK tries the writes again. (The fall-back password cannot be read again once the
    // details are written.)
    if (!m_bReadyToWrite)
    {
        // Cancelled: nothing has been written; the next OK shows the same dialog again.
        if (m_dlgNewPassword.DoModal() != IDOK)
            return;
        // The firmware now holds this password. Should the branding stop before the details
        // are written, the next OK sends it as the current one; the empty one would be refused.
        m_dlgNewPassword.m_strOldPassword = m_dlgNewPassword.m_strConfirmPassword;

        // Reads the fall-back password while it is made, and reports a failed read itself.
        CFallbackPasswordDlg fallback(nullptr);
        // Not confirmed: the password just set stays set, nothing else is written.
        if (fallback.DoModal() != IDOK)
            return;
        m_bReadyToWrite = TRUE;
    }

    // Before the first branding the firmware takes the details with the empty password. A
    // failed write keeps the sheet open and the program in the log-on start: the owner can try
    // again, or leave it for the next log-on.
    if (!WriteDetails(CString(), TRUE))
        return;
    RemoveRunEntry();
    SendMessage(WM_CLOSE);
}

void CMySheet::CommitRebranding()
{
    // Every OK on a branded machine takes the program out of the log-on start, whatever follows.
    RemoveRunEntry();

    if (AllFieldsEmpty() || m_pageOwnerDetails.m_bModified != TRUE)
    {
        SendMessage(WM_CLOSE);
        return;
    }

    CPasswordPromptDlg prompt(nullptr);
    const int result = prompt.DoModal();
    if (result == IDOK)
    {
        CString password = prompt.m_strPassword;
        WipeString(prompt.m_strPassword);
        const BOOL written = WriteDetails(password, FALSE);
        WipeString(password);
        // Not written: the stored details stay, and the sheet stays open with the owner's.
        if (written)
            SendMessage(WM_CLOSE);
        return;
    }
    // Declined: the fields show the stored details again, unless the owner used Change
    // Password meanwhile, which may have been the reason for the visit.
    if (result == IDCANCEL && m_pageOwnerDetails.m_bPasswordChanged != TRUE)
        m_pageOwnerDetails.RestoreDetails();
}

BOOL CMySheet::WriteDetails(const CString& password, BOOL writeStatus)
{
    // Shown and painted before the writes, which hold the thread: nothing would paint it later.
    m_pProgressDlg = new CProgressDlg(this);
    m_pProgressDlg->Create();

    BeginWaitCursor();
    const CString record =
        BuildOwnerRecord(m_pageOwnerDetails.m_nColour, m_pageOwnerDetails.m_strName,
                         m_pageOwnerDetails.m_strAddress, m_pageOwnerDetails.m_strTelephone);
    BOOL written = WriteBrandingText(m_hWnd, m_pBlock, password, record);
    // The machine is marked branded only once it holds the owner's details.
    if (written && writeStatus)
        written = WriteBrandingStatus(m_hWnd, m_pBlock);
    EndWaitCursor();

    m_pProgressDlg->DestroyWindow();
    delete m_pProgressDlg;
    m_pProgressDlg = nullptr;

    if (!written)
        MessageBox(LoadText(IDS_DETAILS_NOT_WRITTEN), LoadText(IDS_SHEET_TITLE),
                   MB_OK | MB_ICONEXCLAMATION);
    return written;
}

void CMySheet::RemoveRunEntry()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, BRANDING_RUN_KEY, 0, KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, BRANDING_RUN_VALUE);
    RegCloseKey(key);
}

BOOL CMySheet::OnHelpInfo(HELPINFO* pHelpInfo)
{
    WinHelp(pHelpInfo != nullptr ? pHelpInfo->dwContextId : 0, HELP_CONTEXT);
    return FALSE;
}

void CMySheet::OnHelp()
{
    WinHelp(0, HELP_CONTEXT);
}
