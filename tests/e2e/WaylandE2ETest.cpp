// The installed program on GNOME's compositor (mutter), headless, as a Wayland client
// (QT_QPA_PLATFORM=wayland): a first branding by key presses alone, injected through mutter's
// remote desktop interface as the key positions a keyboard gives; the sheet the owner leaves
// alone costs no processor time; a modal dialog keeps the keys when its owner is activated, and
// the owner asks for no activation of its own; the machine holds and shows what was typed. The
// compositor, its session bus and the accessibility bus (which tells the active window) are the
// test's own (tests/e2e/WaylandSession.h). tests/e2e/wayland_input.py is the person at the
// keyboard.
#include "tests/e2e/WaylandSession.h"
#include "tests/sheet/SheetTestSupport.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kInput = std::string(KVL_SOURCE_DIR) + "/tests/e2e/wayland_input.py";
constexpr const char* kDisplayName = "kvl-wayland";

// The process whose program file is `program`; -1 when none runs.
pid_t ProcessOf(const fs::path& program)
{
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc"))
    {
        std::error_code error;
        fs::path exe = fs::read_symlink(entry.path() / "exe", error);
        // The program is not dumpable, so only root reads its exe link: others go by the
        // command line's first word, which is world-readable.
        if (error)
        {
            std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
            std::string first;
            std::getline(cmdline, first, '\0');
            exe = first;
        }
        if (exe == program)
            return static_cast<pid_t>(std::atol(entry.path().filename().c_str()));
    }
    return -1;
}

class InstalledProgramOnMutter : public e2e::WaylandSession
{
protected:
    void SetUp() override
    {
        if (!e2e::Installed("mutter"))
            GTEST_SKIP() << "mutter is not installed (scripts/install-deps installs it)";
        e2e::WaylandSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;

        // The compositor logs where it puts the keyboard focus ("FOCUS: * Focus --> W2").
        mutterLog = home / "mutter.log";
        const e2e::Result mutter =
            e2e::Run("", Environment() +
                             " GSETTINGS_BACKEND=memory MUTTER_VERBOSE=1 MUTTER_DEBUG=focus mutter "
                             "--headless --wayland --no-x11 --virtual-monitor 1280x1024 "
                             "--wayland-display " +
                             kDisplayName + " >" + mutterLog.string() + " 2>&1 & echo $!");
        mutterPid = std::atoi(mutter.output.c_str());
        ASSERT_GT(mutterPid, 0) << mutter.output;
        const e2e::Result ready =
            e2e::Run("", Environment() + " /usr/bin/python3 " + kInput + " wait-bus 2>&1");
        ASSERT_EQ(ready.status, 0) << ready.output << MutterLog();
        StartInput("");
    }

    void TearDown() override
    {
        e2e::WaylandSession::TearDown();
        if (mutterPid > 0)
            kill(mutterPid, SIGTERM);
    }

    // The compositor's keyboard focus moves, in order: window names of its log ("W2").
    std::vector<std::string> MutterFocusMoves() const
    {
        std::ifstream log(mutterLog);
        std::vector<std::string> moves;
        const std::string mark = "FOCUS: * Focus --> ";
        for (std::string line; std::getline(log, line);)
            if (const std::size_t at = line.find(mark); at != std::string::npos)
                moves.push_back(line.substr(at + mark.size()));
        return moves;
    }

    std::string MutterLog() const { return CompositorLog("mutter", mutterLog); }

    fs::path mutterLog;
    pid_t mutterPid = -1;
};

TEST_F(InstalledProgramOnMutter, FirstBrandingByKeysWithTheModalDialogKeepingThem)
{
    shelltest::SetFirstBoot(1); // a profile that has run the program before
    Start(kDisplayName);
    // The owner is activated (Alt+Tab, the compositor's window switch): it hands the activation
    // on to the dialog, which has the keys again.
    FirstBrandingVisitingTheOwner({[this] {
        VisitOwner([this] { Keys("alt+Tab"); }, [this] { return MutterFocusMoves(); });
    }});

    // Activation is asked for once a window has content: the compositor has nothing to refuse.
    EXPECT_EQ(MutterLog().find("CRITICAL"), std::string::npos) << MutterLog();
}

// mutter frames no Wayland client's windows: each window has the layer's own title bar, named by
// its caption, with only the boxes of its styles (the welcome has no system menu, so no close box;
// the sheet and Change Password have close alone); a first branding by keys still brands the
// machine, with the owner activated while Change Password runs.
TEST_F(InstalledProgramOnMutter, EachWindowHasTheLayersTitleBarWithOnlyItsBoxes)
{
    shelltest::SetFirstBoot(1);
    Start(kDisplayName);
    Active("Registration Document");
    EXPECT_EQ(Command("title-bar Registration Document"), "|Registration Document");
    FirstBrandingVisitingTheOwner(
        {[this]
         {
             EXPECT_EQ(Command("title-bar Korvel Markwise"), "|Korvel Markwise|Close");
             EXPECT_EQ(Command("title-bar Change Password"), "|Change Password|Close");
             VisitOwner([this] { Keys("alt+Tab"); }, [this] { return MutterFocusMoves(); });
         }});
}

// The sheet's close box asks the sheet to close, as Cancel does: the program ends.
TEST_F(InstalledProgramOnMutter, TheSheetsCloseBoxCancelsIt)
{
    shelltest::SetFirstBoot(1);
    Start(kDisplayName);
    Active("Registration Document");
    Keys("Return"); // Brand Now
    Active("Korvel Markwise");
    Command("press Korvel Markwise|Close");
    EXPECT_TRUE(program->Ended(30s)) << "the close box ends the program as Cancel does";
    EXPECT_FALSE(sheettest::ReadMachine().branded);
}

// Left alone, the sheet costs (next to) no processor time: it is not painted again and again.
TEST_F(InstalledProgramOnMutter, SheetLeftAloneCostsNoProcessorTime)
{
    shelltest::SetFirstBoot(1);
    Start(kDisplayName);
    Active("Registration Document");
    Keys("Return"); // Brand Now
    Active("Korvel Markwise");

    const pid_t pid = ProcessOf(fs::weakly_canonical(prefix / "bin/branding"));
    ASSERT_GT(pid, 0);
    const double before = kvltest::ProcessorSeconds(pid);
    std::this_thread::sleep_for(3s); // the span measured, not a wait for something
    const double share = (kvltest::ProcessorSeconds(pid) - before) / 3.0;
    Keys("Escape"); // Cancel
    EXPECT_TRUE(lost.empty() && program->Ended(30s)) << "Cancel ends the program " << lost;
    // The goal is under 1 % of a core; the bound leaves room for a loaded machine's tick counts.
    EXPECT_LT(share, 0.05) << "the sheet at rest used " << share * 100 << " % of a processor";
}
// Under the sanitizers: the program's windows leave no leak of the toolkit's behind that the
// suppressions could not name (they use no GPU buffers), and a leak of ours on the same compositor
// is still reported, with our own frame.
TEST_F(InstalledProgramOnMutter, ALeakOfOursOnTheCompositorIsReported)
{
    if (!KVL_SANITIZED)
        GTEST_SKIP() << "a leak is reported only in the sanitizer build (make asan)";
    const e2e::Result run = e2e::Run(
        "", std::string("DISPLAY= QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=") + kDisplayName +
                " XDG_RUNTIME_DIR=" + runtimeDir.string() + " " + KVL_LEAK_PROBE + " 2>&1");
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("LeakSanitizer: detected memory leaks"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("LeakProbe.cpp"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Direct leak of 128 byte(s)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("unknown module"), std::string::npos) << run.output;
}
} // namespace
