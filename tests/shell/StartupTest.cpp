// The start-up decisions of the application object, row by row, on the emulated machine of this
// test's own folder: each case sets the profile and the machine, constructs a CBrandingApp (which
// queries the firmware), runs InitInstance and compares the windows that showed.
#include "app/res/Resource.h"
#include "app/shell/BrandingApp.h"
#include "platform/kernel/Kernel.h"
#include "tests/support/Scenario.h"
#include "tests/support/Shell.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace
{
using kvltest::Key;
using kvltest::Window;

const char kNoHardware[] = "Fingerprinting requires hardware support, which has not been found.\r\n"
                           "Please ensure that you are running this software on the correct "
                           "machine.";

enum class Outcome
{
    Silent,     // nothing shown
    NoHardware, // message string 102
    Welcome,    // the welcome dialog first
    Sheet       // the sheet at once
};

struct StartupCase
{
    const char* name;
    std::optional<int> firstBoot; // nullopt: no profile at all
    int status;                   // branding status byte of the machine
    bool statusFault;             // the status query fails (status 170)
    Outcome outcome;
    bool noBlock = false; // no request block could be obtained: nothing is asked
};

class Startup : public ::testing::TestWithParam<StartupCase>
{
protected:
    void SetUp() override
    {
        kvltest::TestApplication();
        shelltest::Machine("init --force");
    }
};

void ExpectOutcome(kvltest::Scenario& scenario, Outcome outcome)
{
    switch (outcome)
    {
    case Outcome::Silent:
        break;
    case Outcome::NoHardware:
        scenario.Expect(kvltest::MessageBoxWindow("Branding"),
                        [](Window& w)
                        {
                            EXPECT_EQ(w.MessageText(), kNoHardware);
                            EXPECT_EQ(w.MessageType(), MB_OK);
                            w.Press(Key::Enter);
                        });
        break;
    case Outcome::Welcome:
        scenario.Expect(kvltest::DialogWindow(IDD_WELCOME),
                        [](Window& w) { w.Press(Key::Escape); });
        break;
    case Outcome::Sheet:
        scenario.Expect(kvltest::SheetWindow("Korvel Markwise"),
                        [](Window& w) { w.Click(IDCANCEL); });
        break;
    }
}

TEST_P(Startup, DecidesInOrder)
{
    const StartupCase& c = GetParam();
    shelltest::Machine("set status " + std::to_string(c.status));
    if (c.statusFault)
        shelltest::Machine("fault add ReadBrandingStatus 170");
    shelltest::SetFirstBoot(c.firstBoot);
    const std::optional<std::string> profileBefore = shelltest::ProfileText();
    const int queriesBefore = shelltest::StatusQueries();
    const bool fails = c.statusFault || c.noBlock;

    kvltest::Scenario scenario;
    ExpectOutcome(scenario, c.outcome);
    {
        if (c.noBlock)
            platform::FailNextGlobalAllocs(1); // the application object's block
        CBrandingApp app;
        // The firmware is asked at construction, whatever InitInstance then decides.
        EXPECT_EQ(shelltest::StatusQueries(), queriesBefore + (c.noBlock ? 0 : 1));
        EXPECT_EQ(app.m_bSupported, fails ? FALSE : TRUE);
        EXPECT_EQ(app.m_nStatus, fails ? 0 : c.status);
        EXPECT_EQ(app.m_bBranded, !fails && c.status == 1 ? TRUE : FALSE);
        EXPECT_FALSE(app.InitInstance());
    }
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();

    if (c.firstBoot != 1)
        EXPECT_EQ(shelltest::FirstBoot(), 1) << "the first start records itself";
    else
        EXPECT_EQ(shelltest::ProfileText(), profileBefore) << "a later start leaves the profile be";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Startup,
    ::testing::Values(
        StartupCase{"FirstBootAbsent", std::nullopt, 0, false, Outcome::Silent},
        StartupCase{"FirstBootAbsentBranded", std::nullopt, 1, false, Outcome::Silent},
        StartupCase{"FirstBootAbsentNoSupport", std::nullopt, 0, true, Outcome::Silent},
        StartupCase{"FirstBoot0", 0, 0, false, Outcome::Silent},
        StartupCase{"FirstBoot2", 2, 1, false, Outcome::Silent},
        StartupCase{"FirstBoot99", 99, 0, false, Outcome::Silent},
        StartupCase{"StatusQueryFails", 1, 0, true, Outcome::NoHardware},
        StartupCase{"StatusQueryFailsOnBrandedMachine", 1, 1, true, Outcome::NoHardware},
        StartupCase{"NoRequestBlock", 1, 1, false, Outcome::NoHardware, true},
        StartupCase{"Branded", 1, 1, false, Outcome::Sheet},
        StartupCase{"NotBranded", 1, 0, false, Outcome::Welcome},
        StartupCase{"StatusTwoIsNotBranded", 1, 2, false, Outcome::Welcome},
        StartupCase{"StatusByteHigh", 1, 255, false, Outcome::Welcome}),
    [](const ::testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

// Brand Now on the welcome dialog goes on to the sheet; the welcome ended without it leaves
// FirstBoot at 1, so the next start greets the owner again.
TEST(StartupWelcome, BrandNowOpensTheSheetAndBrandLaterComesBack)
{
    kvltest::TestApplication();
    shelltest::Machine("init --force");
    shelltest::SetFirstBoot(1);

    {
        kvltest::Scenario scenario;
        scenario.Expect(kvltest::DialogWindow(IDD_WELCOME), [](Window& w) { w.Click(IDOK); });
        scenario.Expect(kvltest::SheetWindow("Korvel Markwise"),
                        [](Window& w) { w.Click(IDCANCEL); });
        CBrandingApp app;
        EXPECT_FALSE(app.InitInstance());
        EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
    }
    for (int start = 0; start < 2; ++start)
    {
        kvltest::Scenario scenario;
        scenario.Expect(kvltest::DialogWindow(IDD_WELCOME),
                        [](Window& w) { w.Click(IDC_BRAND_LATER); });
        scenario.Expect(kvltest::DialogWindow(IDD_REMINDER), [](Window& w) { w.Click(IDOK); });
        CBrandingApp app;
        EXPECT_FALSE(app.InitInstance());
        EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
        EXPECT_EQ(shelltest::FirstBoot(), 1);
    }
}

// The sheet the start-up builds: its title, the buttons its flags give, and the page.
TEST(StartupSheet, TitleButtonsAndPage)
{
    kvltest::TestApplication();
    shelltest::Machine("init --force");
    shelltest::Machine("set status 1");
    shelltest::SetFirstBoot(1);

    kvltest::Scenario scenario;
    scenario.Expect(
        kvltest::SheetWindow("Korvel Markwise"),
        [](Window& w)
        {
            EXPECT_TRUE(w.Visible(IDOK));
            EXPECT_TRUE(w.Visible(IDCANCEL));
            EXPECT_TRUE(w.Visible(ID_HELP));
            EXPECT_EQ(w.Object()->GetDlgItem(ID_APPLY_NOW), nullptr) << "no Apply button";
            auto* sheet = dynamic_cast<CPropertySheet*>(w.Object());
            ASSERT_NE(sheet, nullptr);
            ASSERT_EQ(sheet->GetPageCount(), 1);
            CPropertyPage* page = sheet->GetPage(0);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(page->m_psp.pszTemplate),
                      static_cast<std::uintptr_t>(IDD_BRANDING));
            EXPECT_NE(page->GetDlgItem(IDC_NAME), nullptr) << "the page is built from its template";
            EXPECT_STREQ(static_cast<const char*>(page->m_psp.pszTitle), "Owner Details");
            EXPECT_TRUE(page->m_psp.dwFlags & PSP_USETITLE);
            w.Press(Key::Escape);
        });
    CBrandingApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}
} // namespace
