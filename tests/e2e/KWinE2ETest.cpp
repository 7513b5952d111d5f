// The installed program on KWin (kwin_wayland --virtual), headless, as a Wayland client: a first
// branding by key presses alone through KWin's fake input, the owner visited while Change
// Password runs by a click and by Alt+Tab (KWin's window switch), the dialog having the keys again
// after each; the machine holds the password typed after them. A script of KWin's tells where
// the windows are and where the keyboard goes. The compositor, the session bus and the
// accessibility bus are the test's own (tests/e2e/WaylandSession.h).
#include "tests/e2e/WaylandSession.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kDisplayName = "kvl-kwin";

class InstalledProgramOnKWin : public e2e::WaylandSession
{
protected:
    void SetUp() override
    {
        if (!e2e::Installed("kwin_wayland"))
            GTEST_SKIP() << "kwin_wayland is not installed (scripts/install-deps installs "
                            "kwin-wayland)";
        e2e::WaylandSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;

        // The package gives kwin_wayland a file capability (CAP_SYS_RESOURCE), which a process
        // that may not gain it (a container's, a test's) cannot execute at all: a copy has none.
        // KWin's own platform plugin loads only in a program named kwin_wayland.
        const fs::path kwin = home / "kwin" / "kwin_wayland";
        fs::create_directories(kwin.parent_path());
        const e2e::Result path = e2e::Run("", "command -v kwin_wayland");
        std::error_code error;
        fs::copy_file(path.output.substr(0, path.output.find('\n')), kwin,
                      fs::copy_options::overwrite_existing, error);
        ASSERT_FALSE(error) << error.message();

        // Its scripts' lines (the helper's) go to its log; the fake input needs no permission.
        kwinLog = home / "kwin.log";
        const e2e::Result started = e2e::Run(
            "", "env -u WAYLAND_DISPLAY " + Environment() +
                    " KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "
                    "QT_LOGGING_RULES=kwin_scripting.debug=true " +
                    kvltest::Quote(kwin.string()) +
                    " --virtual --width 1280 --height 1024 --no-lockscreen --no-kactivities "
                    "--socket " +
                    kDisplayName + " >" + kvltest::Quote(kwinLog.string()) + " 2>&1 & echo $!");
        kwinPid = std::atoi(started.output.c_str());
        ASSERT_GT(kwinPid, 0) << started.output;
        // Up once its socket listens and its scripting is on the bus.
        const e2e::Result ready = e2e::Run(
            "", Environment() + " sh -c 'for i in $(seq 200); do [ -S \"$XDG_RUNTIME_DIR/" +
                    kDisplayName +
                    "\" ] && dbus-send --session --print-reply --dest=org.kde.KWin /Scripting "
                    "org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 && exit 0; sleep 0.1; done; "
                    "exit 1'");
        ASSERT_EQ(ready.status, 0) << "KWin did not start" << KWinLog();
        StartInput("--kwin " + kvltest::Quote((runtimeDir / kDisplayName).string()) + " " +
                   kvltest::Quote(kwinLog.string()));
    }

    void TearDown() override
    {
        e2e::WaylandSession::TearDown();
        if (kwinPid > 0)
            kill(kwinPid, SIGTERM);
    }

    std::string KWinLog() const { return CompositorLog("KWin", kwinLog); }

    fs::path kwinLog;
    pid_t kwinPid = -1;
};

TEST_F(InstalledProgramOnKWin, FirstBrandingByKeysWithTheOwnerVisitedByClickAndKeys)
{
    shelltest::SetFirstBoot(1); // a profile that has run the program before
    Start(kDisplayName);
    FirstBrandingVisitingTheOwnerByClickAndKeys();
}
} // namespace
