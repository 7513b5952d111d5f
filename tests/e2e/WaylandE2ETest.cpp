// The installed program on GNOME's compositor (mutter), headless, as a Wayland client
// (QT_QPA_PLATFORM=wayland): a first branding by key presses alone, injected through mutter's
// remote desktop interface as the key positions a keyboard gives; the sheet the owner leaves
// alone costs no processor time; a modal dialog keeps the keys when its owner is activated; the
// machine holds and shows what was typed. The compositor, its session bus and the accessibility
// bus (which tells the active window) are the test's own. tests/e2e/wayland_input.py is the
// person at the keyboard.
#include "tests/e2e/XServer.h"
#include "tests/sheet/SheetTestSupport.h"
#include "tests/shell/ShellTestSupport.h"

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

class InstalledProgramOnMutter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"mutter", "dbus-daemon"})
            if (!e2e::Installed(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
        if (e2e::Run("", "/usr/bin/python3 -c \"import dbus, gi; gi.require_version('Atspi', "
                         "'2.0'); from gi.repository import Atspi\" 2>&1")
                .status != 0)
            GTEST_SKIP() << "no D-Bus or AT-SPI client library for python3 (scripts/install-deps "
                            "installs python3-dbus, python3-gi and gir1.2-atspi-2.0)";
        if (e2e::Run("", "ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so 2>&1")
                .status != 0)
            GTEST_SKIP() << "no Wayland platform for Qt (scripts/install-deps installs "
                            "qt6-wayland)";

        prefix = fs::path(std::getenv("HOME")) / "installed" / "usr";
        const e2e::Result installed = e2e::InstallBuildTree(KVL_BUILD_DIR, prefix.string());
        ASSERT_EQ(installed.status, 0) << installed.output;

        // The compositor's socket and the accessibility bus's are in the runtime folder.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        ASSERT_NE(runtime, nullptr);
        runtimeDir = runtime;
        fs::remove_all(runtimeDir);
        fs::create_directories(runtimeDir);
        fs::permissions(runtimeDir, fs::perms::owner_all);
        // What the bus starts (the accessibility bus, its registry) has no X display to open.
        const e2e::Result bus = e2e::Run(
            "", "env -u DISPLAY dbus-daemon --session --fork --print-address=1 --print-pid=1 2>&1");
        std::istringstream lines(bus.output);
        lines >> busAddress >> busPid;
        ASSERT_EQ(bus.status, 0) << bus.output;
        ASSERT_FALSE(busAddress.empty()) << bus.output;

        // The compositor logs where it puts the keyboard focus ("FOCUS: * Focus --> W2").
        mutterLog = fs::path(std::getenv("HOME")) / "mutter.log";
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

        answers = fs::path(std::getenv("HOME")) / "input-answers";
        fs::remove(answers);
        input = popen(
            (Environment() + " /usr/bin/python3 " + kInput + " serve " + answers.string() + " 2>&1")
                .c_str(),
            "w");
        ASSERT_NE(input, nullptr);
        ASSERT_EQ(Answer(), "ok") << "the remote desktop session" << MutterLog();
        sheettest::FreshMachine();
    }

    void TearDown() override
    {
        program.reset();
        if (input != nullptr)
            pclose(input);
        for (pid_t pid : {mutterPid, busPid})
            if (pid > 0)
                kill(pid, SIGTERM);
    }

    // The next answer of the input helper, once it is written ("" when none comes in time).
    std::string Answer()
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
            std::this_thread::sleep_for(20ms);
        }
    }

    // One command to the input helper; fails the test unless it answers "ok".
    void Command(const std::string& command)
    {
        ASSERT_NE(input, nullptr);
        std::fputs((command + "\n").c_str(), input);
        std::fflush(input);
        const std::string answer = Answer();
        ASSERT_EQ(answer, "ok") << command;
    }

    // The compositor's keyboard focus moves, in order: window names of its log ("W2").
    std::vector<std::string> FocusMoves() const
    {
        std::ifstream log(mutterLog);
        std::vector<std::string> moves;
        const std::string mark = "FOCUS: * Focus --> ";
        for (std::string line; std::getline(log, line);)
            if (const std::size_t at = line.find(mark); at != std::string::npos)
                moves.push_back(line.substr(at + mark.size()));
        return moves;
    }

    // Waits until the compositor's focus moves say `done`; the moves.
    std::vector<std::string>
    FocusMovesUntil(const std::function<bool(const std::vector<std::string>&)>& done) const
    {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        std::vector<std::string> moves = FocusMoves();
        while (!done(moves) && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(20ms);
            moves = FocusMoves();
        }
        return moves;
    }

    // The settings that put a program on the test's compositor and buses.
    std::string Environment() const
    {
        return "env -u DISPLAY DBUS_SESSION_BUS_ADDRESS=" + kvltest::Quote(busAddress) +
               " XDG_RUNTIME_DIR=" + kvltest::Quote(runtimeDir.string());
    }

    std::string MutterLog() const
    {
        std::ifstream log(mutterLog);
        return "\nmutter's log:\n" +
               std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    }

    // The installed program on the compositor, as the desktop starts it.
    void Start()
    {
        program = std::make_unique<shelltest::Process>(
            (prefix / "bin/branding").string(),
            std::vector<std::string>{
                "DISPLAY=", "QT_QPA_PLATFORM=wayland",
                std::string("WAYLAND_DISPLAY=") + kDisplayName,
                "DBUS_SESSION_BUS_ADDRESS=" + busAddress, "XDG_RUNTIME_DIR=" + runtimeDir.string(),
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                "XDG_CONFIG_DIRS=" + (prefix.parent_path() / "etc/xdg").string()});
        ASSERT_TRUE(program->Started());
    }

    // Waits until the window titled `title` is the active one (it has the keyboard).
    void Active(const std::string& title) { Command("active " + title); }
    // Keys as xdotool names them ("Tab", "Return", "alt+Tab").
    void Keys(const std::string& keys) { Command("keys " + keys); }
    void Type(const std::string& text) { Command("type " + text); }

    fs::path prefix;
    fs::path runtimeDir;
    fs::path mutterLog;
    fs::path answers;
    std::size_t answered = 0;
    FILE* input = nullptr;
    std::string busAddress;
    pid_t busPid = -1;
    pid_t mutterPid = -1;
    std::unique_ptr<shelltest::Process> program;
};

TEST_F(InstalledProgramOnMutter, FirstBrandingByKeysWithTheModalDialogKeepingThem)
{
    shelltest::SetFirstBoot(1); // a profile that has run the program before
    Start();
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
    // The owner is activated (Alt+Tab, the compositor's window switch): it hands the activation
    // on to the dialog, which has the keys again.
    const std::vector<std::string> before =
        FocusMovesUntil([](const std::vector<std::string>& moves) { return !moves.empty(); });
    ASSERT_FALSE(before.empty()) << MutterLog();
    const std::string dialog = before.back();
    Keys("alt+Tab");
    const std::vector<std::string> after =
        FocusMovesUntil([&](const std::vector<std::string>& moves)
                        { return moves.size() >= before.size() + 2 && moves.back() == dialog; });
    ASSERT_GT(after.size(), before.size()) << "Alt+Tab moved no focus" << MutterLog();
    EXPECT_NE(after[before.size()], dialog) << "Alt+Tab activates the owner";
    EXPECT_EQ(after.back(), dialog) << "the owner hands the activation on to the dialog";
    Active("Change Password");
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

    ASSERT_TRUE(program->Ended(60s)) << "the program did not end after the branding";
    EXPECT_EQ(program->ExitCode(), 0);

    // What `kvlmachine status --json` says the firmware holds.
    const sheettest::MachineState machine = sheettest::ReadMachine();
    EXPECT_TRUE(machine.branded);
    EXPECT_EQ(machine.passwordMode, 1);
    EXPECT_EQ(machine.record,
              (sheettest::StoredDetails{4, "Ada Byron", "1 Analytical Row", "555-0101"}));
    // One line of standard input is the password at the power-on screen's prompt.
    const e2e::Result boot = e2e::Run("", "printf 'Secret1\\n' | " +
                                              (prefix / "bin/kvlmachine").string() + " boot 2>&1");
    EXPECT_EQ(boot.status, 0) << boot.output;
    EXPECT_NE(boot.output.find("Ada Byron"), std::string::npos) << boot.output;

    // Activation is asked for once a window has content: the compositor has nothing to refuse.
    EXPECT_EQ(MutterLog().find("CRITICAL"), std::string::npos) << MutterLog();
}

// Left alone, the sheet costs (next to) no processor time: it is not painted again and again.
TEST_F(InstalledProgramOnMutter, SheetLeftAloneCostsNoProcessorTime)
{
    shelltest::SetFirstBoot(1);
    Start();
    Active("Registration Document");
    Keys("Return"); // Brand Now
    Active("Korvel Markwise");

    const pid_t pid = ProcessOf(fs::weakly_canonical(prefix / "bin/branding"));
    ASSERT_GT(pid, 0);
    const double before = kvltest::ProcessorSeconds(pid);
    std::this_thread::sleep_for(3s); // the span measured, not a wait for something
    const double share = (kvltest::ProcessorSeconds(pid) - before) / 3.0;
    Keys("Escape"); // Cancel
    EXPECT_TRUE(program->Ended(30s)) << "Cancel ends the program";
    // The goal is under 1 % of a core; the bound leaves room for a loaded machine's tick counts.
    EXPECT_LT(share, 0.05) << "the sheet at rest used " << share * 100 << " % of a processor";
}
} // namespace
