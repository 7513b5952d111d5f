// The application object: its profile follows the name in force at SetRegistryKey, message
// boxes carry its name, the wait cursor nests.
#include "platform/user/application/Afx.h"
#include "platform/kernel/Resources.h"
#include "platform/user/desktop/Profile.h"
#include "tests/support/Scenario.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
class App : public CWinApp
{
public:
    BOOL InitInstance() override
    {
        m_pszAppName = "Branding";
        SetRegistryKey("Korvel");
        m_pszAppName = "Renamed"; // later changes do not move the profile
        return FALSE;
    }
};

TEST(App, ProfileLandsUnderTheKeyAndTheNameOfThatMoment)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const std::string profile = std::string(config) + "/Korvel/Branding.conf";
    std::remove(profile.c_str());
    App app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(app.GetProfileInt("Options", "FirstBoot", 99), 99u); // no key yet: no profile
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.GetProfileInt("Options", "FirstBoot", 99), 99u);
    EXPECT_TRUE(app.WriteProfileInt("Options", "FirstBoot", 1));
    EXPECT_EQ(app.GetProfileInt("Options", "FirstBoot", 99), 1u);
    std::ifstream file(profile);
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("FirstBoot=1"), std::string::npos);
}

TEST(App, ApplicationMessageBoxCarriesTheApplicationName)
{
    App app;
    app.m_pszAppName = "Branding";
    kvltest::Scenario scenario;
    scenario.Expect(kvltest::MessageBoxWindow("Branding"),
                    [](kvltest::Window& w)
                    {
                        EXPECT_EQ(w.Caption(), "Branding");
                        EXPECT_EQ(w.MessageText(), "Line one\r\nLine two");
                        w.Close();
                    });
    platform::RegisterString(9102, "Line one\r\nLine two");
    EXPECT_EQ(AfxMessageBox(9102), IDOK);
    EXPECT_TRUE(scenario.Finish());
}

TEST(App, WaitCursorNests)
{
    kvltest::Scenario scenario; // the application exists
    EXPECT_EQ(platform::WaitCursorDepth(), 0);
    {
        CWaitCursor outer;
        BeginWaitCursor();
        EXPECT_EQ(platform::WaitCursorDepth(), 2);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EndWaitCursor();
    }
    EXPECT_EQ(platform::WaitCursorDepth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EndWaitCursor(); // one too many ends does no harm
    EXPECT_EQ(platform::WaitCursorDepth(), 0);
}
} // namespace
