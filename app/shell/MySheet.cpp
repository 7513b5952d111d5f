#include "app/shell/MySheet.h"

#include "app/res/Resource.h"
#include "app/shell/ProgressDlg.h"

IMPLEMENT_DYNAMIC(CMySheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CMySheet, CPropertySheet)
END_MESSAGE_MAP()

CMySheet::CMySheet(LPCSTR caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
    AddPage(&m_pageOwnerDetails);
    m_pageOwnerDetails.m_psp.pszTemplate = MAKEINTRESOURCE(IDD_BRANDING);
    CString tabCaption;
    tabCaption.LoadString(IDS_OWNER_DETAILS);
    m_pageOwnerDetails.m_psp.pszTitle = static_cast<const char*>(tabCaption);
    m_pageOwnerDetails.m_psp.dwFlags |= PSP_USETITLE;
    m_pBlock = AllocRequestBlock();
}

CMySheet::~CMySheet()
{
    delete m_pProgressDlg;
    m_pProgressDlg = nullptr;
    FreeRequestBlock(m_pBlock);
    m_pBlock = nullptr;
}
