// The built program on a real X server, driven with real keyboard input: the first start in a
// profile shows nothing and records itself; the second greets the owner; Brand Later and OK in
// the reminder end the program without the sheet.
#include "tests/e2e/XServer.h"
#include "tests/support/Programs.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace std::chrono_literals;

class OnXServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (!e2e::Installed(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
        server = std::make_unique<e2e::XServer>();
        ASSERT_FALSE(server->Display().empty()) << server->Error();
    }

    std::string Display() const { return server->Display(); }
    std::vector<std::string> XSettings() const
    {
        return {"DISPLAY=" + Display(), "QT_QPA_PLATFORM=xcb"};
    }
    // A key as a person presses it, to the window that has the input focus.
    void Key(const std::string& window, const std::string& key)
    {
        const e2e::Result focus = e2e::Run(Display(), "xdotool windowfocus --sync " + window);
        ASSERT_EQ(focus.status, 0) << focus.output;
        const e2e::Result pressed = e2e::Run(Display(), "xdotool key " + key);
        ASSERT_EQ(pressed.status, 0) << pressed.output;
    }

    std::unique_ptr<e2e::XServer> server;
};

TEST_F(OnXServer, FirstStartSilentSecondGreetsBrandLaterEnds)
{
    shelltest::Machine("init --force");
    shelltest::SetFirstBoot(std::nullopt);

    {
        shelltest::Process first(KVL_BRANDING_PROGRAM, XSettings());
        ASSERT_TRUE(first.Started());
        ASSERT_TRUE(e2e::Ends(first, Display(), 30s)) << "the first start waits for something";
        EXPECT_EQ(first.ExitCode(), 0);
    }
    EXPECT_EQ(shelltest::FirstBoot(), 1);
    EXPECT_EQ(e2e::WaitForWindow(Display(), "Registration Document", 0ms), "");

    shelltest::Process second(KVL_BRANDING_PROGRAM, XSettings());
    ASSERT_TRUE(second.Started());
    std::string seen;
    const std::string welcome =
        e2e::WaitForWindowOf(second, Display(), "Registration Document", 30s, seen);
    ASSERT_NE(welcome, "") << "the welcome dialog did not show: " << seen;
    Key(welcome, "alt+l"); // Brand &Later...

    const std::string reminder = e2e::WaitForWindowOf(second, Display(), "Information", 30s, seen);
    ASSERT_NE(reminder, "") << "the reminder did not show: " << seen;
    Key(reminder, "Return"); // OK, the default button

    ASSERT_TRUE(e2e::Ends(second, Display(), 30s)) << "the program did not end after the reminder";
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_EQ(e2e::WaitForWindow(Display(), "Korvel Markwise", 0ms), "") << "no sheet";
    EXPECT_EQ(shelltest::FirstBoot(), 1);
}
} // namespace

// Started where there is no graphical session (a terminal, ssh): one line saying what the program
// needs, a failure code, no abort; on the silent first start too, and the profile is untouched.
TEST(WithoutADisplay, TheProgramSaysItNeedsAGraphicalSessionAndFails)
{
    shelltest::SetFirstBoot(std::nullopt);
    struct Row
    {
        const char* name;
        const char* settings;
    };
    const Row rows[] = {
        {"no display at all", "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM"},
        {"an X display that does not answer",
         "env -u WAYLAND_DISPLAY DISPLAY=:97 QT_QPA_PLATFORM=xcb"},
        {"a Wayland display that does not answer",
         "env -u DISPLAY WAYLAND_DISPLAY=kvl-none-97 QT_QPA_PLATFORM=wayland"},
    };
    for (const Row& row : rows)
    {
        const kvltest::Result run =
            kvltest::Run(std::string(row.settings) + " " + KVL_BRANDING_PROGRAM + " 2>&1");
        EXPECT_EQ(run.status, 1) << row.name << ": " << run.output;
        EXPECT_EQ(run.output,
                  "branding: needs a graphical session (X11 or Wayland); no display could be "
                  "opened\n")
            << row.name;
    }
    EXPECT_EQ(shelltest::FirstBoot(), std::nullopt) << "the silent first start was not made";
}
