// The application object: asks the firmware once, at construction, whether this machine supports
// branding and whether it is branded, then decides at start-up which window comes first.
#pragma once

#include "app/firmware/RequestBlock.h"
#include "platform/user/application/Afx.h"

class CBrandingApp : public CWinApp
{
public:
    CBrandingApp();
    ~CBrandingApp() override;

    BOOL InitInstance() override;

    // 1 when the firmware reported the branding status byte 1.
    BOOL m_bBranded = FALSE;
    // The status byte the firmware returned; 0 when the query failed.
    int m_nStatus = 0;
    // The application's own request block, used for the status query only.
    SMIDEV_BLOCK* m_pBlock = nullptr;
    // 1 when the status query succeeded: the machine has the firmware support.
    BOOL m_bSupported = FALSE;

    DECLARE_MESSAGE_MAP()
};

// The section and entry of the per-user profile that record the first start.
#define BRANDING_PROFILE_SECTION "Options"
#define BRANDING_PROFILE_FIRST_BOOT "FirstBoot"
