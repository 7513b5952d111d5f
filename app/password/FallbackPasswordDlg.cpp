#include "app/password/FallbackPasswordDlg.h"

#include "app/firmware/FallbackPassword.h"
#include "app/firmware/Requests.h"
#include "app/password/Secrets.h"
#include "app/res/Resource.h"

namespace
{
// A value shorter than this is no fall-back password.
constexpr int kShortestValue = 10;
constexpr int kGroupLength = 4;
} // namespace

BEGIN_MESSAGE_MAP(CFallbackPasswordDlg, CDialog)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CFallbackPasswordDlg::CFallbackPasswordDlg(CWnd* parent) : CDialog(IDD_FALLBACK_PASSWORD, parent)
{
    m_pBlock = AllocRequestBlock();

    CString text;
    if (ReadBrandingText(nullptr, m_pBlock, text))
        m_strFallback = text;
    WipeString(text);

    // A value of 10 or 11 characters gives that many decoded characters: the last group is
    // shown shorter, and nothing past the end of the value is read. A value that does not
    // decode to the characters of a fall-back password (the owner record a branded or half
    // branded machine hands out) is as unreadable as a short one: nothing of it is shown.
    CString decoded;
    if (m_strFallback.GetLength() >= kShortestValue)
        decoded = DecodeFallbackPassword(m_strFallback);
    if (decoded.IsEmpty() || !IsFallbackPasswordText(decoded))
    {
        WipeString(decoded);
        AfxMessageBox(IDS_NO_FALLBACK, MB_OK);
        return;
    }
    m_strGroup1 = decoded.Mid(0, kGroupLength);
    m_strGroup2 = decoded.Mid(kGroupLength, kGroupLength);
    m_strGroup3 = decoded.Mid(2 * kGroupLength, kGroupLength);
    WipeString(decoded);
}

CFallbackPasswordDlg::~CFallbackPasswordDlg()
{
    // Nothing of the value outlives the dialog.
    WipeString(m_strGroup1);
    WipeString(m_strGroup2);
    WipeString(m_strGroup3);
    WipeString(m_strFallback);
    WipeAndFreeRequestBlock(m_pBlock);
}

void CFallbackPasswordDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FALLBACK_GROUP1, m_editGroup1);
    DDX_Control(pDX, IDC_FALLBACK_GROUP2, m_editGroup2);
    DDX_Control(pDX, IDC_FALLBACK_GROUP3, m_editGroup3);
    DDX_Text(pDX, IDC_FALLBACK_GROUP1, m_strGroup1);
    DDX_Text(pDX, IDC_FALLBACK_GROUP2, m_strGroup2);
    DDX_Text(pDX, IDC_FALLBACK_GROUP3, m_strGroup3);
}

BOOL CFallbackPasswordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString caption;
    caption.LoadString(IDS_FALLBACK_PASSWORD);
    SetWindowText(caption);
    return TRUE;
}

void CFallbackPasswordDlg::OnHelp()
{
    WinHelp(0, HELP_CONTEXT);
}
