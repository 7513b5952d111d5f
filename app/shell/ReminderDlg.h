// Shown after Brand Later: urges the owner to brand soon.
#pragma once

#include "platform/user/application/Afx.h"

class CReminderDlg : public CDialog
{
public:
    explicit CReminderDlg(CWnd* parent = nullptr);
    ~CReminderDlg() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
};
