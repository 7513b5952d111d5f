/*
 * Checks the registry calls that stand in for the Windows Run key, where a value is a .desktop
 * file in an XDG autostart folder. A test opens the key, deletes a value by name, closes the key,
 * and then looks at which files are gone, kept or changed. Deleting removes the entry from the
 * folders the user may change; an entry that has to stay is hidden by a file with Hidden=true in
 * the user's own folder. The fixture points both XDG variables at a scratch tree, and cases about
 * another user's rights run through desktoptest::RunUnprivileged between a change of permissions
 * and its reversal.
 */
#include "platform/user/desktop/Registry.h"

#include "tests/support/Desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using desktoptest::Slurp;
using desktoptest::Spill;

const char* const kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The text ends inside its only group, so a line appended to it still belongs to [Desktop Entry].
// The expected overrides below, kEntry + "Hidden=true\n", rely on this.
const std::string kEntry =
    "[Desktop Entry]\nType=Application\nName=Branding\nExec=/usr/bin/branding\n";

// Builds a small tree with a system folder and a user folder in place of the real ones. The user's
// autostart folder is not created, so tests can tell whether a call made one.
class RunKey : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Some cases hand folders to another user, who must reach them.
        root = desktoptest::ReachableFolder("run-key");
        // Clears what an earlier test or run left, so it relies on those tests having given write
        // permission back to their folders.
        fs::remove_all(root);
        system = root / "etc-xdg";
        user = root / "config";
        fs::create_directories(system / "autostart");
        fs::create_directories(user);
        // The second folder is listed but does not exist, so the tests built on this setup also
        // show that a missing folder does no harm.
        setenv("XDG_CONFIG_DIRS", (system.string() + ":/nonexistent").c_str(), 1);
        setenv("XDG_CONFIG_HOME", user.c_str(), 1);
    }

    // Opens the Run key with the right to delete, deletes `value`, closes the key.
    static LONG Delete(const char* value)
    {
        HKEY key = nullptr;
        LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRun, 0, KEY_SET_VALUE, &key);
        // No key was opened here, so there is nothing to close, and the caller sees the open's own
        // error.
        if (opened != ERROR_SUCCESS)
            return opened;
        LONG result = RegDeleteValueA(key, value);
        // The key is closed whether or not the delete worked. The delete's result, such as
        // ERROR_FILE_NOT_FOUND, is passed on unless the close itself fails.
        return RegCloseKey(key) == ERROR_SUCCESS ? result : ERROR_INVALID_HANDLE;
    }

    fs::path root, system, user;
};

TEST_F(RunKey, OnlyTheRunKeyOpensAndOnlyWhenItsFolderExists)
{
    // The user's folder comes first and the system folders follow in the variable's order. The
    // list is not filtered by existence: /nonexistent/autostart is in it.
    EXPECT_EQ(
        platform::AutostartFolders(),
        (std::vector<std::string>{(user / "autostart").string(), (system / "autostart").string(),
                                  "/nonexistent/autostart"}));
    struct Row
    {
        const char* name;
        HKEY root;
        const char* path;
        bool folderExists;
        LONG expected;
    };
    // In the row without a folder, none of the three autostart folders exists, as the user's was
    // never created. The rows for the per-user key and the other paths fail although the folder is
    // there, so it is the key that is refused.
    const Row rows[] = {
        {"Run key", HKEY_LOCAL_MACHINE, kRun, true, ERROR_SUCCESS},
        {"any case", HKEY_LOCAL_MACHINE, "SOFTWARE\\microsoft\\windows\\currentversion\\RUN", true,
         ERROR_SUCCESS},
        {"no autostart folder", HKEY_LOCAL_MACHINE, kRun, false, ERROR_FILE_NOT_FOUND},
        {"per-user Run key", HKEY_CURRENT_USER, kRun, true, ERROR_FILE_NOT_FOUND},
        {"another key", HKEY_LOCAL_MACHINE, "Software\\Korvel", true, ERROR_FILE_NOT_FOUND},
        {"a key below Run", HKEY_LOCAL_MACHINE,
         "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\X", true, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& row : rows)
    {
        if (row.folderExists)
            fs::create_directories(system / "autostart");
        else
            fs::remove_all(system / "autostart");
        // Starts as a non-null value so that the check for nullptr below proves a failed open
        // clears the handle. The value is not used as a key.
        HKEY key = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegOpenKeyExA(row.root, row.path, 0, KEY_SET_VALUE, &key), row.expected)
            << row.name;
        if (row.expected == ERROR_SUCCESS)
            EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS) << row.name;
        else
            EXPECT_EQ(key, nullptr) << row.name;
    }

    // The base directory rules: unset or empty is /etc/xdg; relative folders are ignored.
    for (const char* dirs : {static_cast<const char*>(nullptr), "", "relative:also/relative"})
    {
        if (dirs == nullptr)
            unsetenv("XDG_CONFIG_DIRS");
        else
            setenv("XDG_CONFIG_DIRS", dirs, 1);
        // In the last case both names are relative and dropped, which leaves no folder at all; the
        // default then applies just as for an unset variable.
        EXPECT_EQ(platform::AutostartFolders(),
                  (std::vector<std::string>{(user / "autostart").string(), "/etc/xdg/autostart"}))
            << (dirs != nullptr ? dirs : "unset");
    }
}

// XDG_CONFIG_DIRS=A:B: the desktop looks in the user's folder, then A, then B, and starts the
// first file of the name. Delete takes the program out of the log-on start wherever an entry
// would be found, whichever folder holds it; a folder that does not exist is passed over.
TEST_F(RunKey, DeleteLooksInEveryFolderTheDesktopLooksIn)
{
    const fs::path a = root / "a", b = root / "b";
    setenv("XDG_CONFIG_DIRS", (a.string() + ":" + b.string()).c_str(), 1);
    struct Row
    {
        const char* name;
        bool inUser, inA, inB;
        LONG expected;
    };
    // One call has to deal with every copy. If only the first were removed, the desktop would find
    // the next one and still start the program. The "nowhere" row also leaves folder A missing
    // altogether.
    const Row rows[] = {
        {"only in B", false, false, true, ERROR_SUCCESS},
        {"in A and B", false, true, true, ERROR_SUCCESS},
        {"user's own and B", true, false, true, ERROR_SUCCESS},
        {"everywhere", true, true, true, ERROR_SUCCESS},
        {"nowhere", false, false, false, ERROR_FILE_NOT_FOUND},
    };
    for (const Row& row : rows)
    {
        fs::remove_all(a);
        fs::remove_all(b);
        fs::remove_all(user / "autostart");
        fs::create_directories(b / "autostart"); // A's autostart folder exists only with an entry
        if (row.inUser)
            Spill(user / "autostart/Branding.desktop", kEntry);
        if (row.inA)
            Spill(a / "autostart/Branding.desktop", kEntry);
        if (row.inB)
            Spill(b / "autostart/Branding.desktop", kEntry);
        // An entry of another name in the same folder, to show that the delete touches only the
        // name asked for.
        Spill(b / "autostart/Other.desktop", kEntry);

        EXPECT_EQ(Delete("Branding"), row.expected) << row.name;
        // The user's folder is included, so where the entries can be removed no hiding file may be
        // left behind either.
        for (const fs::path& folder : {user / "autostart", a / "autostart", b / "autostart"})
            EXPECT_FALSE(fs::exists(folder / "Branding.desktop")) << row.name << ": " << folder;
        EXPECT_TRUE(fs::exists(b / "autostart/Other.desktop")) << row.name;
    }

    // B is the administrator's: its entry, which would win once A's is gone, is hidden for the
    // user; A's, which the user may remove, is removed.
    fs::remove_all(a);
    fs::remove_all(b);
    fs::remove_all(user);
    Spill(a / "autostart/Branding.desktop", kEntry);
    Spill(b / "autostart/Branding.desktop", kEntry);
    fs::create_directories(user / "autostart");
    // Removing a file needs write permission on its folder, not ownership of the file. Handing
    // over A's autostart folder is therefore enough to let the user delete the entry in it.
    for (const fs::path& path : {user, user / "autostart", a / "autostart"})
        desktoptest::HandOver(path);
    // Mode 0511 keeps the entry readable by its path but lets no ordinary user remove it.
    fs::permissions(b / "autostart", fs::perms::owner_read | fs::perms::owner_exec |
                                         fs::perms::group_exec | fs::perms::others_exec);
    EXPECT_TRUE(desktoptest::RunUnprivileged([] { return Delete("Branding") == ERROR_SUCCESS; }));
    // Makes the folder writable again, so that the next SetUp can delete the tree.
    fs::permissions(b / "autostart", fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(a / "autostart/Branding.desktop"));
    EXPECT_EQ(Slurp(b / "autostart/Branding.desktop"), kEntry);
    // The override is a copy of the administrator's entry with one line added. The user's folder
    // comes first in the search, so this file hides B's.
    EXPECT_EQ(Slurp(user / "autostart/Branding.desktop"), kEntry + "Hidden=true\n");
}

TEST_F(RunKey, DeleteRemovesTheEntryAndNothingElse)
{
    Spill(system / "autostart/Branding.desktop", kEntry);
    Spill(system / "autostart/Other.desktop", kEntry);
    EXPECT_EQ(Delete("Branding"), ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(system / "autostart/Branding.desktop"));
    EXPECT_TRUE(fs::exists(system / "autostart/Other.desktop"));
    EXPECT_FALSE(fs::exists(user / "autostart")) << "no override where the entry could go";

    EXPECT_EQ(Delete("Branding"), ERROR_FILE_NOT_FOUND) << "a missing entry is left alone";
    // Asking for an entry that exists nowhere must not create a hiding file for it.
    EXPECT_FALSE(fs::exists(user / "autostart"));
}

TEST_F(RunKey, RefusedCallsChangeNothing)
{
    // The two files directly in the system folder are bait: "../Branding" and "../x", joined to
    // the autostart folder, would lead to them. Without them a delete that left the folder would
    // go unnoticed.
    Spill(system / "autostart/Branding.desktop", kEntry);
    Spill(system / "Branding.desktop", kEntry);
    Spill(system / "x.desktop", kEntry);
    for (const char* name : {"", "../Branding", "../x", "autostart/../../x", ".."})
        EXPECT_EQ(Delete(name), ERROR_INVALID_PARAMETER) << '"' << name << '"';
    EXPECT_EQ(Delete(nullptr), ERROR_INVALID_PARAMETER);

    // The key opens with the right to query alone. The lack of the right to delete is reported by
    // the delete, not by the open.
    HKEY readOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRun, 0, KEY_QUERY_VALUE, &readOnly),
              ERROR_SUCCESS);
    // The name is valid and its entry exists, so the missing right is the one reason left for the
    // refusal.
    EXPECT_EQ(RegDeleteValueA(readOnly, "Branding"), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(platform::RegistryError().empty());
    EXPECT_EQ(RegCloseKey(readOnly), ERROR_SUCCESS);
    // A closed key has to be recognised as such, and a second close must report an error as well.
    EXPECT_EQ(RegDeleteValueA(readOnly, "Branding"), ERROR_INVALID_HANDLE) << "closed key";
    EXPECT_EQ(RegCloseKey(readOnly), ERROR_INVALID_HANDLE) << "closed twice";

    EXPECT_TRUE(fs::exists(system / "autostart/Branding.desktop"));
    EXPECT_TRUE(fs::exists(system / "Branding.desktop"));
    EXPECT_TRUE(fs::exists(system / "x.desktop"));
    EXPECT_FALSE(fs::exists(user / "autostart"));
}

// The system folder belongs to the administrator: the user cannot remove its entry, so the entry
// is hidden for this user by the desktop's per-user override, and the call succeeds.
TEST_F(RunKey, AnEntryTheUserMayNotRemoveIsHiddenForThatUser)
{
    struct Row
    {
        const char* name;
        std::optional<std::string> ownOverride; // the user's file before the call
        bool userFolderWritable;
        LONG expected;
        // `override` is a keyword only after a member function's declarator, so it can be a field
        // name here.
        std::optional<std::string> override; // after the call (nullopt: none)
    };
    // With a file of the user's own, that file is edited and not replaced by the system's copy:
    // Hidden=false turns into Hidden=true in its place, and the [Desktop Action X] group after it
    // stays. When the user's folder cannot be written in, neither removing nor hiding is possible,
    // so the call fails and leaves no file.
    const Row rows[] = {
        {"no override yet", std::nullopt, true, ERROR_SUCCESS, kEntry + "Hidden=true\n"},
        {"user's own entry keeps its lines",
         "[Desktop Entry]\nName=Mine\nHidden=false\nExec=mine\n[Desktop Action X]\nName=x\n", true,
         ERROR_SUCCESS,
         "[Desktop Entry]\nName=Mine\nHidden=true\nExec=mine\n[Desktop Action X]\nName=x\n"},
        {"already hidden", "[Desktop Entry]\nHidden=true\n", true, ERROR_SUCCESS,
         "[Desktop Entry]\nHidden=true\n"},
        {"override cannot be written", std::nullopt, false, ERROR_ACCESS_DENIED, std::nullopt},
    };
    for (const auto& row : rows)
    {
        fs::remove_all(user);
        fs::create_directories(user / "autostart");
        if (row.ownOverride)
            Spill(user / "autostart/Branding.desktop", *row.ownOverride);
        Spill(system / "autostart/Branding.desktop", kEntry);
        // Comes after the Spill above, which needs to write in this folder.
        fs::permissions(system / "autostart", fs::perms::owner_read | fs::perms::owner_exec |
                                                  fs::perms::group_exec | fs::perms::others_exec);
        for (const auto& item : fs::recursive_directory_iterator(user))
            desktoptest::HandOver(item.path());
        // The recursive iterator yields what is inside the folder but not the folder itself, so
        // that is handed over separately.
        desktoptest::HandOver(user);
        // Mode 0700 lets the owner create the override; 0500 lets the owner look but not write.
        fs::permissions(user / "autostart", row.userFolderWritable
                                                ? fs::perms::owner_all
                                                : fs::perms::owner_read | fs::perms::owner_exec);
        const LONG expected = row.expected;
        EXPECT_TRUE(
            desktoptest::RunUnprivileged([expected] { return Delete("Branding") == expected; }))
            << row.name;
        // Both modes are restored before the checks, so the next row can rebuild the tree.
        fs::permissions(system / "autostart", fs::perms::owner_all);
        fs::permissions(user / "autostart", fs::perms::owner_all);

        EXPECT_EQ(Slurp(system / "autostart/Branding.desktop"), kEntry) << row.name;
        const fs::path override = user / "autostart/Branding.desktop";
        if (row.override)
            EXPECT_EQ(Slurp(override), *row.override) << row.name;
        else
            EXPECT_FALSE(fs::exists(override)) << row.name;
    }
}
} // namespace

// The override that hides the administrator's entry is this user's file: written neither through
// a link nor in an autostart folder that others may write in, where another user could aim it at
// any file of this user's. The delete fails, saying why, and nothing changes.
TEST_F(RunKey, HidingWritesNoOverrideThroughALinkOrInAFolderOpenToOthers)
{
    Spill(system / "autostart/Branding.desktop", kEntry);
    const fs::path notes = user / "notes.txt";
    Spill(notes, "my notes\n");
    const fs::path override = user / "autostart/Branding.desktop";
    // Both rounds use the same link and differ only in the folder's mode, 0777 and then 0700.
    for (const fs::perms folder : {fs::perms::all, fs::perms::owner_all})
    {
        fs::remove_all(user / "autostart");
        fs::create_directories(user / "autostart");
        fs::create_symlink(notes, override);
        // The notes are handed over too, so the user could write through the link as far as
        // permissions go. The refusal must then come from the check on the link or the folder.
        for (const fs::path& path : {user, user / "autostart", notes})
            desktoptest::HandOver(path);
        fs::permissions(user / "autostart", folder);
        fs::permissions(system / "autostart", fs::perms::owner_read | fs::perms::owner_exec |
                                                  fs::perms::group_exec | fs::perms::others_exec);
        // With the folder open to all, both objections apply and the one about the folder is
        // expected, so the folder is checked before the link.
        const std::string says =
            folder == fs::perms::all ? "may be written by other users" : "symbolic link";
        EXPECT_TRUE(desktoptest::RunUnprivileged(
            [says]
            {
                // Delete() is not used here because the message has to be fetched between the
                // delete and the close.
                HKEY key = nullptr;
                if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRun, 0, KEY_SET_VALUE, &key) !=
                    ERROR_SUCCESS)
                    return false;
                const LONG result = RegDeleteValueA(key, "Branding");
                // Copied before the key is closed, so that the close cannot affect the text being
                // checked.
                const std::string why = platform::RegistryError();
                RegCloseKey(key);
                return result == ERROR_ACCESS_DENIED &&
                       why.find("Branding.desktop") != std::string::npos &&
                       why.find(says) != std::string::npos;
            }))
            << says;
        fs::permissions(system / "autostart", fs::perms::owner_all);
        EXPECT_EQ(Slurp(notes), "my notes\n") << says;
        // The link itself must survive: replacing it with a regular file would spare the notes but
        // still change the user's folder.
        EXPECT_TRUE(fs::is_symlink(override)) << says;
        EXPECT_EQ(Slurp(system / "autostart/Branding.desktop"), kEntry) << says;
    }
}
