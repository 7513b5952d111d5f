// CPasswordPromptDlg: asks for the current branding password and has the firmware confirm it
// before anything the password guards goes ahead. The check is a ChangePassword with the typed
// text as both the current and the new password: the firmware takes it only when the text is
// its password, and then nothing changes.
#pragma once

#include "app/firmware/RequestBlock.h"
#include "app/password/SecretEdit.h"
#include "platform/user/application/Afx.h"

class CPasswordPromptDlg : public CDialog
{
public:
    explicit CPasswordPromptDlg(CWnd* parent = nullptr);
    ~CPasswordPromptDlg() override;

    // After IDOK the verified password as typed (without the spaces added for the firmware);
    // after IDCANCEL empty.
    CString m_strPassword;
    // One block for the object's life, for every showing.
    SMIDEV_BLOCK* m_pBlock = nullptr;
    HKL m_hUsLayout = nullptr;
    // The password field: wiped when it goes.
    CSecretEdit m_editPassword;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnChangePassword();
    afx_msg void OnSetFocusPassword();

    DECLARE_MESSAGE_MAP()
};
