// Every window of the program left alone on a real X server (with a window manager when one is
// installed): once it has shown and been painted, no window of the program is painted again
// until something changes, and a window asked to repaint still does.
#include "tests/e2e/XServer.h"
#include "tests/support/AtRest.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
using namespace std::chrono_literals;

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

TEST(WindowsAtRest, NoWindowIsPaintedAgainWhileNothingChanges)
{
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!e2e::Installed(tool))
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
    e2e::XServer server;
    ASSERT_FALSE(server.Display().empty()) << server.Error();
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // A window manager activates, frames and restacks the windows, as on a desktop.
    const auto manager = e2e::StartWindowManager(server.Display(), 30s);
    kvltest::TestApplication();
    kvltest::FreshMachine();

    const std::vector<kvltest::WindowAtRest> windows = kvltest::WindowsAtRest(1s);
    const std::vector<std::string> expected = {"welcome",
                                               "reminder",
                                               "sheet",
                                               "sheet with the preview open",
                                               "new password",
                                               "password prompt",
                                               "fall-back password",
                                               "progress"};
    std::string problems;
    for (const kvltest::WindowAtRest& window : windows)
        if (!window.problem.empty())
            problems += window.window + ": " + window.problem + "\n";
    ASSERT_EQ(windows.size(), expected.size()) << problems;
    for (std::size_t i = 0; i < windows.size(); ++i)
    {
        const kvltest::WindowAtRest& window = windows[i];
        EXPECT_EQ(window.window, expected[i]);
        EXPECT_EQ(window.problem, "") << window.window;
        EXPECT_EQ(window.paints, 0) << window.window << ": " << Joined(window.painted);
    }
    EXPECT_EQ(windows[3].previewPaintsOnRefresh, 1)
        << "Update Preview paints the preview once, at once";
}
} // namespace
