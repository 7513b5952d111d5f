#include "tests/e2e/XServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e
{
using namespace std::chrono_literals;

using kvltest::Quote;

bool Installed(const std::string& program)
{
    return std::system(("command -v " + Quote(program) + " >/dev/null 2>&1").c_str()) == 0;
}

XServer::XServer()
{
    char pattern[] = "/tmp/kvl-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
    {
        error_ = "no temporary folder";
        return;
    }
    folder_ = pattern;
    const std::string displayFile = folder_ + "/display";
    // The script runs the command on the new server and stops the server when it ends; the
    // command only reports the display and waits to be stopped.
    const std::string command = "echo \"$DISPLAY\" > " + Quote(displayFile) + "; exec sleep 3600";
    const std::string script = std::string(KVL_SOURCE_DIR) + "/scripts/xvfb-run-test";
    const char* argv[] = {script.c_str(), "/bin/sh", "-c", command.c_str(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A process group of its own, so that stopping it reaches the script, the server and sleep.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, script.c_str(), nullptr, &attributes,
                                   const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
    {
        error_ = "cannot start " + script;
        return;
    }
    group_ = pid;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until)
    {
        std::ifstream in(displayFile);
        std::string display;
        if (in >> display && !display.empty())
        {
            display_ = display;
            return;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid)
        {
            group_ = -1;
            error_ = "the X server did not start";
            return;
        }
        std::this_thread::sleep_for(50ms);
    }
    error_ = "the X server gave no display within 20 seconds";
}

XServer::~XServer()
{
    if (group_ > 0)
    {
        kill(-group_, SIGTERM);
        waitpid(group_, nullptr, 0);
    }
    if (!folder_.empty())
        std::filesystem::remove_all(folder_);
}

Result Run(const std::string& display, const std::string& command)
{
    return kvltest::Run("DISPLAY=" + Quote(display) + " " + command);
}

Result InstallBuildTree(const std::string& buildDir, const std::string& prefix)
{
    const std::filesystem::path staging = std::filesystem::path(prefix).parent_path();
    std::filesystem::remove_all(staging);
    // One install at a time from a build tree: each stages its desktop entries in the same
    // folder of the tree.
    return kvltest::Run("DESTDIR=" + Quote(staging.string()) + " flock " +
                        Quote(buildDir + "/.kvl-install.lock") + " cmake --install " +
                        Quote(buildDir) + " --prefix /usr 2>&1");
}

Result PressKeys(const std::string& display, const std::string& window, const std::string& keys)
{
    const Result focus = Run(display, "xdotool windowfocus --sync " + window + " 2>&1");
    if (focus.status != 0)
        return focus;
    return Run(display, "xdotool key --delay 60 " + keys + " 2>&1");
}

std::unique_ptr<kvltest::Process> StartWindowManager(const std::string& display,
                                                     std::chrono::milliseconds limit,
                                                     const std::string& program)
{
    const Result found = Run("", "command -v " + Quote(program));
    if (found.status != 0)
        return nullptr;
    auto manager =
        std::make_unique<kvltest::Process>(found.output.substr(0, found.output.find('\n')),
                                           std::vector<std::string>{"DISPLAY=" + display});
    // A window manager names its check window on the root window once it has taken the screen.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until)
    {
        if (Run(display, "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")
                .output.find("window id") != std::string::npos)
            return manager;
        if (!manager->Running())
            return nullptr;
        std::this_thread::sleep_for(100ms);
    }
    return nullptr;
}

namespace
{
// The visible windows of the process `pid` (by the process id its toolkit gives them) with
// their titles.
std::map<std::string, std::string> WindowsOf(const std::string& display, pid_t pid)
{
    const std::string list = "for w in $(xdotool search --onlyvisible --pid " +
                             std::to_string(pid) +
                             " 2>/dev/null); do printf '%s %s\\n' \"$w\" \"$(xdotool "
                             "getwindowname \"$w\" 2>/dev/null)\"; done";
    // A shell of its own: DISPLAY=... before a compound command is not a setting.
    const Result listed = Run(display, "sh -c " + kvltest::Quote(list));
    std::map<std::string, std::string> windows;
    std::istringstream lines(listed.output);
    for (std::string line; std::getline(lines, line);)
    {
        const std::size_t space = line.find(' ');
        if (space != std::string::npos)
            windows[line.substr(0, space)] = line.substr(space + 1);
    }
    return windows;
}

// The window the program shows while it writes to the firmware, for as long as that takes.
const std::string kWorking = "Please Wait";

// Watches a program's windows through one wait: a window that was not there when the wait
// began, other than the awaited one and the working window, is unexpected once it has stayed two
// seconds (a window that comes and goes on the way, or is still being titled, is not).
class WindowWatch
{
public:
    WindowWatch(kvltest::Process& program, const std::string& display, std::string awaited)
        : program_(program), display_(display), awaited_(std::move(awaited)),
          before_(WindowsOf(display, program.Pid()))
    {
    }

    // What ends the wait early, or "".
    std::string Unexpected()
    {
        if (!program_.Running())
            return "the program ended (exit status " + std::to_string(program_.ExitCode()) + ")";
        const auto now = std::chrono::steady_clock::now();
        std::map<std::string, std::chrono::steady_clock::time_point> shown;
        for (const auto& [id, title] : WindowsOf(display_, program_.Pid()))
        {
            if (before_.count(id) != 0 || title == awaited_ || title == kWorking)
                continue;
            const auto first = firstSeen_.find(id + " " + title);
            shown[id + " " + title] = first == firstSeen_.end() ? now : first->second;
            if (now - shown[id + " " + title] >= 2s)
                return "the program showed the window \"" + title + "\" instead";
        }
        firstSeen_ = shown;
        return {};
    }

private:
    kvltest::Process& program_;
    const std::string& display_;
    std::string awaited_;
    std::map<std::string, std::string> before_;
    std::map<std::string, std::chrono::steady_clock::time_point> firstSeen_;
};
} // namespace

std::string WaitForWindow(const std::string& display, const std::string& title,
                          std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    do
    {
        const Result found = Run(display, "xdotool search --onlyvisible --name " +
                                              Quote("^" + title + "$") + " 2>/dev/null");
        std::istringstream ids(found.output);
        std::string id;
        if (ids >> id)
            return id;
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < until);
    return {};
}

std::string WaitForWindowOf(kvltest::Process& program, const std::string& display,
                            const std::string& title, std::chrono::milliseconds limit,
                            std::string& seen)
{
    WindowWatch watch(program, display, title);
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        const std::string window = WaitForWindow(display, title, 0ms);
        if (!window.empty())
            return window;
        seen = watch.Unexpected();
        if (!seen.empty())
            return {};
        if (std::chrono::steady_clock::now() >= until)
        {
            seen = "no window \"" + title + "\" within " +
                   std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) +
                   " s";
            return {};
        }
        std::this_thread::sleep_for(100ms);
    }
}

::testing::AssertionResult Ends(kvltest::Process& program, const std::string& display,
                                std::chrono::milliseconds limit)
{
    WindowWatch watch(program, display, "");
    const auto until = std::chrono::steady_clock::now() + limit;
    while (program.Running())
    {
        const std::string seen = watch.Unexpected();
        if (!seen.empty())
            return ::testing::AssertionFailure() << seen;
        if (std::chrono::steady_clock::now() >= until)
            return ::testing::AssertionFailure()
                   << "the program still runs after "
                   << std::chrono::duration_cast<std::chrono::seconds>(limit).count() << " s";
        std::this_thread::sleep_for(100ms);
    }
    return ::testing::AssertionSuccess();
}

} // namespace e2e
