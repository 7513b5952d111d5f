#include "app/shell/BrandingApp.h"

#include "app/firmware/Requests.h"
#include "app/res/Resource.h"
#include "app/shell/MySheet.h"
#include "app/shell/WelcomeDlg.h"
#include "platform/user/desktop/WindowDirectory.h"

BEGIN_MESSAGE_MAP(CBrandingApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

namespace
{
// The profile value that marks the first start in a user profile as done; any other value, or
// none, means this start is the first.
constexpr int kFirstBootDone = 1;
constexpr int kFirstBootDefault = 99;
} // namespace

CBrandingApp::CBrandingApp() : CWinApp(nullptr)
{
    // No window exists yet: the answer holds for the whole run, also for a start that ends at
    // once because another instance runs or because this is the first start.
    m_pBlock = AllocRequestBlock();
    if (m_pBlock != nullptr)
    {
        BYTE status = 0;
        if (ReadBrandingStatus(nullptr, m_pBlock, status))
        {
            m_bSupported = TRUE;
            m_nStatus = status;
        }
        else
            m_bSupported = FALSE;
    }
    m_bBranded = m_nStatus == SMIDEV_BRANDED ? TRUE : FALSE;
}

CBrandingApp::~CBrandingApp()
{
    FreeRequestBlock(m_pBlock);
    m_pBlock = nullptr;
}

BOOL CBrandingApp::InitInstance()
{
    Enable3dControls();

    // Another instance is showing its sheet: leave it the machine, and touch nothing.
    CString title;
    title.LoadString(IDS_SHEET_TITLE);
    if (FindWindowA(nullptr, title) != nullptr)
        return FALSE;

    // The profile takes the application name current when the registry key is set.
    CString appName;
    appName.LoadString(IDS_APP_NAME);
    m_pszAppName = static_cast<const char*>(appName);
    SetRegistryKey("Korvel");

    // The first start in a user profile only records itself.
    if (GetProfileInt(BRANDING_PROFILE_SECTION, BRANDING_PROFILE_FIRST_BOOT, kFirstBootDefault) !=
        static_cast<UINT>(kFirstBootDone))
    {
        WriteProfileInt(BRANDING_PROFILE_SECTION, BRANDING_PROFILE_FIRST_BOOT, kFirstBootDone);
        return FALSE;
    }

    if (m_bSupported != TRUE)
    {
        AfxMessageBox(IDS_NO_HARDWARE);
        return FALSE;
    }

    CMySheet sheet(title, nullptr, 0);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.m_psh.dwFlags |= PSH_HASHELP;

    if (!m_bBranded)
    {
        CWelcomeDlg welcome(nullptr);
        if (welcome.DoModal() == IDOK)
            sheet.DoModal();
    }
    else
        sheet.DoModal();

    // No main window: the program ends here, whichever window closed last.
    return FALSE;
}
