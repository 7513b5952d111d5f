// The whole branding as a person does it, on the INSTALLED program: the build tree is installed
// into a folder of the test's own, the installed autostart entry is the Run value, and the
// installed program runs on a real X server with real key presses only (xdotool). Afterwards the
// installed kvlmachine shows what the firmware holds and what its power-on screen shows.
#include "app/firmware/FallbackPassword.h"
#include "app/firmware/Requests.h"
#include "tests/e2e/XServer.h"
#include "tests/sheet/SheetTestSupport.h"
#include "tests/support/Shell.h"

#include <QPoint>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class InstalledProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (!e2e::Installed(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
        // Installed for /usr as the package is, into a staging folder of the test's own: the
        // autostart entry goes to <staging>/etc/xdg/autostart, where /etc/xdg is the desktop's.
        prefix = fs::path(std::getenv("HOME")) / "installed" / "usr";
        const e2e::Result installed = e2e::InstallBuildTree(KVL_BUILD_DIR, prefix.string());
        ASSERT_EQ(installed.status, 0) << installed.output;
        ASSERT_TRUE(fs::exists(AutostartEntry())) << "the installation's autostart entry";
        server = std::make_unique<e2e::XServer>();
        ASSERT_FALSE(server->Display().empty()) << server->Error();
        sheettest::FreshMachine();
    }

    fs::path AutostartEntry() const
    {
        return prefix.parent_path() / "etc/xdg/autostart/Branding.desktop";
    }

    // The installed kvlmachine on the test's machine; its exit status and output.
    e2e::Result Machine(const std::string& arguments) const
    {
        return e2e::Run("", (prefix / "bin/kvlmachine").string() + " " + arguments + " 2>&1");
    }

    // The installed program, as the desktop starts it: the installed autostart folder is the
    // Run key. The windows awaited from now on are this program's.
    std::shared_ptr<shelltest::Process> Start(std::vector<std::string> extra = {})
    {
        extra.insert(extra.end(),
                     {"DISPLAY=" + server->Display(), "QT_QPA_PLATFORM=xcb",
                      "XDG_CONFIG_DIRS=" + (prefix.parent_path() / "etc/xdg").string()});
        auto program =
            std::make_shared<shelltest::Process>((prefix / "bin/branding").string(), extra);
        current = program;
        lost.clear();
        return program;
    }

    // A fingerprint of what the window shows now.
    std::string Picture(const std::string& window) const
    {
        const e2e::Result picture =
            e2e::Run(server->Display(), "import -window " + window + " rgb:- | md5sum");
        EXPECT_EQ(picture.status, 0);
        return picture.output;
    }

    // The window titled `title`, once it shows (fails the test when it does not). The wait
    // gives up at once when the program ends or shows another window instead; the program is
    // then not where the test expects it, and the waits after it give up at once too.
    std::string Window(const std::string& title)
    {
        const auto program = current.lock();
        std::string window;
        if (lost.empty() && program != nullptr)
            window = e2e::WaitForWindowOf(*program, server->Display(), title, 30s, lost);
        else if (lost.empty())
            window = e2e::WaitForWindow(server->Display(), title, 30s);
        EXPECT_NE(window, "") << "no window \"" << title << "\": " << lost;
        return window;
    }

    // Whether `program` ends within `limit`, failing at once when it shows another window.
    ::testing::AssertionResult Ends(shelltest::Process& program, std::chrono::milliseconds limit)
    {
        if (!lost.empty())
            return ::testing::AssertionFailure() << lost;
        return e2e::Ends(program, server->Display(), limit);
    }

    // Keys to the window, as xdotool names them ("Tab", "Return", "alt+n").
    void Keys(const std::string& window, const std::string& keys) const
    {
        ASSERT_FALSE(window.empty());
        const e2e::Result pressed = e2e::PressKeys(server->Display(), window, keys);
        ASSERT_EQ(pressed.status, 0) << pressed.output;
    }

    void Type(const std::string& window, const std::string& text) const
    {
        ASSERT_FALSE(window.empty());
        const e2e::Result typed = e2e::Run(server->Display(), "xdotool type --delay 40 --window " +
                                                                  window + " '" + text + "' 2>&1");
        ASSERT_EQ(typed.status, 0) << typed.output;
    }

    // The power-on screen on a terminal, so that it has its colours, and `password` typed at
    // its prompt a moment after it shows (what is typed before the prompt turns echo off would
    // be echoed, as on any terminal).
    e2e::Result Boot(const std::string& password = "") const
    {
        return e2e::Run("", "sh -c \"sleep 2; printf '%s\\\\n' '" + password +
                                "'\" | script -qec '" + (prefix / "bin/kvlmachine").string() +
                                " boot' /dev/null");
    }

    // `text` on the X clipboard, held by another program (xclip) as a desktop's clipboard is.
    void Clipboard(const std::string& text) const
    {
        const e2e::Result put =
            kvltest::Run("printf '%s' " + kvltest::Quote(text) +
                         " | DISPLAY=" + kvltest::Quote(server->Display()) +
                         " xclip -selection clipboard -i >/dev/null 2>&1; echo $?");
        ASSERT_EQ(put.output, "0\n") << "xclip could not take the clipboard";
    }

    // The password dialog of a first branding: `password` twice, "every time the PC is
    // started", OK; then the fall-back password noted.
    void SetFirstPassword(const std::string& password)
    {
        const std::string dialog = Window("Change Password");
        Type(dialog, password);
        Keys(dialog, "Tab");
        Type(dialog, password);
        Keys(dialog, "Tab Down Return");
        Keys(Window("Fall Back Password"), "space");
    }

    // The centre of the window's own area on the screen (without the window manager's frame).
    QPoint Centre(const std::string& window) const
    {
        const e2e::Result info = e2e::Run(server->Display(), "xwininfo -id " + window);
        int x = 0, y = 0, width = 0, height = 0;
        std::istringstream lines(info.output);
        for (std::string line; std::getline(lines, line);)
        {
            std::sscanf(line.c_str(), "  Absolute upper-left X: %d", &x);
            std::sscanf(line.c_str(), "  Absolute upper-left Y: %d", &y);
            std::sscanf(line.c_str(), "  Width: %d", &width);
            std::sscanf(line.c_str(), "  Height: %d", &height);
        }
        EXPECT_GT(width, 0) << info.output;
        return QPoint(x + width / 2, y + height / 2);
    }

    // The help viewer's window carries the program's icon, and its class is the name of the
    // viewer's own desktop entry, which the installation holds out of the menu.
    void ExpectHelpNamedAndDrawnByTheDesktop(const std::string& help) const
    {
        if (!e2e::Installed("xprop"))
            return;
        EXPECT_EQ(e2e::Run(server->Display(), "xprop -id " + help + " WM_CLASS").output,
                  "WM_CLASS(STRING) = \"markwise-help\", \"markwise-help\"\n");
        // 32 x 32 pixels at least: the width, the height, then a word for each pixel.
        const e2e::Result icon =
            e2e::Run(server->Display(), "xprop -id " + help + " -notype 32c _NET_WM_ICON");
        unsigned width = 0, height = 0;
        EXPECT_EQ(std::sscanf(icon.output.c_str(), "_NET_WM_ICON = %u, %u", &width, &height), 2)
            << icon.output;
        EXPECT_GE(width, 32u);
        EXPECT_GE(height, 32u);
        const fs::path entry = prefix / "share/applications/markwise-help.desktop";
        ASSERT_TRUE(fs::exists(entry)) << "the viewer's desktop entry";
        for (const char* line :
             {"^StartupWMClass=markwise-help$", "^NoDisplay=true$", "^Icon=markwise-branding$"})
            EXPECT_EQ(e2e::Run("", std::string("grep -c '") + line + "' " + entry.string()).output,
                      "1\n")
                << line;
        // The installed viewer, by its path for the prefix installed to.
        EXPECT_EQ(
            e2e::Run("", "grep -c '^Exec=/.*/bin/markwise-help %f$' " + entry.string()).output,
            "1\n");
        EXPECT_TRUE(fs::exists(prefix / "share/icons/hicolor/32x32/apps/markwise-branding.png"));
    }

    fs::path prefix;
    std::unique_ptr<e2e::XServer> server;
    std::weak_ptr<shelltest::Process> current; // the program started last
    std::string lost;                          // what the wait that gave up early saw
};

// What the window manager offers for each window (the actions it lists on it, and the Motif
// hints it read them from) is what the window's styles give: no window of the program can be
// sized, minimised or maximised, and only a window with a system menu can be closed from its
// title bar (the welcome has none). On icewm and, where installed, on GNOME's window manager.
TEST_F(InstalledProgram, TitleBarsOfferOnlyTheWindowsBoxes)
{
    if (!e2e::Installed("xprop"))
        GTEST_SKIP() << "xprop is not installed (scripts/install-deps installs x11-utils)";
    std::vector<std::string> managers;
    if (e2e::Installed("icewm"))
        managers.push_back("icewm");
    if (e2e::Installed("mutter"))
        managers.push_back(std::string(KVL_SOURCE_DIR) + "/tests/e2e/mutter-x11");
    if (managers.empty())
        GTEST_SKIP() << "no window manager is installed (scripts/install-deps installs icewm)";
    const auto expect =
        [&](const std::string& manager, const char* name, const std::string& window, bool closes)
    {
        ASSERT_FALSE(window.empty()) << name;
        std::this_thread::sleep_for(500ms); // managed, its actions listed
        const std::string actions =
            e2e::Run(server->Display(), "xprop -id " + window + " _NET_WM_ALLOWED_ACTIONS").output;
        const std::string where = manager + ", " + name + ": " + actions;
        EXPECT_NE(actions.find("_NET_WM_ACTION_MOVE"), std::string::npos) << where;
        for (const char* never : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MINIMIZE",
                                  "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
            EXPECT_EQ(actions.find(never), std::string::npos) << never << " offered on " << where;
        EXPECT_EQ(actions.find("_NET_WM_ACTION_CLOSE") != std::string::npos, closes) << where;
        // What KWin and other window managers read: functions (size 2, minimise 8, maximise 16,
        // close 32) and decorations (the sizing border 4, minimise 32, maximise 64 boxes).
        const std::string motif =
            e2e::Run(server->Display(), "xprop -id " + window + " _MOTIF_WM_HINTS").output;
        unsigned flags = 0, functions = 0, decorations = 0;
        ASSERT_EQ(std::sscanf(motif.c_str(), "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = %x, %x, %x",
                              &flags, &functions, &decorations),
                  3)
            << motif;
        EXPECT_EQ(flags & 3u, 3u) << name << ": " << motif;
        EXPECT_EQ(functions & (2u | 8u | 16u), 0u) << name << ": " << motif;
        EXPECT_EQ((functions & 32u) != 0, closes) << name << ": " << motif;
        EXPECT_EQ(decorations & (4u | 32u | 64u), 0u) << name << ": " << motif;
    };
    for (const std::string& name : managers)
    {
        const auto manager = e2e::StartWindowManager(server->Display(), 30s, name);
        ASSERT_NE(manager, nullptr) << name << " did not take the screen";
        shelltest::SetFirstBoot(1);
        {
            auto program = Start();
            const std::string welcome = Window("Registration Document");
            expect(name, "the welcome", welcome, false);
            Keys(welcome, "alt+l"); // Brand Later
            const std::string reminder = Window("Information");
            expect(name, "the reminder", reminder, true);
            Keys(reminder, "Return");
            EXPECT_TRUE(Ends(*program, 30s));
        }
        shelltest::SetFirstBoot(1);
        auto program = Start();
        Keys(Window("Registration Document"), "Return"); // Brand Now
        const std::string sheet = Window("Korvel Markwise");
        expect(name, "the sheet", sheet, true);
        Keys(sheet, "Escape");
        EXPECT_TRUE(Ends(*program, 30s));
    }
}

// The sheet opens where the welcome before it opened, centred on the screen, with and without a
// window manager, at one and two device pixels a pixel (the toolkit's own placement guessed at a
// frame and put it up and to the left).
TEST_F(InstalledProgram, SheetIsCentredAsTheDialogsAre)
{
    if (!e2e::Installed("xwininfo"))
        GTEST_SKIP() << "xwininfo is not installed (scripts/install-deps installs x11-utils)";
    for (const bool managed : {false, true})
        for (const char* ratio : {"1", "2"})
        {
            std::unique_ptr<kvltest::Process> manager;
            if (managed)
                manager = e2e::StartWindowManager(server->Display(), 30s);
            shelltest::SetFirstBoot(1);
            auto program = Start({std::string("QT_SCALE_FACTOR=") + ratio});
            const std::string welcome = Window("Registration Document");
            ASSERT_FALSE(welcome.empty());
            std::this_thread::sleep_for(500ms); // placed by the window manager
            const QPoint dialogCentre = Centre(welcome);
            Keys(welcome, "Return"); // Brand Now
            const std::string sheet = Window("Korvel Markwise");
            ASSERT_FALSE(sheet.empty());
            std::this_thread::sleep_for(500ms);
            const QPoint off = Centre(sheet) - dialogCentre;
            EXPECT_LE(off.manhattanLength(), 2)
                << (managed ? "with" : "without") << " a window manager, at " << ratio
                << "x: the sheet's centre is off the welcome's by " << off.x() << "," << off.y();
            Keys(sheet, "Escape");
            EXPECT_TRUE(Ends(*program, 30s));
        }
}

// Log on twice (the first start in a profile only records itself), Brand Now, the details, Red,
// OK on an empty password (told), the password twice with "every time the PC is started", the
// fall-back password noted, OK.
TEST_F(InstalledProgram, FirstBranding)
{
    // What the owner copies from the fall-back dialog onto the handbook's last page.
    SMIDEV_BLOCK* block = AllocRequestBlock();
    CString encoded;
    ASSERT_TRUE(ReadBrandingText(nullptr, block, encoded));
    FreeRequestBlock(block);
    const std::string fallback = DecodeFallbackPassword(encoded).str();

    shelltest::SetFirstBoot(std::nullopt); // a profile that has never run the program
    {
        auto first = Start();
        ASSERT_TRUE(Ends(*first, 30s)) << "the first start in a profile shows nothing";
    }
    auto program = Start();
    Keys(Window("Registration Document"), "Return"); // Brand Now
    const std::string sheet = Window("Korvel Markwise");
    Type(sheet, "Ada Byron");
    Keys(sheet, "Tab");
    Type(sheet, "1 Analytical Row");
    Keys(sheet, "Tab");
    Type(sheet, "555-0101");
    Keys(sheet, "Tab Down Down Down Down Down"); // the colour list: White, Blue, Green, Cyan, Red
    Keys(sheet, "Return");                       // OK

    const std::string password = Window("Change Password");
    // OK with no password: the window's own message box (CWnd::MessageBox) says so.
    Keys(password, "Return");
    Keys(Window("Password Error"), "Return");
    SetFirstPassword("Secret1");

    ASSERT_TRUE(Ends(*program, 60s)) << "the program did not end after the branding";
    EXPECT_EQ(program->ExitCode(), 0);
    EXPECT_FALSE(fs::exists(AutostartEntry())) << "the first branding removes the log-on start";

    const e2e::Result status = Machine("status --json");
    ASSERT_EQ(status.status, 0) << status.output;
    EXPECT_NE(status.output.find("\"branded\": true"), std::string::npos) << status.output;
    EXPECT_NE(status.output.find("\"password_mode\": 1"), std::string::npos) << status.output;
    EXPECT_NE(
        status.output.find("\"colour\": 4, \"name\": \"Ada Byron\", \"address\": \"1 Analytical "
                           "Row\", \"telephone\": \"555-0101\""),
        std::string::npos)
        << status.output;

    // Mode 1: the power-on screen stops at the password; it shows the owner's lines in red.
    const e2e::Result stopped = Boot("Secret2");
    EXPECT_NE(stopped.status, 0) << stopped.output;
    EXPECT_EQ(stopped.output.find("Secret2"), std::string::npos) << "typed without echo";
    // Red (4) on black, as the text screen's ANSI form writes it.
    EXPECT_NE(stopped.output.find("\x1b[40;31mAda Byron"), std::string::npos) << stopped.output;
    EXPECT_NE(stopped.output.find("1 Analytical Row"), std::string::npos);
    EXPECT_NE(stopped.output.find("555-0101"), std::string::npos);
    const e2e::Result started = Boot("Secret1");
    EXPECT_EQ(started.status, 0) << started.output;
    EXPECT_EQ(started.output.find("Secret1"), std::string::npos) << "typed without echo";
    EXPECT_NE(started.output.find("Enter Password:"), std::string::npos) << started.output;
    EXPECT_EQ(Boot(fallback).status, 0) << "the fall-back password opens it too";
}

// A branded machine: the program opens the sheet at once; the owner changes the address and
// gives the password when asked.
TEST_F(InstalledProgram, RebrandingChangesTheAddressAfterThePrompt)
{
    sheettest::BrandMachine("Secret1", 4, "Ada Byron", "1 Analytical Row", "555-0101");
    shelltest::SetFirstBoot(1);

    auto program = Start();
    const std::string sheet = Window("Korvel Markwise");
    Keys(sheet, "Tab ctrl+a");
    Type(sheet, "2 Difference Lane");
    Keys(sheet, "Return"); // OK

    const std::string prompt = Window("Confirm Password");
    Type(prompt, "Secret1");
    Keys(prompt, "Return");

    ASSERT_TRUE(Ends(*program, 60s)) << "the program did not end after the re-branding";
    EXPECT_EQ(program->ExitCode(), 0);
    EXPECT_FALSE(fs::exists(AutostartEntry())) << "every OK of a re-branding removes it";

    const e2e::Result status = Machine("status --json");
    EXPECT_NE(status.output.find("\"colour\": 4, \"name\": \"Ada Byron\", \"address\": \"2 "
                                 "Difference Lane\", \"telephone\": \"555-0101\""),
              std::string::npos)
        << status.output;
    const e2e::Result screen = Boot();
    EXPECT_EQ(screen.status, 0) << "mode 0 asks for no password at power-on";
    EXPECT_NE(screen.output.find("2 Difference Lane"), std::string::npos) << screen.output;
}
// Help beside the modal sheet, as the original help engine gives it: F1 opens the help viewer (the
// installed one, a program of its own) in front; it scrolls and follows a link while the sheet is
// modal; and it is still open after the program has ended.
TEST_F(InstalledProgram, HelpIsUsableBesideTheModalSheetAndOutlivesTheProgram)
{
    if (!e2e::Installed("import"))
        GTEST_SKIP() << "import is not installed (scripts/install-deps installs imagemagick)";
    sheettest::BrandMachine("Secret1", 4, "Ada Byron", "1 Analytical Row", "555-0101");
    shelltest::SetFirstBoot(1);
    // With a window manager, "in front" is the active window.
    const auto manager = e2e::StartWindowManager(server->Display(), 30s);

    // The viewer the installation holds, not the tests' double.
    auto program = Start({"KVL_HELP_VIEWER="});
    const std::string sheet = Window("Korvel Markwise");
    Keys(sheet, "F1");
    const std::string help = Window("Markwise Help");
    ASSERT_FALSE(help.empty());
    ExpectHelpNamedAndDrawnByTheDesktop(help);
    if (manager)
    {
        std::string active;
        for (int i = 0; i < 50 && active != help; ++i)
        {
            std::this_thread::sleep_for(100ms);
            active = e2e::Run(server->Display(), "xdotool getactivewindow").output;
            active = active.substr(0, active.find('\n'));
        }
        EXPECT_EQ(active, help) << "the help is in front of the sheet";
    }

    // Keys to the help, through the window manager when there is one (it decides the focus).
    auto helpKeys = [&](const std::string& keys)
    {
        e2e::Run(server->Display(), std::string("xdotool ") +
                                        (manager ? "windowactivate" : "windowfocus") + " --sync " +
                                        help + " 2>&1");
        const e2e::Result pressed =
            e2e::Run(server->Display(), "xdotool key --delay 60 " + keys + " 2>&1");
        EXPECT_EQ(pressed.status, 0) << pressed.output;
        std::this_thread::sleep_for(500ms);
    };
    const std::string top = Picture(help);
    helpKeys("Next"); // Page Down
    EXPECT_NE(Picture(help), top) << "the help scrolls while the sheet is modal";
    helpKeys("Home shift+Tab"); // the top, then back to the last link of the contents
    const std::string onLink = Picture(help);
    helpKeys("Return");
    EXPECT_NE(Picture(help), onLink) << "the help follows a link while the sheet is modal";
    EXPECT_TRUE(program->Running()) << "the sheet is still open";

    Keys(sheet, "Escape");
    ASSERT_TRUE(Ends(*program, 30s)) << "Cancel ends the program";
    EXPECT_EQ(e2e::WaitForWindow(server->Display(), "Markwise Help", 2s), help)
        << "the help stays open after the program has ended";
    // The viewer is no child of this test: it ends with the X server, or here.
    e2e::Run(server->Display(), "kill $(xdotool getwindowpid " + help + ") 2>/dev/null");
}

// Pasted from the desktop's clipboard into the focused fields, by Ctrl+V and Shift+Insert: each
// field takes a pasted text up to its first line break, so a name with a second line does not
// push the address down a line of the record; a tab, which the power-on screen cannot show, is
// refused as another character it cannot show is, and the field keeps what it had.
TEST_F(InstalledProgram, PastedTextStaysOnItsOwnLineOfTheRecord)
{
    if (!e2e::Installed("xclip"))
        GTEST_SKIP() << "xclip is not installed (scripts/install-deps installs it)";
    shelltest::SetFirstBoot(1);
    auto program = Start();
    Keys(Window("Registration Document"), "Return"); // Brand Now
    const std::string sheet = Window("Korvel Markwise");

    Clipboard("Dan\r\nEvil");
    Keys(sheet, "ctrl+v Tab");
    Clipboard("1 Analytical Row\nSecond Line");
    Keys(sheet, "shift+Insert Tab");
    Clipboard("555\t0101");
    Keys(sheet, "ctrl+v");
    Keys(Window("Branding"), "Return"); // "A tab or another control character cannot be shown"
    Type(sheet, "555-0101");
    Keys(sheet, "Return"); // OK
    SetFirstPassword("Secret1");

    ASSERT_TRUE(Ends(*program, 60s)) << "the program did not end after the branding";
    const e2e::Result status = Machine("status --json");
    ASSERT_EQ(status.status, 0) << status.output;
    EXPECT_NE(status.output.find("\"name\": \"Dan\", \"address\": \"1 Analytical Row\", "
                                 "\"telephone\": \"555-0101\""),
              std::string::npos)
        << status.output;
}

// X's name of a window as xprop writes it ("0x400011"), from xdotool's (decimal).
std::string HexId(const std::string& window)
{
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(window));
    return hex;
}

// Where a window's client area lies on the screen, as xdotool reports it.
struct Area
{
    int x = 0, y = 0, width = 0, height = 0;
    bool Meets(const Area& other) const
    {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
               other.y < y + height;
    }
};

// The preview, with a window manager: a window of its own (transient for no window of the
// program, not kept off the task bar), opened beside the sheet, covering none of its client area
// where the screen has room for both (1280 x 1024: below the centred sheet; on 1024 x 768 there is
// room neither above nor below it, and the preview covers the least of it). Dragged over the sheet,
// either comes above the other when clicked, and it takes its own keys while the sheet is modal:
// Enter closes it, and the sheet's Preview opens a new one.
TEST_F(InstalledProgram, PreviewIsAWindowOfItsOwnBesideTheSheet)
{
    for (const char* tool : {"xprop", "icewm", "import"})
        if (!e2e::Installed(tool))
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
    // A screen with room for the preview beside the sheet.
    server.reset();
    setenv("XVFB_SCREEN", "1280x1024x24", 1);
    server = std::make_unique<e2e::XServer>();
    unsetenv("XVFB_SCREEN");
    ASSERT_FALSE(server->Display().empty()) << server->Error();
    shelltest::SetFirstBoot(1);
    const auto manager = e2e::StartWindowManager(server->Display(), 30s);
    ASSERT_TRUE(manager) << "icewm did not take the screen";
    auto program = Start();
    Keys(Window("Registration Document"), "Return"); // Brand Now
    const std::string sheet = Window("Korvel Markwise");
    Type(sheet, "Ada Byron");
    Keys(sheet, "Tab Tab Tab Tab space"); // the Preview button
    const std::string preview = Window("Preview Window");
    ASSERT_FALSE(preview.empty());

    const auto property = [&](const std::string& window, const std::string& name)
    { return e2e::Run(server->Display(), "xprop -id " + window + " " + name).output; };
    EXPECT_EQ(property(preview, "WM_TRANSIENT_FOR").find(HexId(sheet)), std::string::npos)
        << "the preview is owned by the sheet: " << property(preview, "WM_TRANSIENT_FOR");
    EXPECT_EQ(property(preview, "_NET_WM_STATE").find("SKIP_TASKBAR"), std::string::npos);

    const auto area = [&](const std::string& window)
    {
        const std::string shell =
            e2e::Run(server->Display(), "xdotool getwindowgeometry --shell " + window).output;
        Area a;
        std::sscanf(shell.c_str(), "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &a.x, &a.y, &a.width,
                    &a.height);
        return a;
    };
    const Area sheetArea = area(sheet), previewArea = area(preview);
    ASSERT_GT(previewArea.width, 0);
    EXPECT_FALSE(previewArea.Meets(sheetArea))
        << "the preview covers the sheet: " << previewArea.x << "," << previewArea.y << " "
        << previewArea.width << "x" << previewArea.height << " over " << sheetArea.x << ","
        << sheetArea.y << " " << sheetArea.width << "x" << sheetArea.height;

    // Dragged over the lower right of the sheet; a point of both shows the sheet's grey or the
    // preview's black, whichever is above.
    e2e::Run(server->Display(), "xdotool windowmove " + preview + " " +
                                    std::to_string(sheetArea.x + 100) + " " +
                                    std::to_string(sheetArea.y + 100));
    const int px = sheetArea.x + 400, py = sheetArea.y + 300;
    const auto blackAt = [&]
    {
        const std::string pixel =
            e2e::Run(server->Display(), "import -window root -crop 1x1+" + std::to_string(px) +
                                            "+" + std::to_string(py) + " txt:- | tail -1")
                .output;
        return pixel.find("#000000") != std::string::npos;
    };
    const auto clickAndWait = [&](const std::string& window, int x, int y, bool black)
    {
        e2e::Run(server->Display(), "xdotool mousemove --window " + window + " " +
                                        std::to_string(x) + " " + std::to_string(y) + " click 1");
        for (int i = 0; i < 30 && blackAt() != black; ++i)
            std::this_thread::sleep_for(100ms);
        return blackAt() == black;
    };
    EXPECT_TRUE(clickAndWait(sheet, 5, 5, false)) << "the sheet can be raised above the preview";
    EXPECT_TRUE(clickAndWait(preview, previewArea.width - 5, previewArea.height - 5, true))
        << "and the preview above the sheet";

    // Its own keys reach it beside the modal sheet: Enter ends it, and the page knows.
    Keys(preview, "Return");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(e2e::WaitForWindow(server->Display(), "Preview Window", 1s), "")
        << "Enter did not close the preview";
    Keys(sheet, "space"); // Preview again: the button still has the focus
    EXPECT_NE(e2e::WaitForWindow(server->Display(), "Preview Window", 10s), "")
        << "no new preview opened after Enter closed the first";
    Keys(sheet, "Escape");
    ASSERT_TRUE(Ends(*program, 30s)) << "Cancel ends the program";
}

// A machine branded by another program with a tab in the Name: the sheet shows it, the owner's
// first key lands and brings the control-character message, the owner takes the tab out, and OK
// writes the mended line (before, the first key ended the program with a crash).
TEST_F(InstalledProgram, StoredTabIsToldAndCanBeTakenOut)
{
    sheettest::BrandMachine("Secret1", 4, "Ada\tByron", "1 Analytical Row", "555-0101");
    shelltest::SetFirstBoot(1);
    auto program = Start();
    const std::string sheet = Window("Korvel Markwise");
    Keys(sheet, "End");
    Type(sheet, "x");
    Keys(Window("Branding"), "Return"); // "A tab or another control character cannot be shown"
    ASSERT_TRUE(program->Running()) << "the program ended on the owner's first key";
    Keys(sheet, "Home Right Right Right Delete space End BackSpace"); // "Ada Byron"
    Keys(sheet, "Return");                                            // OK
    const std::string prompt = Window("Confirm Password");
    Type(prompt, "Secret1");
    Keys(prompt, "Return");
    ASSERT_TRUE(Ends(*program, 60s)) << "the program did not end after the re-branding";
    const e2e::Result status = Machine("status --json");
    EXPECT_NE(status.output.find("\"colour\": 4, \"name\": \"Ada Byron\", \"address\": \"1 "
                                 "Analytical Row\", \"telephone\": \"555-0101\""),
              std::string::npos)
        << status.output;
}

// Pasted over the whole Name, a text longer than the field lands as far as it fits; pasted
// into the Address, a text holding letters that the program cannot hold lands without them.
TEST_F(InstalledProgram, LongPasteKeepsWhatFits)
{
    if (!e2e::Installed("xclip"))
        GTEST_SKIP() << "xclip is not installed (scripts/install-deps installs it)";
    shelltest::SetFirstBoot(1);
    auto program = Start();
    Keys(Window("Registration Document"), "Return"); // Brand Now
    const std::string sheet = Window("Korvel Markwise");
    std::string ninety;
    for (int i = 0; i < 9; ++i)
        ninety += "Name" + std::to_string(i) + "-abcd";
    ASSERT_EQ(ninety.size(), 90u);
    Type(sheet, "Ada");
    Clipboard(ninety);
    Keys(sheet, "ctrl+a ctrl+v Tab");
    Clipboard("Zo\xC3\xAB \xC5\x81\xC3\xB3"
              "d\xC5\xBA"); // Zoë Łódź: Ł and ź have no ANSI code
    Keys(sheet, "ctrl+v Tab");
    Type(sheet, "555-0101");
    Keys(sheet, "Return"); // OK
    SetFirstPassword("Secret1");
    ASSERT_TRUE(Ends(*program, 60s)) << "the program did not end after the branding";
    const e2e::Result status = Machine("status --json");
    EXPECT_NE(status.output.find("\"name\": \"" + ninety.substr(0, 78) +
                                 "\", \"address\": \"Zo\xC3\xAB "
                                 "\xC3\xB3"
                                 "d\", \"telephone\": \"555-0101\""),
              std::string::npos)
        << status.output;
}

// The window and the menu entry that the installation gives the desktop have one name: the
// entry's file name is the window's class (the class part of WM_CLASS), and the entry says so.
TEST_F(InstalledProgram, WindowClassIsTheMenuEntrysName)
{
    if (!e2e::Installed("xprop"))
        GTEST_SKIP() << "xprop is not installed (scripts/install-deps installs x11-utils)";
    shelltest::SetFirstBoot(1);
    auto program = Start();
    const std::string welcome = Window("Registration Document");
    const e2e::Result wmClass = e2e::Run(server->Display(), "xprop -id " + welcome + " WM_CLASS");
    EXPECT_EQ(wmClass.output, "WM_CLASS(STRING) = \"branding\", \"markwise-branding\"\n");
    const fs::path entry = prefix / "share/applications/markwise-branding.desktop";
    ASSERT_TRUE(fs::exists(entry)) << "the installation's menu entry";
    EXPECT_EQ(e2e::Run("", "grep -c '^StartupWMClass=markwise-branding$' " + entry.string()).output,
              "1\n");
}
} // namespace
