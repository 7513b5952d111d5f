/*
 * Runs ProfilePath, ReadProfileInt and WriteProfileInt against real files below XDG_CONFIG_HOME, a
 * folder the fixture empties before each test. Most tests walk a table of rows: a row lays out the
 * disk, makes one call, then compares the file's bytes and the value read back. Cases that could
 * hang or race run in forked children that report through their exit status, and cases that turn
 * on ownership or folder permissions go through desktoptest::RunUnprivileged. Since the
 * environment and the folder are shared by the whole process, a test that changes the variables or
 * takes away write permission has to put them back.
 */
#include "platform/user/desktop/Profile.h"
#include "platform/user/desktop/internal/TextFile.h"

#include "tests/support/Desktop.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace platform;

namespace
{
using desktoptest::Slurp;
using desktoptest::Spill;

using platform::WriteProfileInt;

// The write, with its failure's message in `error`.
bool WriteProfileInt(const std::string& path, const std::string& section, const std::string& entry,
                     int value, std::string& error)
{
    // The qualified name reaches the four-argument function; the using-declaration above is needed
    // because this overload would otherwise hide it inside the unnamed namespace. Error() is read
    // only on failure, and success empties `error`, so no message of an earlier call survives.
    const auto written = platform::WriteProfileInt(path, section, entry, value);
    error = written ? "" : written.Error().Message();
    return written.Ok();
}

// Gives each test an empty configuration folder and the path of a profile in it that does not
// exist yet. Neither the file nor its key folder is created here, so the tests can check that a
// write makes both.
class Profile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable must be set before the suite starts, because a null pointer cannot become a
        // path. It must also name a scratch folder, as everything below it is deleted next.
        config = std::getenv("XDG_CONFIG_HOME");
        fs::remove_all(config);
        fs::create_directories(config);
        // Mode 0711: others may pass through but neither list nor write. Setting it explicitly
        // keeps the result independent of the umask.
        fs::permissions(config,
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        path = ProfilePath("Korvel", "Branding");
    }

    fs::path config;
    std::string path;
};

TEST_F(Profile, PathFollowsTheConfigurationFolder)
{
    EXPECT_EQ(path, (config / "Korvel" / "Branding.conf").string());

    // A copy is needed because the loop below overwrites and unsets the variable. The rows also
    // keep pointers into this string, so it has to outlive them.
    const std::string savedConfig = config;
    const std::string home = std::getenv("HOME");
    struct Row
    {
        const char* name;
        const char* xdgConfigHome; // nullptr: unset
        const char* key;
        const char* app;
        std::string expected;
    };
    // A relative XDG_CONFIG_HOME counts as unset: "relative/dir" gives the same path below HOME as
    // no value at all, not one that depends on the current folder.
    const Row rows[] = {
        {"unset config home", nullptr, "Korvel", "Branding",
         home + "/.config/Korvel/Branding.conf"},
        {"relative config home", "relative/dir", "Korvel", "Branding",
         home + "/.config/Korvel/Branding.conf"},
        {"empty key", savedConfig.c_str(), "", "Branding", ""},
        {"key leaves the folder", savedConfig.c_str(), "..", "Branding", ""},
        {"application with a slash", savedConfig.c_str(), "Korvel", "a/b", ""},
    };
    for (const auto& row : rows)
    {
        if (row.xdgConfigHome != nullptr)
            setenv("XDG_CONFIG_HOME", row.xdgConfigHome, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        // EXPECT rather than ASSERT, so a failing row still lets the loop finish and the variable
        // be restored.
        EXPECT_EQ(ProfilePath(row.key, row.app), row.expected) << row.name;
    }
    // Without this the next SetUp would find the last row's value or, after an unset, a null
    // pointer.
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

TEST_F(Profile, WriteSetsOneEntryAndKeepsEveryOtherLine)
{
    struct Row
    {
        const char* name;
        std::optional<std::string> before; // nullopt: no file
        const char* section;
        const char* entry;
        int value;
        std::string after;
    };
    // An existing entry has just its number exchanged: "  firstboot =  99" becomes "  firstboot =
    // 1", with indent, case and spacing kept. FirstBoot=7 under [Window] shows that the section
    // must match as well. A new entry goes after the section's last text line, before the blank
    // line that parts it from [Window]. Where the last line has no newline, "Left=3" gets one
    // first, or the new header would be glued to it.
    const Row rows[] = {
        {"no file yet", std::nullopt, "Options", "FirstBoot", 1, "[Options]\nFirstBoot=1\n"},
        {"value replaced in place",
         "; kept by hand\n[Window]\nFirstBoot=7\n\n[Options]\nColour = 4\nFirstBoot=99\n# end\n",
         "Options", "FirstBoot", 1,
         "; kept by hand\n[Window]\nFirstBoot=7\n\n[Options]\nColour = 4\nFirstBoot=1\n# end\n"},
        {"names regardless of case, spelling and spacing kept", "[options]\n  firstboot =  99\n",
         "Options", "FirstBoot", 1, "[options]\n  firstboot =  1\n"},
        {"entry added at the end of its section", "[Options]\nColour=4\n\n[Window]\nLeft=3\n",
         "Options", "FirstBoot", 1, "[Options]\nColour=4\nFirstBoot=1\n\n[Window]\nLeft=3\n"},
        {"section added, last line without newline", "[Window]\nLeft=3", "Options", "FirstBoot", -5,
         "[Window]\nLeft=3\n[Options]\nFirstBoot=-5\n"},
        {"CR LF text stays CR LF", "[Options]\r\nColour=4\r\n", "Options", "FirstBoot", 1,
         "[Options]\r\nColour=4\r\nFirstBoot=1\r\n"},
        {"only the first section of a name", "[Options]\nA=1\n[Options]\nFirstBoot=99\n", "Options",
         "FirstBoot", 1, "[Options]\nA=1\nFirstBoot=1\n[Options]\nFirstBoot=99\n"},
    };
    for (const auto& row : rows)
    {
        // Removing the whole key folder drops the previous row's file and makes the row without a
        // file depend on the write to create the folder.
        fs::remove_all(config / "Korvel");
        if (row.before)
            Spill(path, *row.before);
        // Stops the test on failure, since the file read next might not exist.
        ASSERT_TRUE(WriteProfileInt(path, row.section, row.entry, row.value)) << row.name;
        EXPECT_EQ(Slurp(path), row.after) << row.name;
        // The default 99 differs from the values written, so a read that misses the entry shows
        // up. In the last row it also catches a read that takes the second [Options], which still
        // holds 99.
        EXPECT_EQ(ReadProfileInt(path, row.section, row.entry, 99), row.value) << row.name;
        if (!row.before)
        {
            // Only in this row was the folder made by WriteProfileInt itself and not by Spill. The
            // mask drops the set-id and sticky bits, leaving 0700 to compare.
            EXPECT_EQ(fs::status(config / "Korvel").permissions() & fs::perms::all,
                      fs::perms::owner_all)
                << "a new folder is private";
        }
    }
}

TEST_F(Profile, ReadGivesTheDefaultUnlessTheEntryHoldsA32BitNumber)
{
    struct Row
    {
        const char* name;
        std::optional<std::string> text; // nullopt: no file
        int expected;
    };
    // 4294967296 is 2^32, which would come out as 0 if it were cut to 32 bits; the default is
    // expected instead. The row that does hold 0 shows that zero is a value and not a sign of
    // failure. The binary row needs the `s` suffix, because a plain literal would end at its zero
    // byte. The lowest int is written as a subtraction because 2147483648 does not fit an int
    // literal.
    const Row rows[] = {
        {"no file", std::nullopt, 99},
        {"no section", "[Window]\nFirstBoot=1\n", 99},
        {"no entry", "[Options]\nColour=1\n", 99},
        {"entry of a later section", "[Options]\n[Other]\nFirstBoot=1\n", 99},
        {"commented out", "[Options]\n;FirstBoot=1\n", 99},
        {"empty value", "[Options]\nFirstBoot=\n", 99},
        {"words", "[Options]\nFirstBoot=yes\n", 99},
        {"trailing garbage", "[Options]\nFirstBoot=1x\n", 99},
        {"beyond 32 bits", "[Options]\nFirstBoot=4294967296\n", 99},
        {"binary garbage", "\xff\x00[Options\nFirstBoot\x01=1"s, 99},
        {"one", "[Options]\nFirstBoot=1\n", 1},
        {"spaces and case", "[ OPTIONS ]\r\n FIRSTBOOT = 0 \r\n", 0},
        {"negative", "[Options]\nFirstBoot=-2147483648\n", -2147483647 - 1},
    };
    for (const auto& row : rows)
    {
        fs::remove_all(config / "Korvel");
        if (row.text)
            Spill(path, *row.text);
        EXPECT_EQ(ReadProfileInt(path, "Options", "FirstBoot", 99), row.expected) << row.name;
    }
    EXPECT_EQ(ReadProfileInt("", "Options", "FirstBoot", 99), 99) << "no usable profile path";
}

TEST_F(Profile, FailedWriteReportsWhyAndLosesNothing)
{
    const std::string original = "[Options]\nFirstBoot=99\n[Keep]\nMe=1\n";
    struct Row
    {
        const char* name;
        std::function<void()> arrange;
    };
    // The first row puts a folder where the file belongs; the second puts a file where the folder
    // belongs, so the profile's path cannot even be looked up. The lambdas capture by reference
    // and run while those variables are alive.
    const Row rows[] = {
        {"profile is a folder", [&] { fs::create_directories(path); }},
        {"key folder is a file", [&] { Spill(config / "Korvel", original); }},
    };
    for (const auto& row : rows)
    {
        // Works whether the previous row left Korvel as a folder or as a plain file.
        fs::remove_all(config / "Korvel");
        row.arrange();
        std::string error;
        EXPECT_FALSE(WriteProfileInt(path, "Options", "FirstBoot", 1, error)) << row.name;
        // The message has to name the full profile path, so that a user can tell which file is
        // meant.
        EXPECT_NE(error.find(path), std::string::npos) << row.name << ": " << error;
    }
    // The unreadable file in the first row is a folder; it is still one.
    fs::remove_all(config / "Korvel");
    fs::create_directories(path);
    // The result is dropped on purpose: the first row has checked it, and here just the effect on
    // the disk matters.
    static_cast<void>(WriteProfileInt(path, "Options", "FirstBoot", 1));
    EXPECT_TRUE(fs::is_directory(path));

    // The other user's step works in a folder it can reach wherever the checkout is.
    const fs::path folder = desktoptest::ReachableFolder("profile") / "Korvel";
    const std::string profile = folder / "Branding.conf";
    fs::remove_all(folder);
    Spill(profile, original);
    // The profile itself is open to everyone and handed over, so the folder's mode is left as the
    // reason for the write to fail.
    fs::permissions(profile, fs::perms::all);
    desktoptest::HandOver(profile);
    // Mode 0511: the folder can be entered, but no file can be created or renamed in it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec |
                                fs::perms::others_exec);
    EXPECT_TRUE(desktoptest::RunUnprivileged(
        [profile]
        {
            // Reading must still work where writing does not: 99 comes from the file, while 5
            // would be the default.
            return !WriteProfileInt(profile, "Options", "FirstBoot", 1) &&
                   ReadProfileInt(profile, "Options", "FirstBoot", 5) == 99;
        }))
        << "a folder that cannot be written in";
    EXPECT_EQ(Slurp(profile), original);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "no temporary file left behind";
    // Gives the owner write permission back, without which a later remove_all could not empty the
    // folder.
    fs::permissions(folder, fs::perms::owner_all);
}

// A FIFO in the profile's place has no writer: opening it to read would wait for ever, and the
// program would never reach its first window. It is refused at once, and left as it is.
TEST_F(Profile, FifoInTheProfilesPlaceIsRefusedWithoutWaiting)
{
    fs::create_directories(config / "Korvel");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const std::string profile = path;
    // The calls run in a child so that a blocking open can be ended from outside without taking
    // the test program with it.
    const pid_t child = fork();
    if (child == 0)
    {
        alarm(10); // a wait on the FIFO ends the child instead of the whole suite
        std::string error;
        // 7 is the default passed in, so getting it back means nothing was read from the FIFO.
        const bool refused = ReadProfileInt(profile, "Options", "FirstBoot", 7) == 7 &&
                             !WriteProfileInt(profile, "Options", "FirstBoot", 1, error) &&
                             error.find(profile) != std::string::npos;
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // program; a plain return would carry on with the remaining tests in the child.
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the profile's reader waited on the FIFO";
    // The exit code means something only after a normal exit. A child killed by the alarm gives -1
    // here, which never equals 0.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_TRUE(fs::is_fifo(path));
}

// A write reads the file, changes one entry and stores the whole text. Two writers that both start
// from the same old text would lose one of the entries, so this holds only if the writes are
// serialised across processes.
TEST_F(Profile, TwoProcessesWritingAtOnceKeepBothEntries)
{
    const int kEntries = 40;
    pid_t writers[2];
    for (int w = 0; w < 2; ++w)
    {
        // Both children begin with no key folder and no profile, so they also compete to create
        // them.
        writers[w] = fork();
        if (writers[w] == 0)
        {
            bool ok = true;
            // The write stands on the left of && so that it still runs after an earlier failure.
            // The names run from W0E0 to W1E39, 80 different entries, so neither process
            // overwrites the other's.
            for (int i = 0; i < kEntries; ++i)
                ok = WriteProfileInt(path, "Options",
                                     "W" + std::to_string(w) + "E" + std::to_string(i), i) &&
                     ok;
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t writer : writers)
    {
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Both writers have ended by now. The default -1 lies outside the written values 0 to 39, so a
    // lost entry cannot pass for a stored one.
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kEntries; ++i)
            EXPECT_EQ(ReadProfileInt(path, "Options",
                                     "W" + std::to_string(w) + "E" + std::to_string(i), -1),
                      i);
}
} // namespace

// A profile folder that others may write in, or a link in the profile's place, would let another
// user aim this user's write at any file of this user's: the write is refused, says why, and
// neither the link nor the file it names changes.
TEST_F(Profile, WriteFollowsNoLinkAndRefusesAFolderOthersMayWrite)
{
    // Lies beside the key folder, not in it, so clearing Korvel between rows leaves the link's
    // target alone.
    const fs::path notes = config / "notes.txt";
    struct Row
    {
        const char* name;
        fs::perms folder;
        bool link;
        const char* says;
    };
    // The first row breaks both rules and expects the folder's message, which fixes the order: the
    // folder is judged before the link.
    const Row rows[] = {
        {"link in a folder open to all", fs::perms::all, true, "may be written by other users"},
        {"link in a private folder", fs::perms::owner_all, true, "symbolic link"},
        {"plain file in a folder open to all", fs::perms::all, false,
         "may be written by other users"},
    };
    for (const Row& row : rows)
    {
        fs::remove_all(config / "Korvel");
        fs::create_directories(config / "Korvel");
        Spill(notes, "my notes\n");
        if (row.link)
            fs::create_symlink(notes, path);
        else
            Spill(path, "[Keep]\nMe=1\n");
        // Set explicitly because the umask would normally take the write bits for others off a
        // newly created folder.
        fs::permissions(config / "Korvel", row.folder);
        std::string error;
        EXPECT_FALSE(WriteProfileInt(path, "Options", "FirstBoot", 1, error)) << row.name;
        EXPECT_NE(error.find(path), std::string::npos) << row.name << ": " << error;
        EXPECT_NE(error.find(row.says), std::string::npos) << row.name << ": " << error;
        EXPECT_EQ(Slurp(notes), "my notes\n") << row.name;
        EXPECT_EQ(fs::is_symlink(path), row.link) << row.name;
        if (!row.link)
        {
            // Checked only for the plain file; through a link this would read the notes, which are
            // compared above.
            EXPECT_EQ(Slurp(path), "[Keep]\nMe=1\n") << row.name;
        }
        EXPECT_EQ(
            std::distance(fs::directory_iterator(config / "Korvel"), fs::directory_iterator()), 1)
            << row.name << ": no temporary file left behind";
    }
    fs::remove_all(config / "Korvel");

    // A folder of another user's is not this user's to write in, even where the bits let
    // everyone write (uid 65534 in root's folder; an ordinary user cannot hand a folder over).
    if (geteuid() != 0)
        return;
    // In a temporary folder open to that user's passage, wherever the checkout is.
    std::string open = ::testing::TempDir() + "/profile-XXXXXX";
    // mkdtemp replaces the X's in the string's own buffer, so `open` holds the real folder name
    // afterwards.
    ASSERT_NE(mkdtemp(open.data()), nullptr);
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(open + "/Korvel");
    // With every permission bit granted, the mode alone would let the other user write. The
    // expected message is the one about ownership, so the owner is checked before the write bits.
    fs::permissions(open + "/Korvel", fs::perms::all);
    const std::string profile = open + "/Korvel/Branding.conf";
    EXPECT_TRUE(desktoptest::RunUnprivileged(
        [profile]
        {
            std::string error;
            return !WriteProfileInt(profile, "Options", "FirstBoot", 1, error) &&
                   error.find("belongs to another user") != std::string::npos;
        }));
    EXPECT_FALSE(fs::exists(profile));
    fs::remove_all(open);
    fs::remove_all(config / "Korvel");
}

// A huge file in the profile's place (sparse here, so it costs no disk) is refused at once,
// saying so, instead of being read whole into memory before the first window; it is left as it
// is.
TEST_F(Profile, AnOversizedProfileIsRefusedUnread)
{
    fs::create_directories(config / "Korvel");
    // A private folder rules out the refusal over folder permissions, leaving the size as the
    // cause.
    fs::permissions(config / "Korvel", fs::perms::owner_all);
    // One byte over the limit tests the boundary; 64 << 20 is 67108864 bytes, far beyond an
    // ordinary profile.
    for (const std::uintmax_t size :
         {std::uintmax_t{kMaxTextFileBytes} + 1, std::uintmax_t{64} << 20})
    {
        // The file begins with a valid entry and is then stretched with zero bytes. Had it been
        // parsed, FirstBoot could be found as 1; the default 7 shows that it was turned down.
        Spill(path, "[Options]\nFirstBoot=1\n");
        fs::resize_file(path, size);
        EXPECT_EQ(ReadProfileInt(path, "Options", "FirstBoot", 7), 7) << size;
        std::string error;
        EXPECT_FALSE(WriteProfileInt(path, "Options", "FirstBoot", 2, error)) << size;
        EXPECT_NE(error.find(path + ": too large (" + std::to_string(size) + " bytes"),
                  std::string::npos)
            << error;
        EXPECT_EQ(fs::file_size(path), size);
    }
    // At the bound it is still a profile.
    Spill(path, "[Options]\nFirstBoot=1\n");
    // Exactly the limit is accepted while one byte more was refused above, so the bound is
    // inclusive.
    fs::resize_file(path, kMaxTextFileBytes);
    EXPECT_TRUE(WriteProfileInt(path, "Options", "Other", 2));
    fs::remove(path);
}
