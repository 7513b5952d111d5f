// The installed program on sway (wlroots), headless, as a Wayland client: a first branding by key
// presses alone through a virtual keyboard, the owner visited while Change Password runs by a
// click of the virtual pointer and by Alt+Tab (sway's "focus next", bound as a person binds it),
// the dialog having the keys again after each; the machine holds the password typed after them.
// sway grants no activation a client asks for (by default it marks the window urgent), so the
// dialog comes back as a window mapped anew. The compositor, the session bus and the
// accessibility bus are the test's own (tests/e2e/WaylandSession.h).
#include "tests/e2e/WaylandSession.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class InstalledProgramOnSway : public e2e::WaylandSession
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"sway", "swaymsg"})
            if (!e2e::Installed(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs sway)";
        e2e::WaylandSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;

        // sway will not run as root (it could not drop root for good): then it runs as nobody.
        // Its folder (its sockets, its settings) is one of its own under /tmp, which nobody may
        // enter where the test's folder may not be (under a home of mode 0700), and whose socket
        // paths are short wherever the checkout is. The program and the helper, as root, may use
        // its sockets.
        char pattern[] = "/tmp/kvl-sway-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::string runAs;
        if (geteuid() == 0)
        {
            const passwd* nobody = getpwnam("nobody");
            ASSERT_NE(nobody, nullptr) << "no user nobody to run sway as";
            ASSERT_EQ(chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            runAs = "setpriv --reuid=" + std::to_string(nobody->pw_uid) +
                    " --regid=" + std::to_string(nobody->pw_gid) + " --clear-groups ";
        }
        fs::permissions(folder, fs::perms::owner_all);
        {
            std::ofstream config(folder / "config");
            config << "output HEADLESS-1 resolution 1280x1024\n"
                      "bindsym Mod1+Tab focus next\n";
        }
        fs::permissions(folder / "config",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        swayLog = folder / "sway.log";
        const e2e::Result sway = e2e::Run(
            "", "cd / ; env -u DISPLAY -u WAYLAND_DISPLAY -u SWAYSOCK HOME=" +
                    kvltest::Quote(folder.string()) +
                    " XDG_RUNTIME_DIR=" + kvltest::Quote(folder.string()) +
                    " WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman " +
                    runAs + "sway -c " + kvltest::Quote((folder / "config").string()) + " >" +
                    kvltest::Quote(swayLog.string()) + " 2>&1 & echo $!");
        swayPid = std::atoi(sway.output.c_str());
        ASSERT_GT(swayPid, 0) << sway.output;

        // Its Wayland socket and its IPC socket, once it listens.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while ((display.empty() || ipc.empty()) && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(50ms);
            std::error_code error;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
            {
                const std::string name = entry.path().filename().string();
                if (name == "wayland-1" && entry.is_socket())
                    display = entry.path().string();
                else if (name.rfind("sway-ipc.", 0) == 0 && entry.is_socket())
                    ipc = entry.path().string();
            }
        }
        ASSERT_FALSE(display.empty() || ipc.empty()) << "sway did not start" << SwayLog();
        setenv("SWAYSOCK", ipc.c_str(), 1); // for the helper's swaymsg
        StartInput("--wlroots " + kvltest::Quote(display));
    }

    void TearDown() override
    {
        e2e::WaylandSession::TearDown();
        if (swayPid > 0)
            kill(swayPid, SIGTERM);
        if (!folder.empty())
        {
            std::this_thread::sleep_for(100ms);
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }

    std::string SwayLog() const { return CompositorLog("sway", swayLog); }

    fs::path folder;
    fs::path swayLog;
    std::string display;
    std::string ipc;
    pid_t swayPid = -1;
};

TEST_F(InstalledProgramOnSway, FirstBrandingByKeysWithTheOwnerVisitedByClickAndKeys)
{
    shelltest::SetFirstBoot(1); // a profile that has run the program before
    Start(display);
    FirstBrandingVisitingTheOwnerByClickAndKeys();
}
} // namespace
