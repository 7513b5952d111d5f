// The start-up on a PC without the firmware (KVL_MACHINE=none: no device opens, the ports do not
// answer): the first start in a profile still only records itself; from the second on the
// owner is told that the hardware support is missing, and the profile stays as it was.
#include "app/res/Resource.h"
#include "app/shell/BrandingApp.h"
#include "tests/support/Scenario.h"
#include "tests/support/Shell.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

namespace
{
TEST(StartupWithoutMachine, FirstStartRecordsThenHardwareMessage)
{
    kvltest::TestApplication();
    shelltest::SetFirstBoot(std::nullopt);
    {
        kvltest::Scenario scenario; // nothing may show
        CBrandingApp app;
        EXPECT_EQ(app.m_bSupported, FALSE);
        EXPECT_EQ(app.m_nStatus, 0);
        EXPECT_EQ(app.m_bBranded, FALSE);
        EXPECT_FALSE(app.InitInstance());
        EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
    }
    EXPECT_EQ(shelltest::FirstBoot(), 1);

    const auto profile = shelltest::ProfileText();
    {
        kvltest::Scenario scenario;
        scenario.Expect(
            kvltest::MessageBoxWindow("Branding"),
            [](kvltest::Window& w)
            {
                EXPECT_EQ(
                    w.MessageText(),
                    "Fingerprinting requires hardware support, which has not been found.\r\n"
                    "Please ensure that you are running this software on the correct machine.");
                w.Close();
            });
        CBrandingApp app;
        EXPECT_FALSE(app.InitInstance());
        EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
    }
    EXPECT_EQ(shelltest::ProfileText(), profile);
}
} // namespace
