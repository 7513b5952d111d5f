// The branding sheet: one page, the Owner Details. Titled "Korvel Markwise", which is also how a
// second start of the program recognises a running one.
//
// Its OK is the commit: the one place where the owner details and the branded status are
// written, and where the program takes itself out of the log-on start. The sheet handles IDOK
// itself; the page is never asked to validate or apply, and the sheet closes only when the
// commit closes it.
#pragma once

#include "app/firmware/RequestBlock.h"
#include "app/owner/Branding.h"
#include "app/password/NewPasswordDlg.h"
#include "platform/user/application/Afx.h"

class CProgressDlg;

// The value of the machine-wide Run key that starts the program at every log-on until the
// machine is branded.
#define BRANDING_RUN_KEY "Software\\Microsoft\\Windows\\CurrentVersion\\Run"
#define BRANDING_RUN_VALUE "Branding"

class CMySheet : public CPropertySheet
{
    DECLARE_DYNAMIC(CMySheet)
public:
    CMySheet(LPCSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CMySheet() override;

    // The Owner Details page, template 129, tab caption string 1.
    CBranding m_pageOwnerDetails;
    // The new password dialog of the first branding. One object for the sheet's life, so every
    // OK shows the same dialog. Its old password starts empty (the all-space password of a
    // machine that was never branded); once it has set a password, that one is its old password
    // for the rest of the run, and a refused empty password makes it ask the owner for theirs.
    CNewPasswordDlg m_dlgNewPassword;
    // The sheet's own request block, for the details and status writes.
    SMIDEV_BLOCK* m_pBlock = nullptr;
    // The "Please Wait" window while a commit writes to the firmware.
    CProgressDlg* m_pProgressDlg = nullptr;
    // First branding: the password was set and the fall-back password noted in this run, and a
    // write then failed. The next OK goes straight to the writes.
    BOOL m_bReadyToWrite = FALSE;

    // Deletes the Run value "Branding". Nothing is reported: a value that stays only means that
    // the program starts again at the next log-on.
    void RemoveRunEntry();

    afx_msg void OnOK();
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    afx_msg void OnHelp();

protected:
    DECLARE_MESSAGE_MAP()

private:
    void CommitFirstBranding();
    void CommitRebranding();
    BOOL AllFieldsEmpty() const;
    // The progress window, the wait cursor and the writes: the details, then (first branding)
    // the branded status, which is not written when the details were not. A failed write is
    // told in a message box on the sheet; FALSE then.
    BOOL WriteDetails(const CString& password, BOOL writeStatus);
};
