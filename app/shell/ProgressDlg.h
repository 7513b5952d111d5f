// The "Please Wait" window shown while the sheet writes to the firmware. Modeless, and on screen
// before the writes begin: they block the user-interface thread, so nothing is painted while
// they run.
#pragma once

#include "platform/user/application/Afx.h"

class CProgressDlg : public CDialog
{
public:
    explicit CProgressDlg(CWnd* parent = nullptr);
    ~CProgressDlg() override;

    // Creates the window from its template (visible from creation) with no parent window, and
    // paints it before returning.
    BOOL Create();

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    // The object that asked for the window (the sheet); kept, not used.
    CWnd* m_pParent = nullptr;

    DECLARE_MESSAGE_MAP()
};
