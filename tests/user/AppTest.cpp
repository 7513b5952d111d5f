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

// Which toolkit platform the program asks for: on GNOME under Wayland, with its X server at
// hand, the X11 one first (GNOME frames X11 windows, not Wayland clients); everywhere else, and
// whatever the person named, the toolkit's own choice.
TEST(App, PlatformOnGnomeUnderWaylandIsItsXServerFirst)
{
    struct Row
    {
        const char* name;
        const char* qpa;
        const char* session;
        const char* current;
        const char* sessionDesktop;
        const char* display;
        std::string expected;
    };
    const Row rows[] = {
        {"GNOME on Wayland", nullptr, "wayland", "GNOME", nullptr, ":0", "xcb;wayland"},
        {"Ubuntu's GNOME", nullptr, "wayland", "ubuntu:GNOME", nullptr, ":1", "xcb;wayland"},
        {"the session desktop names it", nullptr, "wayland", nullptr, "gnome", ":0", "xcb;wayland"},
        {"named by the person", "wayland", "wayland", "GNOME", nullptr, ":0", ""},
        {"no X server", nullptr, "wayland", "GNOME", nullptr, nullptr, ""},
        {"an empty display", nullptr, "wayland", "GNOME", nullptr, "", ""},
        {"KDE on Wayland", nullptr, "wayland", "KDE", "plasmawayland", ":0", ""},
        {"sway", nullptr, "wayland", "sway", nullptr, ":0", ""},
        {"GNOME on X11", nullptr, "x11", "GNOME", nullptr, ":0", ""},
        {"no session type", nullptr, nullptr, "GNOME", nullptr, ":0", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::PreferredPlatforms(row.qpa, row.session, row.current,
                                               row.sessionDesktop, row.display),
                  row.expected)
            << row.name;
}
