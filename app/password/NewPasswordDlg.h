// CNewPasswordDlg: the owner types a new branding password twice and chooses when the firmware
// asks for it. OK has the firmware change the password, then store the mode; the dialog ends
// with IDOK only when the firmware has taken the password. The sheet (first branding) and the
// Owner Details page (Change Password) each keep one for their whole life, so one object may be
// shown several times.
#pragma once

#include "app/firmware/RequestBlock.h"
#include "app/password/PasswordEdit.h"
#include "platform/user/application/Afx.h"

class CNewPasswordDlg : public CDialog
{
public:
    explicit CNewPasswordDlg(CWnd* parent = nullptr);
    ~CNewPasswordDlg() override;

    CPasswordEdit m_editNewPassword;
    CPasswordEdit m_editConfirmPassword;
    CString m_strNewPassword;
    CString m_strConfirmPassword;
    // The index of the checked radio button, which is the password mode; -1 when none is.
    int m_nAskMode = 0;
    // The firmware's current password, set by the caller before showing; kept padded.
    CString m_strOldPassword;
    SMIDEV_BLOCK* m_pBlock = nullptr;
    HKL m_hUsLayout = nullptr;
    // Set by the first branding's caller: when the firmware itself refuses the empty current
    // password (a first branding interrupted after its password was set), the owner is asked for
    // the password with the password prompt, and the change is sent again with it. A failure of
    // transport, and a cancelled prompt, are told as any failed change. Off, the refusal is told
    // as any other.
    BOOL m_bAskCurrentWhenRefused = FALSE;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnTimer(UINT nIDEvent);
    afx_msg void OnChangePassword();

    DECLARE_MESSAGE_MAP()

private:
    static BOOL IsEmptyPassword(const CString& padded);
    // The password prompt: on its OK the password it confirmed becomes the old password.
    // FALSE when the owner cancelled it.
    BOOL AskCurrentPassword();
    // The windows layer reports EN_CHANGE also while a data exchange fills the fields; a save
    // from the controls at that moment would read the radio group before it is filled.
    bool m_bFillingControls = false;
};
