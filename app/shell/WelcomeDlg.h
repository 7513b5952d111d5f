// The greeting on a machine that has not been branded: Brand Now goes on to the sheet, Brand
// Later (once the reminder is acknowledged) ends the program without it.
#pragma once

#include "platform/user/application/Afx.h"

class CWelcomeDlg : public CDialog
{
public:
    explicit CWelcomeDlg(CWnd* parent = nullptr);
    ~CWelcomeDlg() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;

    afx_msg void OnBrandLater();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
};
