// The program started twice, as two real processes of one user session: a start while the first
// shows its sheet ends at once and touches nothing; a start while the first shows only its
// welcome dialog does not notice it.
#include "platform/user/desktop/WindowDirectory.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// The titles of the windows the session has published, each with the process that shows it.
std::vector<std::pair<pid_t, std::string>> PublishedWindows()
{
    const auto folder = platform::WindowDirectoryFolder();
    std::vector<std::pair<pid_t, std::string>> windows;
    if (!folder)
        return windows;
    for (const auto& entry : std::filesystem::directory_iterator(*folder))
        if (entry.path().extension() == ".title")
        {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // <pid>-<token>-...
            windows.emplace_back(std::atoi(entry.path().filename().c_str()), text.str());
        }
    return windows;
}

// How many windows of the session carry this title.
int WindowsTitled(const std::string& title)
{
    int count = 0;
    for (const auto& [pid, shown] : PublishedWindows())
        count += shown == title ? 1 : 0;
    return count;
}

// Waits until `condition` holds while `program` shows the window `title`; gives up at once,
// saying what it saw, when the program ends or has shown another window for two seconds (a
// message box other than the one expected).
::testing::AssertionResult WaitFor(const std::function<bool()>& condition,
                                   std::chrono::milliseconds limit, shelltest::Process& program,
                                   const std::string& title)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    std::map<std::string, std::chrono::steady_clock::time_point> others;
    while (!condition())
    {
        const auto now = std::chrono::steady_clock::now();
        if (!program.Running())
            return ::testing::AssertionFailure()
                   << "the program ended (exit status " << program.ExitCode() << ")";
        std::map<std::string, std::chrono::steady_clock::time_point> seen;
        for (const auto& [pid, shown] : PublishedWindows())
            if (pid == program.Pid() && shown != title)
            {
                const auto first = others.find(shown);
                seen[shown] = first == others.end() ? now : first->second;
                if (now - seen[shown] >= 2s)
                    return ::testing::AssertionFailure()
                           << "the program shows the window \"" << shown << "\" instead";
            }
        others = seen;
        if (now > until)
            return ::testing::AssertionFailure() << "not within " << limit.count() << " ms";
        std::this_thread::sleep_for(20ms);
    }
    return ::testing::AssertionSuccess();
}

// The session's language of each start: the sheet's title is the brand name in every language, so
// a start finds a sheet whatever language either start speaks.
struct Languages
{
    const char* name;
    const char* first;  // LANG of the first start
    const char* second; // LANG of the second start
};

class SecondInstance : public ::testing::TestWithParam<Languages>
{
protected:
    void TearDown() override { unsetenv("LANG"); }
};

TEST_P(SecondInstance, EndsAtOnceWhileTheSheetShows)
{
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", GetParam().first, 1);
    shelltest::Machine("init --force");
    shelltest::Machine("set status 1");
    shelltest::SetFirstBoot(1);

    shelltest::Process first(KVL_BRANDING_PROGRAM);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitFor([] { return FindWindowA(nullptr, "Korvel Markwise") != nullptr; }, 30s,
                        first, "Korvel Markwise"))
        << "the first instance shows its sheet";

    // Without the profile a start would record its first start: the second one must not get
    // that far.
    shelltest::SetFirstBoot(std::nullopt);
    const int queries = shelltest::StatusQueries();

    setenv("LANG", GetParam().second, 1);
    shelltest::Process second(KVL_BRANDING_PROGRAM);
    ASSERT_TRUE(second.Started());
    ASSERT_TRUE(second.Ended(30s)) << "the second instance is still running";
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_FALSE(shelltest::ProfileText().has_value()) << "the second instance wrote the profile";
    EXPECT_EQ(shelltest::StatusQueries(), queries + 1) << "it asked the firmware all the same";
    EXPECT_TRUE(first.Running());
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SecondInstance,
    ::testing::Values(Languages{"English", "C", "C"},
                      Languages{"GermanThenFrench", "de_DE.UTF-8", "fr_FR.UTF-8"},
                      Languages{"FrenchThenEnglish", "fr_FR.UTF-8", "en_GB.UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SecondInstanceWelcome, WelcomeDialogIsNotNoticed)
{
    shelltest::Machine("init --force");
    shelltest::SetFirstBoot(1);

    shelltest::Process first(KVL_BRANDING_PROGRAM);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitFor([] { return WindowsTitled("Registration Document") == 1; }, 30s, first,
                        "Registration Document"));
    shelltest::Process second(KVL_BRANDING_PROGRAM);
    ASSERT_TRUE(second.Started());
    EXPECT_TRUE(WaitFor([] { return WindowsTitled("Registration Document") == 2; }, 30s, second,
                        "Registration Document"))
        << "the second instance shows its own welcome dialog";
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(second.Running());
}
} // namespace
