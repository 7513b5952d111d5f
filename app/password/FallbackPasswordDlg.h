// CFallbackPasswordDlg: shows, once, during the first branding, the machine's own fall-back
// password in three groups of four. The firmware hands it out in an encoded form until the
// machine is branded; the value is read and decoded when the object is made, before the window
// opens.
#pragma once

#include "app/firmware/RequestBlock.h"
#include "app/password/SecretEdit.h"
#include "platform/user/application/Afx.h"

class CFallbackPasswordDlg : public CDialog
{
public:
    explicit CFallbackPasswordDlg(CWnd* parent = nullptr);
    ~CFallbackPasswordDlg() override;

    CString m_strGroup1;   // decoded characters 1 to 4
    CString m_strGroup2;   // 5 to 8
    CString m_strGroup3;   // 9 to 12
    CString m_strFallback; // as the firmware gave it (encoded)
    SMIDEV_BLOCK* m_pBlock = nullptr;
    // The fields that show the groups: wiped when they go.
    CSecretEdit m_editGroup1, m_editGroup2, m_editGroup3;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnHelp();

    DECLARE_MESSAGE_MAP()
};
