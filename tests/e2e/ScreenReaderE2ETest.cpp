// The built program as a screen reader meets it: on a real X server, with the program's
// accessibility on and the desktop's accessibility bus (AT-SPI) in a session bus of the test's
// own, a reader (tests/e2e/screen_reader.py, what Orca reads) reads the branding sheet and the
// new password dialog, and what has the focus as the owner moves with real keys. A password
// typed is never heard.
#include "tests/e2e/SessionBus.h"
#include "tests/e2e/XServer.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace
{
using namespace std::chrono_literals;

const std::string kReader = std::string(KVL_SOURCE_DIR) + "/tests/e2e/screen_reader.py";

class ScreenReaderOnXServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "dbus-daemon"})
            if (!e2e::Installed(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
        if (e2e::Run("", "/usr/bin/python3 -c \"import gi; gi.require_version('Atspi', '2.0'); "
                         "from gi.repository import Atspi\" 2>&1")
                .status != 0)
            GTEST_SKIP() << "no AT-SPI client library (scripts/install-deps installs "
                            "gir1.2-atspi-2.0 and python3-gi)";
        server = std::make_unique<e2e::XServer>();
        ASSERT_FALSE(server->Display().empty()) << server->Error();
        // The accessibility bus keeps its socket in the runtime folder, which must be there.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        ASSERT_NE(runtime, nullptr);
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        // A session bus of the test's own: the accessibility bus starts on it when asked.
        bus = std::make_unique<e2e::SessionBus>(server->Display());
        busAddress = bus->Address();
        ASSERT_FALSE(busAddress.empty()) << bus->Error();
    }

    void TearDown() override
    {
        program.reset();
        bus.reset();
    }

    // `lang`: the session's language for the program (LANG), or none.
    void Start(const std::string& lang = "")
    {
        shelltest::Machine("init --force");
        shelltest::SetFirstBoot(1);
        std::vector<std::string> environment{"DISPLAY=" + server->Display(), "QT_QPA_PLATFORM=xcb",
                                             "DBUS_SESSION_BUS_ADDRESS=" + busAddress,
                                             "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"};
        if (!lang.empty())
            environment.insert(environment.end(), {"LC_ALL=", "LANG=" + lang});
        program = std::make_unique<shelltest::Process>(KVL_BRANDING_PROGRAM, environment);
        lost.clear();
        ASSERT_TRUE(program->Started());
    }

    // What the reader says: `arguments` of screen_reader.py. The reader waits for what it is
    // asked about on the bus's events, with a deadline of its own.
    std::string Read(const std::string& arguments)
    {
        // The program is not where the test expects it: the reader would wait its deadline.
        if (!lost.empty())
            return "(not read: " + lost + ")";
        const e2e::Result read = e2e::Run(
            server->Display(), "DBUS_SESSION_BUS_ADDRESS='" + busAddress + "' /usr/bin/python3 " +
                                   kReader + " " + arguments + " 2>&1");
        EXPECT_EQ(read.status, 0) << read.output;
        return read.output;
    }

    // The reader's line of the object with the focus, once it is the one `expected` starts
    // with (the focus event reaches the bus a little after the key); else the line of the
    // object that has it.
    std::string Focus(const std::string& expected)
    {
        return Read("focus " + kvltest::Quote(expected));
    }

    std::string Window(const std::string& title)
    {
        // Given up at once when the program ends or shows another window instead, and then for
        // every wait after it.
        std::string window;
        if (lost.empty())
            window = e2e::WaitForWindowOf(*program, server->Display(), title, 30s, lost);
        EXPECT_NE(window, "") << "no window \"" << title << "\": " << lost;
        return window;
    }

    // Whether the program ends within `limit`; not, at once, when a wait gave up before.
    ::testing::AssertionResult Ends(std::chrono::milliseconds limit)
    {
        if (!lost.empty())
            return ::testing::AssertionFailure() << lost;
        return e2e::Ends(*program, server->Display(), limit);
    }

    void Keys(const std::string& window, const std::string& keys)
    {
        ASSERT_FALSE(window.empty());
        const e2e::Result pressed = e2e::PressKeys(server->Display(), window, keys);
        ASSERT_EQ(pressed.status, 0) << pressed.output;
    }

    void Type(const std::string& window, const std::string& text)
    {
        ASSERT_FALSE(window.empty());
        const e2e::Result typed =
            e2e::Run(server->Display(), "xdotool windowfocus --sync " + window +
                                            " type --delay 80 '" + text + "' 2>&1");
        ASSERT_EQ(typed.status, 0) << typed.output;
    }

    std::unique_ptr<e2e::XServer> server;
    std::unique_ptr<e2e::SessionBus> bus;
    std::string busAddress;
    std::unique_ptr<shelltest::Process> program;
    std::string lost; // what the wait that gave up early saw
};

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST_F(ScreenReaderOnXServer, SheetAndNewPasswordDialogAsAReaderHearsThem)
{
    Start();
    const std::string welcome = Window("Registration Document");
    Keys(welcome, "Return"); // Brand Now
    const std::string sheet = Window("Korvel Markwise");

    // role|name|labelled by|text|states
    EXPECT_EQ(
        Read("window 'Korvel Markwise'"),
        Lines({"dialog|Korvel Markwise|||", "filler|BIOS Branding Program|||", "label|Name|||",
               "text|Name|Name||", "label|Address|||", "text|Address|Address||",
               "label|Telephone Number|||", "text|Telephone Number|Telephone Number||",
               "label|Colour|||", "combo box|White|Colour||", "push button|Preview|||",
               "page tab list|Owner Details|||", "page tab|Owner Details|||", "push button|OK|||",
               "push button|Cancel|||", "push button|Help|||"}));
    EXPECT_EQ(Focus("text|Name"), "text|Name|Name||focused\n");

    // The owner types a name, goes to the list and picks Red, hearing each stop.
    Type(sheet, "Ada");
    EXPECT_EQ(Focus("text|Name"), "text|Name|Name|Ada|focused\n");
    Keys(sheet, "Tab Tab Tab");
    EXPECT_EQ(Focus("combo box"), "combo box|White|Colour||focused\n");
    Keys(sheet, "Down Down Down Down Down");
    EXPECT_EQ(Focus("combo box|Red"), "combo box|Red|Colour||focused\n");

    Keys(sheet, "Return"); // OK: the first branding asks for a password
    const std::string password = Window("Change Password");
    EXPECT_EQ(Read("window 'Change Password'"),
              Lines({"dialog|Change Password|||",
                     "label|Note:- You must enter a password (maximum of 12 characters) to brand "
                     "your computer.|||",
                     "label|New Password|||", "password text|New Password|New Password||",
                     "label|Confirm New Password|||",
                     "password text|Confirm New Password|Confirm New Password||",
                     "label|Ask for this password when changing the branding information, and|||",
                     "radio button|at no other time|||checked",
                     "radio button|every time the PC is started|||",
                     "radio button|every time the power supply to the PC is interrupted|||",
                     "push button|OK|||", "push button|Cancel|||"}));

    // A password typed is a password field to the reader, whose text it never hears.
    Type(password, "Secret7");
    const std::string field = Focus("password text");
    EXPECT_EQ(field.rfind("password text|New Password|New Password|", 0), 0u) << field;
    EXPECT_EQ(field.find("Secret"), std::string::npos) << field;
    EXPECT_EQ(field.find("7"), std::string::npos) << field;
    const std::string all = Read("window 'Change Password'");
    EXPECT_EQ(all.find("Secret"), std::string::npos) << all;

    Keys(password, "Escape");
    Keys(sheet, "Escape");
    EXPECT_TRUE(Ends(30s)) << "the program did not end with the sheet";
}

// In a German session the reader hears the German names, from the same resources as the
// windows, and the program says it speaks German, so the reader picks a German voice.
TEST_F(ScreenReaderOnXServer, AGermanSessionIsReadInGerman)
{
    Start("de_DE.UTF-8");
    Keys(Window("Registrierungsdokument"), "Return"); // Jetzt kennzeichnen
    const std::string sheet = Window("Korvel Markwise");
    EXPECT_EQ(
        Read("window 'Korvel Markwise'"),
        Lines({"dialog|Korvel Markwise|||", "filler|BIOS-Kennzeichnungsprogramm|||",
               "label|Name|||", "text|Name|Name||", "label|Adresse|||", "text|Adresse|Adresse||",
               "label|Telefonnummer|||", "text|Telefonnummer|Telefonnummer||", "label|Farbe|||",
               "combo box|Weiß|Farbe||", "push button|Vorschau|||",
               "page tab list|Angaben zum Eigentümer|||", "page tab|Angaben zum Eigentümer|||",
               "push button|OK|||", "push button|Abbrechen|||", "push button|Hilfe|||"}));
    const std::string locale = Read("locale 'Korvel Markwise'");
    EXPECT_EQ(locale.rfind("de", 0), 0u) << locale;
    Keys(sheet, "Escape");
    EXPECT_TRUE(Ends(30s)) << "the program did not end with the sheet";
}
} // namespace
