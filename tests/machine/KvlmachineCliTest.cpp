#include "machine/FallbackEncoding.h"
#include "machine/ImageStore.h"
#include "machine/Secrets.h"
#include "tests/machine/MachineTestSupport.h"
#include "tests/support/Programs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

using namespace machine;
using machinetest::ReadBytes;
using machinetest::TempFolder;

namespace
{
struct ToolRun
{
    int exit = -1;
    std::string out;
    std::string err;
};

using kvltest::Quote;

// Runs the real tool on `image` with standard output a pipe (so no colours) and `input` as its
// standard input; `environment` goes before the command (NAME=VALUE ...).
ToolRun Tool(const std::string& image, const std::vector<std::string>& args,
             const std::string& input = "", const std::string& environment = "")
{
    std::string command = environment + " KVL_MACHINE=" + Quote(image) + " " + KVL_MACHINE_TOOL;
    for (const auto& a : args)
        command += " " + Quote(a);
    const std::string errFile = (std::filesystem::temp_directory_path() /
                                 ("kvlmachine-cli-stderr-" + std::to_string(getpid())))
                                    .string();
    const std::string inFile = errFile + "-in";
    machinetest::WriteBytes(inFile, input);
    command += " <" + Quote(inFile) + " 2>" + Quote(errFile);
    const kvltest::Result result = kvltest::Run(command);
    ToolRun run{result.status, result.output, ReadBytes(errFile)};
    std::remove(errFile.c_str());
    std::remove(inFile.c_str());
    return run;
}

// Runs the real tool on `image` with standard output a terminal (a pseudo-terminal whose other
// end the test reads); what the terminal received.
std::string OnTerminal(const std::string& image, const std::vector<std::string>& args)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return "no pseudo-terminal";
    const std::string slaveName = ptsname(master);
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
        const int null = open("/dev/null", O_WRONLY);
        if (slave < 0 || dup2(slave, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0)
            _exit(127);
        close(master);
        setenv("KVL_MACHINE", image.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(KVL_MACHINE_TOOL)};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(KVL_MACHINE_TOOL, argv.data());
        _exit(127);
    }
    std::string received;
    char buffer[4096];
    ssize_t n;
    // The terminal's end reports an error (EIO) once the tool has closed its side.
    while ((n = read(master, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            received.append(buffer, static_cast<std::size_t>(n));
    waitpid(pid, nullptr, 0);
    close(master);
    return received;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

void Change(const std::string& image, const std::function<void(MachineState&)>& change)
{
    std::string error;
    ASSERT_EQ(ImageStore(image).Update(
                  [&](MachineState& s)
                  {
                      change(s);
                      return true;
                  },
                  error),
              ImageStore::Outcome::Ok)
        << error;
}

// A branded machine holding `record`.
void Brand(const std::string& image, const std::string& record)
{
    Change(image,
           [&](MachineState& s)
           {
               s.brandingStatus = 1;
               s.textWritten = true;
               s.brandingText = record;
           });
}
} // namespace

TEST(Kvlmachine, CommandsInASession)
{
    TempFolder tmp;
    const std::string image = tmp / "state/machine.img";
    std::filesystem::create_directory(tmp / "state");
    struct Step
    {
        std::vector<std::string> args;
        int exit;
        const char* out; // a part of standard output, or "" for none checked
    };
    const Step steps[] = {
        {{"init", "--machine-type", "11", "--no-power-loss"}, 0, "factory-fresh"},
        {{"init"}, 1, ""},
        {{"status", "--json"},
         0,
         R"("branded": false, "status": 0, "password_set": false, "password_mode": 0, )"
         R"("machine_type": 11, "power_loss_support": 0, "device": "present")"},
        {{"status", "--json"}, 0, R"("record": null)"},
        {{"set", "status", "010"}, 0, ""},
        {{"status", "--json"}, 0, R"("status": 10,)"},
        {{"set", "status", "0X1f"}, 0, ""},
        {{"status", "--json"}, 0, R"("status": 31,)"},
        {{"set", "status", " 7"}, 2, ""},
        {{"set", "status", "7 "}, 2, ""},
        {{"set", "status", "+7"}, 2, ""},
        {{"set", "status", "0x"}, 2, ""},
        {{"set", "status", "1e1"}, 2, ""},
        {{"set", "status", "0x100"}, 2, ""},
        {{"set", "status", "0x37"}, 0, ""},
        {{"set", "password-mode", "2"}, 0, ""},
        {{"set", "device", "absent"}, 0, ""},
        {{"set", "machine-type", "256"}, 2, ""},
        {{"set", "colour", "1"}, 2, ""},
        {{"set", "device", "maybe"}, 2, ""},
        {{"status", "--json"}, 0, R"("status": 55, "password_set": false, "password_mode": 2)"},
        {{"status", "--json"}, 0, R"("device": "absent")"},
        {{"fault", "add", "ReadPowerLossSupport", "0xA4"}, 0, ""},
        {{"fault", "add", "ReadPowerLossSupport", "0xB1"}, 0, ""},
        {{"fault", "add", "ReadSomething", "0xA4"}, 2, ""},
        {{"fault", "add", "ReadMachineType", "100"}, 2, ""},
        {{"fault", "list"}, 0, "ReadPowerLossSupport 0xB1"},
        {{"fault", "list", "--json"}, 0, R"([{"request": "ReadPowerLossSupport", "status": 177}])"},
        {{"fault", "clear"}, 0, ""},
        {{"fault", "list"}, 0, ""},
        {{"fault", "list", "--json"}, 0, "[]\n"},
        {{"--version"}, 0, "kvlmachine 1."},
        {{"journal", "--json"}, 0, "[]"},
        {{"frobnicate"}, 2, ""},
        {{"init", "--force", "--no-device"}, 0, "device absent"},
        {{"status"}, 0, "Branded             no (status byte 0)"},
    };
    for (const auto& step : steps)
    {
        const ToolRun run = Tool(image, step.args);
        std::string line;
        for (const auto& a : step.args)
            line += a + " ";
        EXPECT_EQ(run.exit, step.exit) << line << "\n" << run.out << run.err;
        EXPECT_TRUE(Contains(run.out, step.out)) << line << "\n" << run.out;
        if (step.exit != 0)
        {
            EXPECT_FALSE(run.err.empty()) << line << ": a failure without a message";
        }
    }
    EXPECT_EQ(Tool(image, {"fault", "list"}).out, "");
}

TEST(Kvlmachine, StatusDecodesTheOwnerRecord)
{
    TempFolder tmp;
    const std::string image = tmp / "machine.img";
    // Colour 4, the name with an e-acute in code page 437 (0x82), an empty address.
    Brand(image, "\x04\xC4\xC4\xC4\xC4\r\nRen\x82\r\n \r\n555-12\r\n\xC4\xC4\xC4\xC4");
    const ToolRun run = Tool(image, {"status", "--json"});
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, R"("branded": true)")) << run.out;
    EXPECT_TRUE(Contains(run.out, R"("record": {"colour": 4, "name": "René", "address": " ", )"
                                  R"("telephone": "555-12", "raw": "04c4c4c4c40d0a52656e82)"))
        << run.out;
}

TEST(Kvlmachine, BootAsksForThePasswordWhereTheModeSays)
{
    TempFolder tmp;
    const std::string image = tmp / "machine.img";
    const std::string record = "\x0F\xC4\xC4\xC4\r\nAda\r\n \r\n \r\n\xC4\xC4\xC4";
    std::string fallback;
    Change(image,
           [&](MachineState& s)
           {
               s.passwordHash = HashPassword("open sesame ", PasswordCost::Minimum()).Value();
               s.brandingStatus = 1;
               s.textWritten = true;
               s.brandingText = record;
               for (std::size_t i = 0; i < 12; ++i)
                   fallback += static_cast<char>(s.fallbackEncoded[i] - kFallbackOffsets[i]);
           });
    // The password comes as one line of standard input, at the prompt, never from the command
    // line.
    struct Case
    {
        int mode;
        std::vector<std::string> args;
        const char* input;
        int exit;
    };
    const Case cases[] = {
        {0, {}, "", 0},
        {1, {}, "", 3},
        {1, {}, "open sesame\n", 0},
        {1, {}, "open sesame", 0},
        {1, {}, "open sesame   \r\n", 0},
        {1, {}, "Open sesame\n", 3},
        {1, {}, "\nopen sesame\n", 3},
        {1, {}, nullptr, 0}, // the fall-back password
        {1, {}, "much-too-long-password\n", 3},
        {2, {}, "", 0},
        {2, {"--after-power-loss"}, "", 3},
        {2, {"--after-power-loss"}, "open sesame\n", 0},
        {1, {"--password", "open sesame"}, "", 2},
    };
    for (const auto& c : cases)
    {
        Change(image, [&](MachineState& s) { s.passwordMode = static_cast<std::uint8_t>(c.mode); });
        std::vector<std::string> args = {"boot"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string input = c.input != nullptr ? c.input : fallback + "\n";
        const ToolRun run = Tool(image, args, input);
        std::string line = "mode " + std::to_string(c.mode);
        for (const auto& a : c.args)
            line += " " + a;
        line += " input '" + input + "'";
        EXPECT_EQ(run.exit, c.exit) << line << "\n" << run.out << run.err;
        if (c.exit == 2)
            continue;
        EXPECT_TRUE(Contains(run.out, "Ada")) << line << "\n" << run.out;
        const bool asked = c.mode == 1 || !c.args.empty();
        // The prompt is the screen's last line; into a pipe the screen is not padded.
        EXPECT_EQ(run.out.ends_with("Enter Password:.........\n"), asked) << line << run.out;
        EXPECT_FALSE(Contains(run.out, "sesame")) << "the password is not shown";
        EXPECT_FALSE(Contains(run.out, "\x1b[")) << "colours on a pipe";
    }
}

TEST(Kvlmachine, DamagedImageIsReportedByEveryCommandAndKept)
{
    TempFolder tmp;
    const std::string image = tmp / "machine.img";
    machinetest::WriteBytes(image, "KVLMACH\x1a" + std::string(40, '\0'));
    const std::string before = ReadBytes(image);
    const std::vector<std::vector<std::string>> commands = {
        {"status"},
        {"status", "--json"},
        {"boot"},
        {"set", "status", "1"},
        {"fault", "add", "ReadMachineType", "0xA5"},
        {"fault", "list"},
        {"init"},
    };
    for (const auto& args : commands)
    {
        const ToolRun run = Tool(image, args);
        EXPECT_EQ(run.exit, 1) << args[0];
        EXPECT_TRUE(Contains(run.err, "machine image " + image + ": ")) << args[0] << run.err;
        EXPECT_EQ(ReadBytes(image), before) << args[0] << " changed the damaged image";
    }
    EXPECT_EQ(Tool(image, {"init", "--force"}).exit, 0);
    EXPECT_EQ(Tool(image, {"status"}).exit, 0);
}

// A machine made with a given fall-back password (pictures that are the same each time): the
// twelve digits come from standard input, never the command line; anything else is refused and
// makes no image. The machine then lets that password, and no other, past a start that asks.
TEST(Kvlmachine, InitTakesTheFallbackPasswordFromStandardInput)
{
    TempFolder tmp;
    const std::string image = tmp / "machine.img";
    struct Row
    {
        const char* name;
        const char* input;
        int exit;
    };
    const Row refused[] = {
        {"too short", "12345\n", 2},
        {"too long", "3141592653589\n", 2},
        {"a letter", "31415926535x\n", 2},
        {"two lines", "314159\n265358\n", 2},
        {"nothing", "", 2},
    };
    for (const Row& row : refused)
    {
        EXPECT_EQ(Tool(image, {"init", "--fallback-from-stdin"}, row.input).exit, row.exit)
            << row.name;
        EXPECT_FALSE(std::filesystem::exists(image)) << row.name;
    }
    ASSERT_EQ(Tool(image, {"init", "--fallback-from-stdin"}, "314159265358\n").exit, 0);
    ASSERT_EQ(Tool(image, {"set", "password-mode", "1"}).exit, 0);
    EXPECT_EQ(Tool(image, {"boot"}, "000000000000\n").exit, 3);
    EXPECT_EQ(Tool(image, {"boot"}, "314159265358\n").exit, 0);
}

TEST(Kvlmachine, JournalListsRequestsAsJsonAndClears)
{
    TempFolder tmp;
    const std::string image = tmp / "machine.img";
    machinetest::WriteBytes(
        image + ".journal",
        "2026-01-02T03:04:05.006Z pid=12 transport=ports request=ReadBrandingStatus "
        "function=0x10 subfunction=0x03 status=0x00\n");
    ToolRun run = Tool(image, {"journal", "--json"});
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.out, R"([{"time": "2026-01-02T03:04:05.006Z", "pid": 12, "transport": "ports", )"
                       R"("request": "ReadBrandingStatus", "function": 16, "subfunction": 3, )"
                       R"("status": 0}])"
                       "\n");
    EXPECT_EQ(Tool(image, {"journal", "--clear"}).exit, 0);
    EXPECT_EQ(Tool(image, {"journal", "--json"}).out, "[]\n");
}

// The image a command works on is never a guess: an empty --image is a usage error (it once fell
// back to the default image, and init --force wiped it), and a named image whose folder does not
// exist is an error, where only the default place gets its folders made.
TEST(Kvlmachine, NamedImagesAreTakenAsGiven)
{
    TempFolder tmp;
    const std::string image = tmp / "machine.img";
    Change(image, [](MachineState& s) { s.brandingStatus = 1; });
    const std::string branded = ReadBytes(image);
    const std::string missing = tmp / "no/such/dir/machine.img";
    struct Row
    {
        const char* name;
        std::string imageVariable;
        std::vector<std::string> args;
        int exit;
        const char* message; // a part of standard error
    };
    const Row rows[] = {
        {"empty --image", image, {"--image", "", "init", "--force"}, 2, "--image"},
        {"--image without a value", image, {"--image"}, 2, "needs a value"},
        {"--image in a missing folder", image, {"--image", missing, "status"}, 1, "does not exist"},
        {"KVL_MACHINE in a missing folder", missing, {"status"}, 1, "does not exist"},
        {"KVL_MACHINE in a missing folder, init", missing, {"init"}, 1, "does not exist"},
    };
    for (const auto& row : rows)
    {
        const ToolRun run = Tool(row.imageVariable, row.args);
        EXPECT_EQ(run.exit, row.exit) << row.name << "\n" << run.out << run.err;
        EXPECT_TRUE(Contains(run.err, row.message)) << row.name << "\n" << run.err;
        EXPECT_EQ(ReadBytes(image), branded) << row.name;
        EXPECT_FALSE(std::filesystem::exists(tmp / "no")) << row.name;
    }
    // The default place is made when missing.
    const ToolRun fresh = Tool("", {"status"}, "", "XDG_STATE_HOME=" + Quote(tmp / "state"));
    EXPECT_EQ(fresh.exit, 0) << fresh.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(tmp / "state/korvel/machine.img"));
}

// The tool works on the image itself and links only the platform's kernel library, which loads
// no machine module into its process: a module that cannot be loaded is never tried.
TEST(Kvlmachine, LoadsNoMachineModule)
{
    TempFolder tmp;
    const std::string image = tmp / "machine.img";
    ASSERT_EQ(Tool(image, {"init"}).exit, 0);
    const ToolRun run =
        Tool(image, {"status"}, "", "KVL_MACHINE_MODULE=" + Quote(tmp / "no-such-module.so"));
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

// Any process of the user can write the owner record of an unbranded machine; on a terminal its
// control bytes would retitle or clear the screen. They are shown, not obeyed.
TEST(Kvlmachine, ControlBytesOfTheRecordAreShownEscapedOnATerminal)
{
    TempFolder tmp;
    const std::string image = tmp / "machine.img";
    Brand(image, "\x04\xC4\xC4\r\nEvil\x1b]0;owned\x07\x1b[2J\r\nRow\x7f\r\n \r\n\xC4\xC4");
    for (const char* command : {"status", "boot"})
    {
        const std::string shown = OnTerminal(image, {command});
        EXPECT_TRUE(Contains(shown, "Evil\\x1B]0;owned\\x07\\x1B[2J")) << command << "\n" << shown;
        EXPECT_TRUE(Contains(shown, "Row\\x7F")) << command << "\n" << shown;
        for (const char* raw : {"\x1b]0;", "\x07", "\x1b[2J", "\x7f"})
            EXPECT_FALSE(Contains(shown, raw))
                << command << ": a raw control sequence reached the terminal";
    }
    // --json escapes them in its own way, on a terminal or not.
    EXPECT_TRUE(Contains(Tool(image, {"status", "--json"}).out, R"(Evil\u001b]0;owned\u0007)"));
}

// The journal beside the image is never opened through a link: clearing it leaves the link's
// file alone.
TEST(Kvlmachine, JournalThroughALinkIsRefused)
{
    TempFolder tmp;
    const std::string image = tmp / "machine.img";
    Change(image, [](MachineState&) {});
    const std::string other = tmp / "notes.txt";
    machinetest::WriteBytes(other, "the user's own notes\n");
    ASSERT_EQ(symlink(other.c_str(), (image + ".journal").c_str()), 0);
    for (const auto& args :
         {std::vector<std::string>{"journal", "--clear"}, std::vector<std::string>{"journal"}})
    {
        const ToolRun run = Tool(image, args);
        EXPECT_EQ(run.exit, 1) << args.back();
        EXPECT_TRUE(Contains(run.err, image + ".journal")) << run.err;
    }
    EXPECT_EQ(ReadBytes(other), "the user's own notes\n");
}

// The folder's sync after the rename failing (EIO injected by strace into the tool's second
// fsync, the folder's): the write is not reported done, and the tool says why.
TEST(Kvlmachine, AFailedSyncOfTheImagesFolderFailsTheCommand)
{
    if (kvltest::Run("strace -o /dev/null true >/dev/null 2>&1").status != 0)
        GTEST_SKIP() << "strace cannot trace here";
    TempFolder tmp;
    const std::string image = tmp / "machine.img";
    ASSERT_EQ(Tool(image, {"init"}).exit, 0);
    const ToolRun run =
        Tool(image, {"set", "password-mode", "1"}, "",
             "strace -o /dev/null -e trace=fsync -e inject=fsync:error=EIO:when=2 env");
    EXPECT_EQ(run.exit, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, "machine image " + image + ": cannot sync folder " + tmp.Path()))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "Input/output error")) << run.err;
}
