// The sheet and its page against a firmware double on the SMI ports (no emulated machine): what
// the machine cannot show, such as the wait cursor while the firmware has a request, or a
// firmware that hands the data area back untouched.
#include "app/firmware/Requests.h"
#include "app/res/Resource.h"
#include "app/shell/BrandingApp.h"
#include "app/shell/MySheet.h"
#include "platform/user/desktop/WaitCursor.h"
#include "tests/support/FirmwareDouble.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using kvltest::DialogWindow;
using kvltest::Window;
using password_test::FirmwareDouble;
using password_test::Request;

bool Is(const Request& request, BYTE function, BYTE item)
{
    return request.function == function && request.subFunction == item;
}

// The first branding's writes run under the wait cursor, which is off again before the sheet
// closes; the requests before them (the dialogs' reads) do not.
TEST(SheetOnFirmwareDouble, TheWritesRunUnderTheWaitCursor)
{
    kvltest::TestApplication();
    FirmwareDouble firmware;
    firmware.brandingText = password_test::Encoded("314159265358");
    CBrandingApp app;
    ASSERT_EQ(app.m_bSupported, TRUE);
    ASSERT_EQ(app.m_bBranded, FALSE);
    CMySheet sheet("Korvel Markwise");
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;

    kvltest::Scenario scenario;
    scenario.AllowModeless(IDD_PROGRESS);
    scenario.Expect(kvltest::SheetWindow("Korvel Markwise"),
                    [](Window& w)
                    {
                        w.Type(IDC_NAME, "Ada Byron");
                        w.Click(IDOK);
                    });
    scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                    [](Window& w)
                    {
                        w.Type(IDC_NEW_PASSWORD, "Secret1");
                        w.Type(IDC_CONFIRM_PASSWORD, "Secret1");
                        w.Click(IDOK);
                    });
    scenario.Expect(DialogWindow(IDD_FALLBACK_PASSWORD), [](Window& w) { w.Click(IDOK); });
    sheet.DoModal();
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
    EXPECT_EQ(platform::WaitCursorDepth(), 0);

    int writes = 0;
    for (const Request& request : firmware.requests)
    {
        const bool write = Is(request, SMIDEV_FUNCTION_WRITE, SMIDEV_ITEM_BRANDING_TEXT) ||
                           Is(request, SMIDEV_FUNCTION_WRITE, SMIDEV_ITEM_BRANDING_STATUS);
        const bool passwordChange = Is(request, SMIDEV_FUNCTION_WRITE, SMIDEV_ITEM_PASSWORD) ||
                                    Is(request, SMIDEV_FUNCTION_WRITE, SMIDEV_ITEM_PASSWORD_MODE);
        writes += write ? 1 : 0;
        EXPECT_EQ(request.waitCursor, write || passwordChange) << request.Describe();
    }
    EXPECT_EQ(writes, 2);
}

// A firmware that leaves the data area of ReadBrandingText as it came hands back what the page
// put there first, "Uninitialised Data": a text without a line end, so the page shows three
// empty fields and takes its first character as the colour.
TEST(SheetOnFirmwareDouble, PageReadsOverTheUninitialisedDataPrefill)
{
    kvltest::TestApplication();
    FirmwareDouble firmware;
    firmware.brandingStatus = SMIDEV_BRANDED;
    firmware.brandingTextUntouched = true;
    CBrandingApp app;
    ASSERT_EQ(app.m_bBranded, TRUE);
    CBranding page;
    EXPECT_EQ(page.m_strStoredRecord, "Uninitialised Data");
    EXPECT_EQ(page.m_nColour, 'U');
    EXPECT_TRUE(page.m_strName.IsEmpty());
    EXPECT_TRUE(page.m_strAddress.IsEmpty());
    EXPECT_TRUE(page.m_strTelephone.IsEmpty());
}
} // namespace
