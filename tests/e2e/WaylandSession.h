// What the end-to-end tests of the installed program on a Wayland compositor share (mutter, sway,
// KWin, each headless): the program installed into the test's folder, a session bus and the
// accessibility bus of the test's own, the person at the keyboard and mouse
// (tests/e2e/wayland_input.py), and what the program asked the compositor (its Wayland requests,
// as the client library logs them). Each compositor's test starts its compositor itself.
#pragma once

#include "tests/e2e/SessionBus.h"
#include "tests/e2e/XServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace e2e
{
class WaylandSession : public ::testing::Test
{
protected:
    // Skips unless the session bus, the accessibility client and the toolkit's Wayland platform
    // are installed; installs the program; starts the session bus in a fresh runtime folder.
    void SetUp() override;
    void TearDown() override;

    // Starts the input helper with `arguments` after "serve ANSWERS" (none: mutter's remote
    // desktop); fails the test unless its devices are up.
    void StartInput(const std::string& arguments);

    // The settings that put a command on the test's session bus and runtime folder.
    std::string Environment() const;

    // The installed program on the compositor whose socket is `display` (a name in the runtime
    // folder or a path), as the desktop starts it; its Wayland requests go to RequestLog().
    void Start(const std::string& display);

    // One command to the input helper; fails the test unless it answers "ok" (and more).
    std::string Command(const std::string& command);
    // Waits until the window titled `title` is the active one (it has the keyboard).
    void Active(const std::string& title) { Command("active " + title); }
    // Keys as xdotool names them ("Tab", "Return", "alt+Tab").
    void Keys(const std::string& keys) { Command("keys " + keys); }
    void Type(const std::string& text) { Command("type " + text); }
    // A left click on a point of the window `title` that no other window covers.
    void Click(const std::string& title) { Command("click " + title); }
    // The windows the compositor gave the keyboard to, in order (not on mutter).
    std::vector<std::string> FocusMoves();
    // The program's windows from the bottom one to the top one (not on mutter).
    std::vector<std::string> Stacking();
    // Waits until the focus moves say `done` (30 seconds at most); the moves.
    std::vector<std::string>
    FocusMovesUntil(const std::function<std::vector<std::string>()>& moves,
                    const std::function<bool(const std::vector<std::string>&)>& done);

    // The person moves to the owner of the active dialog by `action` (a click on it, a window
    // switch): the compositor's focus moves, `moves` tells, show the keys going to the owner and
    // coming back to the dialog.
    void VisitOwner(const std::function<void()>& action,
                    const std::function<std::vector<std::string>()>& moves);
    // A first branding by keys on the program already started: the details, then each of
    // `visits` while Change Password runs (VisitOwner), after which the dialog has the keys
    // again; the password typed after them is the machine's, and the owner asked for no
    // activation of its own while the dialog ran.
    void FirstBrandingVisitingTheOwner(const std::vector<std::function<void()>>& visits);
    // The same with the owner visited by a click on it and by Alt+Tab, each followed by the
    // dialog back on top of its owner (on compositors that tell the focus moves and stacking).
    void FirstBrandingVisitingTheOwnerByClickAndKeys();
    // A compositor's log file, with a heading naming it, for a failure's message.
    static std::string CompositorLog(const std::string& name, const std::filesystem::path& log);

    // The activations the program asked for of the window titled `owner` while the window
    // titled `popup` was on the screen (from its first title to the last end of its window).
    int ActivationsOfOwnerDuring(const std::string& owner, const std::string& popup) const;
    // The program's Wayland requests (WAYLAND_DEBUG=client).
    std::filesystem::path RequestLog() const { return home / "wayland-requests.log"; }

    std::filesystem::path home;
    std::filesystem::path prefix;
    std::filesystem::path runtimeDir;
    std::string busAddress;
    std::unique_ptr<kvltest::Process> program;
    std::string lost; // the command that failed, and its answer

private:
    // The input helper's next answer; with `whileTheProgramRuns`, an error at once when the
    // program ends first.
    std::string Answer(bool whileTheProgramRuns = false);

    std::filesystem::path answers;
    std::size_t answered = 0;
    FILE* input = nullptr;
    std::unique_ptr<SessionBus> bus;
};
} // namespace e2e
