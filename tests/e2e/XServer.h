// A fresh X server for one end-to-end test (scripts/xvfb-run-test), and the X tools the tests
// drive it with: real keyboard input through xdotool, screenshots through scripts/screenshot-x.
#pragma once

#include "tests/support/Programs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace e2e
{
// Whether a program is on PATH.
bool Installed(const std::string& program);

class XServer
{
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", or "" when the server did not start (with why in Error()).
    const std::string& Display() const { return display_; }
    const std::string& Error() const { return error_; }

private:
    pid_t group_ = -1;
    std::string display_;
    std::string error_;
    std::string folder_;
};

// Runs a command with DISPLAY set (through /bin/sh); its exit status and its standard output.
using kvltest::Result;
Result Run(const std::string& display, const std::string& command);

// Real key presses, as xdotool names them ("Tab", "Return", "alt+n"), to `window` after giving
// it the input focus; the status and output of the first step that failed, else of the keys.
Result PressKeys(const std::string& display, const std::string& window, const std::string& keys);

// A window manager (icewm, or the program `manager` names: a path, or a name on PATH) on the
// server, once it manages the screen; nullptr when none is installed or it did not take the
// screen within `limit`.
std::unique_ptr<kvltest::Process> StartWindowManager(const std::string& display,
                                                     std::chrono::milliseconds limit,
                                                     const std::string& manager = "icewm");

// Installs the build tree `buildDir` for /usr as the package is, into the staging folder
// `prefix`/.. (emptied first); the status and output of `cmake --install`.
Result InstallBuildTree(const std::string& buildDir, const std::string& prefix);

// The X window id of the visible window titled exactly `title`, waiting up to `limit`; "" when
// none showed.
std::string WaitForWindow(const std::string& display, const std::string& title,
                          std::chrono::milliseconds limit);

// The same wait while `program` runs, which gives up at once ("" and `seen` saying what it saw)
// when the program ends first, or when a window of the program's own that was not on the screen
// when the wait began shows instead of the awaited one and stays (a message box other than the
// one expected); `seen` says so too when the limit passes.
std::string WaitForWindowOf(kvltest::Process& program, const std::string& display,
                            const std::string& title, std::chrono::milliseconds limit,
                            std::string& seen);

// Whether `program` ends within `limit`; a failure at once, saying what it saw, when a window of
// its own that was not on the screen when the wait began shows and stays.
::testing::AssertionResult Ends(kvltest::Process& program, const std::string& display,
                                std::chrono::milliseconds limit);

} // namespace e2e
