// The branding sheet: one page, the Owner Details. Titled "Korvel Markwise", which is also how a
// second start of the program recognises a running one.
#pragma once

#include "app/firmware/RequestBlock.h"
#include "platform/user/Afx.h"

class CProgressDlg;

class CMySheet : public CPropertySheet
{
    DECLARE_DYNAMIC(CMySheet)
public:
    CMySheet(LPCSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CMySheet() override;

    // The Owner Details page, template 129, tab caption string 1.
    CPropertyPage m_pageOwnerDetails;
    // The sheet's own request block, for the details and status writes.
    SMIDEV_BLOCK* m_pBlock = nullptr;
    // The "Please Wait" window while a commit writes to the firmware.
    CProgressDlg* m_pProgressDlg = nullptr;

    DECLARE_MESSAGE_MAP()
};
