/*
 * Runs a private desktop session for a test and drives the installed program in it through a
 * helper process that acts as keyboard and pointer. A derived fixture runs SetUp, starts its
 * compositor, then calls StartInput; the test calls Start and sends steps through Command.
 * Commands go down a pipe and answers come back as lines of a file, matched by order, so each
 * command takes its answer before the next is sent. The first failed command is kept in lost,
 * which cuts short the commands and waits after it. The program's logged Wayland requests are read
 * at the end of the branding scenario.
 */
#include "tests/e2e/WaylandSession.h"

#include "tests/sheet/SheetTestSupport.h"
#include "tests/support/Shell.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

namespace e2e
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
const std::string kInput = std::string(KVL_SOURCE_DIR) + "/tests/e2e/wayland_input.py";
} // namespace

// A skip or a failed assertion returns from this method alone, so a derived SetUp has to check
// IsSkipped() and HasFatalFailure() before it goes on to start a compositor.
void WaylandSession::SetUp()
{
    if (!Installed("dbus-daemon"))
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps installs it)";
    if (e2e::Run("", "/usr/bin/python3 -c \"import dbus, gi; gi.require_version('Atspi', "
                     "'2.0'); from gi.repository import Atspi\" 2>&1")
            .status != 0)
        GTEST_SKIP() << "no D-Bus or AT-SPI client library for python3 (scripts/install-deps "
                        "installs python3-dbus, python3-gi and gir1.2-atspi-2.0)";
    if (e2e::Run("", "ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so 2>&1").status != 0)
        GTEST_SKIP() << "no Wayland platform for Qt (scripts/install-deps installs qt6-wayland)";

    home = fs::path(std::getenv("HOME"));
    prefix = home / "installed" / "usr";
    const Result installed = InstallBuildTree(KVL_BUILD_DIR, prefix.string());
    ASSERT_EQ(installed.status, 0) << installed.output;

    // The compositor's socket and the accessibility bus's are in the runtime folder.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    runtimeDir = runtime;
    // Emptied first, so that a socket left by an earlier run is not taken for one of this session.
    // The folder is then open to its owner alone, as a runtime folder has to be.
    fs::remove_all(runtimeDir);
    fs::create_directories(runtimeDir);
    fs::permissions(runtimeDir, fs::perms::owner_all);
    // What the bus starts (the accessibility bus, its registry) has no X display to open.
    bus = std::make_unique<SessionBus>("");
    busAddress = bus->Address();
    ASSERT_FALSE(busAddress.empty()) << bus->Error();
    // Start appends to this log, so lines of an earlier test would otherwise be counted by
    // ActivationsOfOwnerDuring.
    fs::remove(RequestLog());
}

// Runs after a skipped or failed SetUp too, hence the null check. The order matters: the program
// goes while its helper and bus still exist, pclose then closes the helper's standard input and
// waits for it to exit, and the bus they both use goes last.
void WaylandSession::TearDown()
{
    program.reset();
    if (input != nullptr)
        pclose(input);
    input = nullptr;
    bus.reset();
}

// Needs the compositor up and busAddress set. A popen stream opened for writing carries commands
// one way, so the helper is given the path of a file for its answers.
void WaylandSession::StartInput(const std::string& arguments)
{
    answers = home / "input-answers";
    fs::remove(answers);
    // Counts the answer lines already handed out, so it has to go back to zero together with the
    // removal of the file.
    answered = 0;
    input = popen((Environment() + " /usr/bin/python3 " + kInput + " serve " +
                   kvltest::Quote(answers.string()) + " " + arguments + " 2>&1")
                      .c_str(),
                  "w");
    ASSERT_NE(input, nullptr);
    // The helper's first line reports its start and belongs to no command. It is taken here, or
    // each later command would get the answer of the one before it.
    const std::string up = Answer();
    ASSERT_EQ(up, "ok") << "the input devices";
    sheettest::FreshMachine();
}

// A prefix for a shell command line, not a list of settings: callers append the command after a
// space. The values are quoted because the shell splits the line.
std::string WaylandSession::Environment() const
{
    return "env -u DISPLAY DBUS_SESSION_BUS_ADDRESS=" + kvltest::Quote(busAddress) +
           " XDG_RUNTIME_DIR=" + kvltest::Quote(runtimeDir.string());
}

void WaylandSession::Start(const std::string& display)
{
    // The program's own process, its Wayland requests logged as it makes them.
    const fs::path wrapper = home / "branding-logged";
    {
        // The wrapper sends standard error to the log, and its exec replaces the shell with the
        // program, so the process id and exit status that the test sees are the program's own. The
        // inner block closes the file before it is run; a script still open for writing could not
        // be executed.
        std::ofstream script(wrapper);
        script << "#!/bin/sh\nexec " << kvltest::Quote((prefix / "bin/branding").string()) << " 2>>"
               << kvltest::Quote(RequestLog().string()) << "\n";
    }
    fs::permissions(wrapper, fs::perms::owner_all);
    program = std::make_unique<kvltest::Process>(
        wrapper.string(),
        std::vector<std::string>{
            "DISPLAY=", "QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=" + display,
            "WAYLAND_DEBUG=client", "DBUS_SESSION_BUS_ADDRESS=" + busAddress,
            "XDG_RUNTIME_DIR=" + runtimeDir.string(), "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
            "XDG_CONFIG_DIRS=" + (prefix.parent_path() / "etc/xdg").string()});
    ASSERT_TRUE(program->Started());
}

// Reads the whole file again every 20 ms and returns the first line not yet handed out: with
// answered at 3, the fourth line, after which answered is 4. Gives "" after 60 seconds without a
// new line, which Command counts as a failure.
std::string WaylandSession::Answer(bool whileTheProgramRuns)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    for (;;)
    {
        std::ifstream file(answers);
        std::string line;
        std::vector<std::string> lines;
        while (std::getline(file, line))
            lines.push_back(line);
        if (lines.size() > answered)
            return lines[answered++];
        if (std::chrono::steady_clock::now() > deadline)
            return "";
        // Checked after the file has been read, so an answer found there is returned even when the
        // program has ended since.
        if (whileTheProgramRuns && program != nullptr && !program->Running())
            return "error: the program ended (exit status " + std::to_string(program->ExitCode()) +
                   ")";
        std::this_thread::sleep_for(20ms);
    }
}

// Returns what follows "ok": the answer "ok|A|B" gives "|A|B", and a plain "ok" gives "". Failures
// here are not fatal ones, so the caller runs on; lost then makes the later commands fail at once.
std::string WaylandSession::Command(const std::string& command)
{
    if (input == nullptr)
    {
        ADD_FAILURE() << "no input helper for " << command;
        return "";
    }
    // After a command that failed the program is not where the test expects it: each command
    // after it would wait its time in vain.
    if (!lost.empty())
    {
        ADD_FAILURE() << command << ": not sent, " << lost;
        return "";
    }
    std::fputs((command + "\n").c_str(), input);
    // Without the flush the command would stay in the stream's buffer while Answer waits for its
    // reply.
    std::fflush(input);
    // A wait for a window ends at once when the program ends.
    const std::string answer = Answer(command.rfind("active ", 0) == 0);
    EXPECT_EQ(answer.substr(0, 2), "ok") << command << ": " << answer;
    if (answer.substr(0, 2) != "ok")
        lost = "\"" + command + "\" failed: " + answer;
    return answer.size() > 2 ? answer.substr(2) : std::string();
}

namespace
{
// The titles of an answer "|A|B".
std::vector<std::string> Titles(const std::string& answer)
{
    // "|A|B" gives A and B; an empty answer, as after a failed command, gives an empty list.
    std::vector<std::string> titles;
    std::istringstream in(answer);
    std::string title;
    std::getline(in, title, '|'); // before the first "|": nothing
    while (std::getline(in, title, '|'))
        titles.push_back(title);
    return titles;
}
} // namespace

std::vector<std::string> WaylandSession::FocusMoves()
{
    return Titles(Command("focus-moves"));
}

std::vector<std::string> WaylandSession::Stacking()
{
    return Titles(Command("stacking"));
}

// Asks at least once, and returns the last list seen whether or not done accepted it, so callers
// have to check the result themselves. A failed command ends the wait early.
std::vector<std::string>
WaylandSession::FocusMovesUntil(const std::function<std::vector<std::string>()>& moves,
                                const std::function<bool(const std::vector<std::string>&)>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::vector<std::string> seen = moves();
    while (!done(seen) && lost.empty() && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(50ms);
        seen = moves();
    }
    return seen;
}

// The dialog must have the focus when this is called, since the last move before the action is
// taken as its name. With moves W1, W2 before, the dialog is W2; a good visit adds W1, W2, so the
// list grows from 2 to 4 and ends in W2 again.
void WaylandSession::VisitOwner(const std::function<void()>& action,
                                const std::function<std::vector<std::string>()>& moves)
{
    const std::vector<std::string> before =
        FocusMovesUntil(moves, [](const std::vector<std::string>& seen) { return !seen.empty(); });
    ASSERT_FALSE(before.empty()) << "the compositor told no focus move";
    const std::string dialog = before.back();
    action();
    const std::vector<std::string> after =
        FocusMovesUntil(moves, [&](const std::vector<std::string>& seen)
                        { return seen.size() >= before.size() + 2 && seen.back() == dialog; });
    // Fatal, because the next check reads the element at before.size(), which exists only if the
    // list has grown.
    ASSERT_GT(after.size(), before.size()) << "the visit moved no focus";
    EXPECT_NE(after[before.size()], dialog) << "the visit activates the owner";
    EXPECT_EQ(after.back(), dialog) << "the owner hands the activation on to the dialog";
}

void WaylandSession::FirstBrandingVisitingTheOwner(const std::vector<std::function<void()>>& visits)
{
    Active("Registration Document");
    Keys("Return"); // Brand Now
    Active("Korvel Markwise");

    Type("Ada Byron");
    Keys("Tab");
    Type("1 Analytical Row");
    Keys("Tab");
    Type("555-0101");
    Keys("Tab Down Down Down Down Down"); // the colour list: White, Blue, Green, Cyan, Red
    Keys("Return");                       // OK

    Active("Change Password");
    for (const std::function<void()>& visit : visits)
    {
        visit();
        // A fatal failure inside a visit leaves just that function, so it has to be looked for
        // here to stop the scenario.
        if (HasFatalFailure())
            return;
        Active("Change Password");
    }
    Keys("Return"); // OK with no password: the dialog's own message box says so
    Active("Password Error");
    Keys("Return");
    Active("Change Password");
    Type("Secret1");
    Keys("Tab");
    Type("Secret1");
    Keys("Tab Down Return"); // "every time the PC is started", OK

    Active("Fall Back Password");
    Keys("space"); // "I have made a note of the fall-back password"

    // lost is tested first, so a failed command does not cost another 60 seconds of waiting for
    // the program.
    ASSERT_TRUE(lost.empty() && program->Ended(60s))
        << "the program did not end after the branding " << lost;
    EXPECT_EQ(program->ExitCode(), 0);

    // What `kvlmachine status --json` says the firmware holds.
    const sheettest::MachineState machine = sheettest::ReadMachine();
    EXPECT_TRUE(machine.branded);
    EXPECT_EQ(machine.passwordMode, 1);
    EXPECT_EQ(machine.record,
              (sheettest::StoredDetails{4, "Ada Byron", "1 Analytical Row", "555-0101"}));
    // One line of standard input is the password at the power-on screen's prompt.
    const Result boot = e2e::Run("", "printf 'Secret1\\n' | " +
                                         (prefix / "bin/kvlmachine").string() + " boot 2>&1");
    EXPECT_EQ(boot.status, 0) << boot.output;
    EXPECT_NE(boot.output.find("Ada Byron"), std::string::npos) << boot.output;

    // While the dialog ran, the disabled owner asked for no activation of its own.
    EXPECT_EQ(ActivationsOfOwnerDuring("Korvel Markwise", "Change Password"), 0)
        << "see " << RequestLog();
}

// Follows object ids from request to request. If xdg_surface 20 is made for wl_surface 15, and
// toplevel 21 from xdg_surface 20, then a title set on 21 is the title of surface 15, and an
// activation of surface 15 counts under that title.
int WaylandSession::ActivationsOfOwnerDuring(const std::string& owner,
                                             const std::string& popup) const
{
    // The client library's lines for requests: "[time]  -> object@id.request(arguments)".
    static const std::regex xdgSurface(R"re(-> xdg_wm_base@\d+\.get_xdg_surface\(new id )re"
                                       R"re(xdg_surface@(\d+), wl_surface@(\d+)\))re");
    static const std::regex toplevel(
        R"re(-> xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\))re");
    static const std::regex title(R"re(-> xdg_toplevel@(\d+)\.set_title\("(.*)"\))re");
    static const std::regex destroy(R"re(-> xdg_toplevel@(\d+)\.destroy\(\))re");
    static const std::regex activate(
        R"re(-> xdg_activation_v1@\d+\.activate\(".*", wl_surface@(\d+)\))re");

    std::map<std::string, std::string> surfaceOfXdg, surfaceOfToplevel, titleOfToplevel;
    std::map<std::string, std::string> titleOfSurface;
    // The title is looked up when the request is read, not at the end, because a surface may get
    // another title, or its id another window, later in the log.
    struct Activation
    {
        std::size_t line;
        std::string title;
    };
    std::vector<Activation> activations;
    std::size_t first = 0, last = 0, number = 0;
    bool shown = false;
    std::ifstream log(RequestLog());
    for (std::string line; std::getline(log, line);)
    {
        ++number;
        if (line.find(" -> ") == std::string::npos)
            continue;
        std::smatch m;
        if (std::regex_search(line, m, xdgSurface))
            surfaceOfXdg[m[1]] = m[2];
        else if (std::regex_search(line, m, toplevel))
            surfaceOfToplevel[m[2]] = surfaceOfXdg[m[1]];
        else if (std::regex_search(line, m, title))
        {
            titleOfToplevel[m[1]] = m[2];
            titleOfSurface[surfaceOfToplevel[m[1]]] = m[2];
            // The span opens at the popup's first title and closes at its last destroy, so a popup
            // that is destroyed and mapped anew during a visit stays inside one span.
            if (m[2] == popup && !shown)
            {
                shown = true;
                first = number;
            }
        }
        else if (std::regex_search(line, m, destroy))
        {
            if (titleOfToplevel[m[1]] == popup)
                last = number;
        }
        else if (std::regex_search(line, m, activate))
            activations.push_back({number, titleOfSurface[m[1]]});
    }
    // Not fatal: if the popup never showed, first and last are both 0, no line lies between them
    // and the count is 0, so this check is what tells that apart from a real zero.
    EXPECT_TRUE(shown && last > first) << popup << " never showed and ended in " << RequestLog();
    int count = 0;
    for (const Activation& activation : activations)
        if (activation.line > first && activation.line < last && activation.title == owner)
            ++count;
    return count;
}
void WaylandSession::FirstBrandingVisitingTheOwnerByClickAndKeys()
{
    const auto moves = [this] { return FocusMoves(); };
    // The dialog is back on top of its owner, where the owner cannot hide it.
    const auto onTop = [this]
    {
        const std::vector<std::string> stacking = Stacking();
        ASSERT_FALSE(stacking.empty());
        EXPECT_EQ(stacking.back(), "Change Password") << ::testing::PrintToString(stacking);
    };
    FirstBrandingVisitingTheOwner({[&]
                                   {
                                       VisitOwner([this] { Click("Korvel Markwise"); }, moves);
                                       onTop();
                                   },
                                   [&]
                                   {
                                       VisitOwner([this] { Keys("alt+Tab"); }, moves);
                                       onTop();
                                   }});
}

// Made for failure messages: a log that cannot be opened gives the heading with nothing after it.
std::string WaylandSession::CompositorLog(const std::string& name, const std::filesystem::path& log)
{
    std::ifstream in(log);
    return "\n" + name + "'s log:\n" +
           std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace e2e
