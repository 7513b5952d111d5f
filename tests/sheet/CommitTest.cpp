// The branding sheet's OK, row by row of its states, on the emulated machine of this test's own
// folder. Each case runs the sheet as the start-up routine builds it, answers its windows as the
// owner would, and compares the recorded sequence (the firmware requests the machine saw and the
// windows around them) with the expected one; then it looks at the machine and the Run entry.
#include "app/firmware/OwnerRecord.h"
#include "app/firmware/Requests.h"
#include "app/res/Resource.h"
#include "app/shell/BrandingApp.h"
#include "app/shell/MySheet.h"
#include "platform/user/desktop/WaitCursor.h"
#include "tests/sheet/SheetTestSupport.h"
#include "tests/support/Desktop.h"
#include "tests/support/Scenario.h"
#include "tests/support/Sequence.h"
#include "tests/support/Shell.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;
using kvltest::DialogWindow;
using kvltest::Key;
using kvltest::MessageBoxWindow;
using kvltest::SheetWindow;
using kvltest::Window;
using sheettest::MachineState;
using sheettest::StoredDetails;
using sheettest::Timeline;

const char kTitle[] = "Korvel Markwise";
const char kNoDetails[] = "Please enter information in one of the branding fields";
const std::string kTwelveSpaces(12, ' ');

// The stored details of the re-branding cases.
const char kPassword[] = "Secret1";
const StoredDetails kStored{4, "Ada Byron", "1 Analytical Row", "555-0101"};

void BrandWithStoredDetails()
{
    sheettest::BrandMachine(kPassword, static_cast<BYTE>(kStored.colour), kStored.name,
                            kStored.address, kStored.telephone);
}

// One run of the sheet as the start-up routine runs it: the recorded sequence, the application
// object (which asks the firmware when it is made), the sheet, and the scenario that answers the
// windows, each step marked in the sequence when its window shows.
struct SheetRun
{
    Timeline timeline;
    CBrandingApp app;
    CMySheet sheet{kTitle};
    kvltest::Scenario scenario;

    SheetRun& Expect(kvltest::WindowMatch match, const std::string& label,
                     std::function<void(Window&)> steps)
    {
        scenario.Expect(std::move(match), timeline.Shown(label, std::move(steps)));
        return *this;
    }
    SheetRun& Sheet(std::function<void(Window&)> steps)
    {
        return Expect(SheetWindow(kTitle), "sheet", std::move(steps));
    }
    void Run()
    {
        sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
        sheet.m_psh.dwFlags |= PSH_HASHELP;
        sheet.DoModal();
        EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
    }
};

// The first branding's two dialogs, both confirmed: the password set, the fall-back password
// noted.
const std::vector<std::string> kDialogsConfirmed = {
    "ReadPasswordMode", "ReadPowerLossSupport", "new password",
    "ChangePassword",   "WritePasswordMode",    "new password closed",
    "ReadBrandingText", "fall-back password",   "fall-back password closed"};
// The writes of a first branding and the close.
const std::vector<std::string> kWritesAndClose = {"progress painted", "WriteBrandingText",
                                                  "WriteBrandingStatus", "progress closed",
                                                  "sheet WM_CLOSE"};

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The owner's answer in the new password dialog: the password twice, the mode, OK.
void SetPassword(Window& w, const std::string& password, int mode)
{
    w.Type(IDC_NEW_PASSWORD, password);
    w.Type(IDC_CONFIRM_PASSWORD, password);
    w.Click(IDC_ASK_NEVER + mode);
    w.Click(IDOK);
}

// A first branding of an earlier run that stopped once it had set kPassword or, with
// `detailsWritten`, once it had written the details too (its status write failed); the journal
// emptied afterwards.
void EarlierRunStopped(bool detailsWritten)
{
    SMIDEV_BLOCK* block = AllocRequestBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(ChangePassword(nullptr, block, "", kPassword));
    if (detailsWritten)
    {
        EXPECT_TRUE(WriteBrandingText(nullptr, block, "", BuildOwnerRecord(15, "Ada", "", "")));
    }
    FreeRequestBlock(block);
    shelltest::Machine("journal --clear");
}

class Commit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kvltest::TestApplication();
        sheettest::FreshMachine();
        sheettest::PutRunEntry();
    }
    void TearDown() override { EXPECT_EQ(platform::WaitCursorDepth(), 0) << "wait cursor left on"; }
};

// All fields empty: the message on the sheet, nothing asked of the firmware; the colour alone
// does not count, and survives.
TEST_F(Commit, FirstBrandingWithAllFieldsEmptyAsksForDetails)
{
    SheetRun run;
    CMySheet& sheet = run.sheet;
    run.Sheet(
        [&](Window& w)
        {
            w.Select(IDC_COLOUR, 4);
            w.Click(IDOK);
            EXPECT_TRUE(w.StillOpen());
            EXPECT_EQ(sheet.m_pageOwnerDetails.m_nColour, 4);
            w.Click(IDCANCEL);
        });
    run.Expect(MessageBoxWindow(kTitle), "message 100",
               [](Window& w)
               {
                   EXPECT_EQ(w.MessageText(), kNoDetails);
                   EXPECT_EQ(w.MessageType(), MB_OK | MB_ICONEXCLAMATION);
                   w.Press(Key::Enter);
               });
    run.Run();

    EXPECT_SEQUENCE(run.timeline.Events(), {"ReadBrandingStatus", "sheet", "message 100"});
    EXPECT_TRUE(fs::exists(sheettest::RunEntry()));
    EXPECT_FALSE(sheettest::ReadMachine().passwordSet);
}

// The whole first branding with only the telephone number: the password dialog, the fall-back
// password, then the progress window around the two writes, the Run entry removed, the sheet
// closed. The fall-back password shown is the machine's: its power-on screen takes it.
TEST_F(Commit, FirstBrandingWithOnlyTheTelephoneNumber)
{
    SheetRun run;
    CMySheet& sheet = run.sheet;
    std::string fallback;
    run.scenario.AllowModeless(IDD_PROGRESS);
    run.Sheet(
        [](Window& w)
        {
            w.Type(IDC_TELEPHONE, "555-0199");
            w.Select(IDC_COLOUR, 2);
            w.Click(IDOK);
        });
    run.Expect(DialogWindow(IDD_NEW_PASSWORD), "new password",
               [&](Window& w)
               {
                   EXPECT_EQ(w.Object(), &sheet.m_dlgNewPassword);
                   SetPassword(w, "Tel99", 1);
               });
    run.Expect(DialogWindow(IDD_FALLBACK_PASSWORD), "fall-back password",
               [&](Window& w)
               {
                   for (int id : {IDC_FALLBACK_GROUP1, IDC_FALLBACK_GROUP2, IDC_FALLBACK_GROUP3})
                       fallback += w.Text(id);
                   w.Click(IDOK);
               });
    run.Run();

    EXPECT_SEQUENCE(run.timeline.Events(),
                    {"ReadBrandingStatus", "sheet", "ReadPasswordMode", "ReadPowerLossSupport",
                     "new password", "ChangePassword", "WritePasswordMode", "new password closed",
                     "ReadBrandingText", "fall-back password", "fall-back password closed",
                     "progress painted", "WriteBrandingText", "WriteBrandingStatus",
                     "progress closed", "sheet WM_CLOSE"});
    EXPECT_EQ(sheet.m_pProgressDlg, nullptr);
    EXPECT_FALSE(fs::exists(sheettest::RunEntry()));
    EXPECT_FALSE(fs::exists(sheettest::UserOverride())) << "removed, not hidden";

    const MachineState machine = sheettest::ReadMachine();
    EXPECT_TRUE(machine.branded);
    EXPECT_TRUE(machine.passwordSet);
    EXPECT_EQ(machine.passwordMode, 1);
    // The empty lines are stored as a single space each.
    EXPECT_EQ(machine.record, (StoredDetails{2, " ", " ", "555-0199"}));
    ASSERT_EQ(fallback.size(), 12u);
    shelltest::Boot("Tel99");
    shelltest::Boot(fallback);
}

// Cancel in the new password dialog: nothing written, the Run entry kept, and the next OK shows
// the same dialog object again.
TEST_F(Commit, CancelInTheNewPasswordDialogWritesNothing)
{
    SheetRun run;
    CMySheet& sheet = run.sheet;
    run.Sheet(
        [](Window& w)
        {
            w.Type(IDC_NAME, "Ada Byron");
            w.Click(IDOK);
            w.Click(IDOK);
            EXPECT_TRUE(w.StillOpen());
            w.Click(IDCANCEL);
        });
    for (int showing = 0; showing < 2; ++showing)
        run.Expect(DialogWindow(IDD_NEW_PASSWORD), "new password",
                   [&](Window& w)
                   {
                       EXPECT_EQ(w.Object(), &sheet.m_dlgNewPassword);
                       w.Type(IDC_NEW_PASSWORD, "Secret1");
                       w.Type(IDC_CONFIRM_PASSWORD, "Secret1");
                       w.Click(IDCANCEL);
                   });
    run.Run();

    EXPECT_SEQUENCE(run.timeline.Events(),
                    {"ReadBrandingStatus", "sheet", "ReadPasswordMode", "ReadPowerLossSupport",
                     "new password", "new password closed", "ReadPasswordMode",
                     "ReadPowerLossSupport", "new password", "new password closed"});
    EXPECT_TRUE(fs::exists(sheettest::RunEntry()));
    const MachineState machine = sheettest::ReadMachine();
    EXPECT_FALSE(machine.passwordSet);
    EXPECT_FALSE(machine.branded);
    EXPECT_FALSE(machine.record.has_value());
}

// Esc in the fall-back dialog: the password set a moment before stays, no details and no
// status are written, the Run entry stays. The next OK shows the dialog again, which now sends
// that password as the current one, so the owner can finish the branding in the same run.
TEST_F(Commit, EscInTheFallbackDialogThenOkAgainFinishesTheBranding)
{
    SheetRun run;
    CMySheet& sheet = run.sheet;
    run.scenario.AllowModeless(IDD_PROGRESS);
    run.Sheet(
        [](Window& w)
        {
            w.Type(IDC_NAME, "Ada Byron");
            w.Click(IDOK);
            EXPECT_TRUE(w.StillOpen());
            EXPECT_TRUE(fs::exists(sheettest::RunEntry()));
            const MachineState between = sheettest::ReadMachine();
            EXPECT_TRUE(between.passwordSet);
            EXPECT_FALSE(between.branded);
            EXPECT_FALSE(between.record.has_value());
            w.Click(IDOK);
        });
    run.Expect(DialogWindow(IDD_NEW_PASSWORD), "new password",
               [](Window& w) { SetPassword(w, kPassword, 0); });
    run.Expect(DialogWindow(IDD_FALLBACK_PASSWORD), "fall-back password",
               [](Window& w) { w.Press(Key::Escape); });
    run.Expect(DialogWindow(IDD_NEW_PASSWORD), "new password",
               [&](Window& w)
               {
                   EXPECT_EQ(w.Object(), &sheet.m_dlgNewPassword);
                   SetPassword(w, "Other2", 0);
               });
    run.Expect(DialogWindow(IDD_FALLBACK_PASSWORD), "fall-back password",
               [](Window& w) { w.Click(IDOK); });
    run.Run();

    EXPECT_SEQUENCE(run.timeline.Events(), Joined({{"ReadBrandingStatus", "sheet"},
                                                   kDialogsConfirmed,
                                                   kDialogsConfirmed,
                                                   kWritesAndClose}));
    EXPECT_FALSE(fs::exists(sheettest::RunEntry()));
    const MachineState machine = sheettest::ReadMachine();
    EXPECT_TRUE(machine.branded);
    EXPECT_EQ(machine.record, (StoredDetails{15, "Ada Byron", " ", " "}));
    shelltest::Machine("set password-mode 1");
    shelltest::Boot("Other2");
}

// A first branding interrupted in an earlier run: the firmware holds a password the program no
// longer knows, and refuses the empty one. The owner is asked for it with the password prompt
// (a wrong one is refused there, and cancelling tells that the password was not set and leaves
// the dialog open without writing), and the change is sent again with it.
TEST_F(Commit, FirstBrandingInterruptedInAnEarlierRunAsksForThePasswordSet)
{
    EarlierRunStopped(false);
    SheetRun run;
    run.scenario.AllowModeless(IDD_PROGRESS);
    run.Sheet(
        [](Window& w)
        {
            w.Type(IDC_TELEPHONE, "555-0199");
            w.Click(IDOK);
        });
    run.Expect(DialogWindow(IDD_NEW_PASSWORD), "new password",
               [](Window& w)
               {
                   SetPassword(w, "Other2", 2);
                   EXPECT_TRUE(w.StillOpen()) << "the prompt was cancelled";
                   w.Click(IDOK);
               });
    run.Expect(DialogWindow(IDD_PASSWORD_PROMPT), "password prompt",
               [](Window& w) { w.Click(IDCANCEL); });
    run.Expect(MessageBoxWindow(""), "message 104",
               [](Window& w)
               {
                   EXPECT_EQ(w.MessageText(), "Error, could not update password");
                   w.Press(Key::Enter);
               });
    run.Expect(DialogWindow(IDD_PASSWORD_PROMPT), "password prompt",
               [](Window& w)
               {
                   w.Type(IDC_PASSWORD, "wrong");
                   w.Click(IDOK);
                   EXPECT_TRUE(w.StillOpen());
                   w.Type(IDC_PASSWORD, kPassword);
                   w.Click(IDOK);
               });
    run.Expect(MessageBoxWindow(""), "password error", [](Window& w) { w.Press(Key::Enter); });
    run.Expect(DialogWindow(IDD_FALLBACK_PASSWORD), "fall-back password",
               [](Window& w) { w.Click(IDOK); });
    run.Run();

    EXPECT_SEQUENCE(run.timeline.Events(), {"ReadBrandingStatus",
                                            "sheet",
                                            "ReadPasswordMode",
                                            "ReadPowerLossSupport",
                                            "new password",
                                            "ChangePassword refused 0xA3",
                                            "password prompt",
                                            "password prompt closed",
                                            "message 104",
                                            "ChangePassword refused 0xA3",
                                            "password prompt",
                                            "ChangePassword refused 0xA3",
                                            "password error",
                                            "ChangePassword",
                                            "password prompt closed",
                                            "ChangePassword",
                                            "WritePasswordMode",
                                            "new password closed",
                                            "ReadBrandingText",
                                            "fall-back password",
                                            "fall-back password closed",
                                            "progress painted",
                                            "WriteBrandingText",
                                            "WriteBrandingStatus",
                                            "progress closed",
                                            "sheet WM_CLOSE"});
    EXPECT_FALSE(fs::exists(sheettest::RunEntry()));
    const MachineState machine = sheettest::ReadMachine();
    EXPECT_TRUE(machine.branded);
    EXPECT_EQ(machine.passwordMode, 2);
    EXPECT_EQ(machine.record, (StoredDetails{15, " ", " ", "555-0199"}));
    shelltest::Machine("set password-mode 1");
    shelltest::Boot("Other2");
}

// A first branding whose status write failed in an earlier run, left there: the details are
// stored, so the firmware has withdrawn the fall-back password and hands out the owner record in
// its place. The record is not shown as a fall-back password: the message that none can be read,
// and empty fields. The branding then finishes with the password the owner confirmed.
TEST_F(Commit, FallbackDialogAfterAnEarlierRunWroteTheDetailsShowsNoPassword)
{
    EarlierRunStopped(true);
    SheetRun run;
    run.scenario.AllowModeless(IDD_PROGRESS);
    run.Sheet(
        [](Window& w)
        {
            w.Type(IDC_NAME, "Ada Byron");
            w.Click(IDOK);
        });
    run.Expect(DialogWindow(IDD_NEW_PASSWORD), "new password",
               [](Window& w) { SetPassword(w, "Other2", 0); });
    run.Expect(DialogWindow(IDD_PASSWORD_PROMPT), "password prompt",
               [](Window& w)
               {
                   w.Type(IDC_PASSWORD, kPassword);
                   w.Click(IDOK);
               });
    run.Expect(MessageBoxWindow(""), "message 103",
               [](Window& w)
               {
                   EXPECT_EQ(w.MessageText(), "Error - Could not read fallback password.\r\nThe "
                                              "fallback password will not be available for this "
                                              "system.");
                   w.Press(Key::Enter);
               });
    run.Expect(DialogWindow(IDD_FALLBACK_PASSWORD), "fall-back password",
               [](Window& w)
               {
                   EXPECT_EQ(w.Text(IDC_FALLBACK_GROUP1), "");
                   EXPECT_EQ(w.Text(IDC_FALLBACK_GROUP2), "");
                   EXPECT_EQ(w.Text(IDC_FALLBACK_GROUP3), "");
                   w.Click(IDOK);
               });
    run.Run();

    EXPECT_SEQUENCE(
        run.timeline.Events(),
        Joined({{"ReadBrandingStatus", "sheet", "ReadPasswordMode", "ReadPowerLossSupport",
                 "new password", "ChangePassword refused 0xA3", "password prompt", "ChangePassword",
                 "password prompt closed", "ChangePassword", "WritePasswordMode",
                 "new password closed", "ReadBrandingText", "message 103", "fall-back password",
                 "fall-back password closed"},
                kWritesAndClose}));
    const MachineState machine = sheettest::ReadMachine();
    EXPECT_TRUE(machine.branded);
    EXPECT_EQ(machine.record, (StoredDetails{15, "Ada Byron", " ", " "}));
    shelltest::Machine("set password-mode 1");
    shelltest::Boot("Other2");
}

// Cancel, Esc and the close box end the sheet without a write; the Run entry stays.
TEST_F(Commit, CancelEscAndCloseBoxWriteNothing)
{
    struct Row
    {
        const char* name;
        std::function<void(Window&)> close;
        std::vector<std::string> sequence;
    };
    const Row rows[] = {
        {"Cancel", [](Window& w) { w.Click(IDCANCEL); }, {"ReadBrandingStatus", "sheet"}},
        {"Esc", [](Window& w) { w.Press(Key::Escape); }, {"ReadBrandingStatus", "sheet"}},
        {"close box",
         [](Window& w) { w.Close(); },
         {"ReadBrandingStatus", "sheet", "sheet WM_CLOSE"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        SheetRun run;
        run.Sheet(
            [&](Window& w)
            {
                w.Type(IDC_NAME, "Ada Byron");
                row.close(w);
            });
        run.Run();
        EXPECT_SEQUENCE(run.timeline.Events(), row.sequence);
        EXPECT_TRUE(fs::exists(sheettest::RunEntry()));
    }
}

// Re-branding, OK that writes nothing: the Run value goes first, then the sheet closes without a
// prompt. The Run key may be missing or the value absent; nothing is reported either way.
struct QuietCloseCase
{
    const char* name;
    bool emptyFields; // all three fields emptied (otherwise nothing touched)
    bool entry;       // the Run entry exists
    bool folder;      // the autostart folder exists
};

class RebrandingClosesQuietly : public Commit, public ::testing::WithParamInterface<QuietCloseCase>
{
};

TEST_P(RebrandingClosesQuietly, WithoutPromptOrWrite)
{
    const QuietCloseCase& c = GetParam();
    BrandWithStoredDetails();
    fs::remove_all(sheettest::RunEntry().parent_path());
    if (c.folder)
        fs::create_directories(sheettest::RunEntry().parent_path());
    if (c.entry)
        sheettest::PutRunEntry();

    SheetRun run;
    run.Sheet(
        [&](Window& w)
        {
            EXPECT_EQ(w.Text(IDC_NAME), kStored.name);
            if (c.emptyFields)
                for (int id : {IDC_NAME, IDC_ADDRESS, IDC_TELEPHONE})
                    w.SetText(id, "");
            w.Click(IDOK);
        });
    run.Run();

    EXPECT_SEQUENCE(run.timeline.Events(),
                    {"ReadBrandingStatus", "ReadBrandingText", "sheet", "sheet WM_CLOSE"});
    EXPECT_FALSE(fs::exists(sheettest::RunEntry()));
    EXPECT_EQ(fs::exists(sheettest::RunEntry().parent_path()), c.folder) << "the key is never made";
    EXPECT_FALSE(fs::exists(sheettest::UserOverride()));
    EXPECT_EQ(sheettest::ReadMachine().record, kStored);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RebrandingClosesQuietly,
    ::testing::Values(QuietCloseCase{"NothingModified", false, true, true},
                      QuietCloseCase{"NothingModifiedEntryAbsent", false, false, true},
                      QuietCloseCase{"NothingModifiedFolderMissing", false, false, false},
                      QuietCloseCase{"AllFieldsEmptied", true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry in the administrator's folder that the user may not remove is hidden for the user
// instead; nothing is reported.
TEST_F(Commit, AnEntryTheUserMayNotRemoveIsHiddenForThem)
{
    CBrandingApp app;
    CMySheet sheet(kTitle);
    // The other user's folders, reachable by it wherever the checkout is.
    const fs::path reachable = desktoptest::ReachableFolder("run-entry");
    const std::string savedHome = std::getenv("XDG_CONFIG_HOME");
    const std::string savedDirs = std::getenv("XDG_CONFIG_DIRS");
    setenv("XDG_CONFIG_HOME", (reachable / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (reachable / "etc-xdg").c_str(), 1);
    sheettest::PutRunEntry();
    const fs::path folder = sheettest::RunEntry().parent_path();
    const fs::path userFolder = sheettest::UserOverride().parent_path();
    fs::remove_all(userFolder);
    fs::create_directories(userFolder);
    desktoptest::HandOver(userFolder.parent_path());
    desktoptest::HandOver(userFolder);
    fs::permissions(reachable, fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(folder.parent_path(), fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);

    EXPECT_TRUE(desktoptest::RunUnprivileged(
        [&sheet]
        {
            sheet.RemoveRunEntry();
            return true;
        }));
    fs::permissions(folder, fs::perms::owner_all);

    EXPECT_TRUE(fs::exists(sheettest::RunEntry()));
    EXPECT_NE(desktoptest::Slurp(sheettest::UserOverride()).find("Hidden=true"), std::string::npos);
    setenv("XDG_CONFIG_HOME", savedHome.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", savedDirs.c_str(), 1);
}

// Re-branding with the password given: the details are written with it, the status is not
// written again, the sheet closes.
TEST_F(Commit, RebrandingWritesTheChangedAddressAfterThePrompt)
{
    BrandWithStoredDetails();
    sheettest::PutRunEntry();
    SheetRun run;
    run.scenario.AllowModeless(IDD_PROGRESS);
    run.Sheet(
        [](Window& w)
        {
            w.SetText(IDC_ADDRESS, "");
            w.Type(IDC_ADDRESS, "2 Difference Lane");
            w.Click(IDOK);
        });
    run.Expect(DialogWindow(IDD_PASSWORD_PROMPT), "password prompt",
               [](Window& w)
               {
                   EXPECT_FALSE(fs::exists(sheettest::RunEntry())) << "the Run value goes first";
                   w.Type(IDC_PASSWORD, kPassword);
                   w.Click(IDOK);
               });
    run.Run();

    EXPECT_SEQUENCE(run.timeline.Events(),
                    {"ReadBrandingStatus", "ReadBrandingText", "sheet", "password prompt",
                     "ChangePassword", "password prompt closed", "progress painted",
                     "WriteBrandingText", "progress closed", "sheet WM_CLOSE"});
    StoredDetails changed = kStored;
    changed.address = "2 Difference Lane";
    EXPECT_EQ(sheettest::ReadMachine().record, changed);
    EXPECT_TRUE(sheettest::ReadMachine().branded);
}

// The prompt cancelled: the fields show the stored details again, unless the page's Change
// Password was used in this run, which leaves them as edited.
struct PromptCancelledCase
{
    const char* name;
    bool changePasswordFirst;
};

class PromptCancelled : public Commit, public ::testing::WithParamInterface<PromptCancelledCase>
{
};

TEST_P(PromptCancelled, RestoresTheFieldsUnlessThePasswordWasChanged)
{
    const PromptCancelledCase& c = GetParam();
    BrandWithStoredDetails();
    sheettest::PutRunEntry();
    const std::string edited = "2 Difference Lane";
    const std::string expected = c.changePasswordFirst ? edited : kStored.address;

    SheetRun run;
    CMySheet& sheet = run.sheet;
    run.Sheet(
        [&](Window& w)
        {
            if (c.changePasswordFirst)
                w.Click(IDC_CHANGE_PASSWORD);
            w.SetText(IDC_ADDRESS, edited);
            w.Click(IDOK);
            EXPECT_TRUE(w.StillOpen());
            EXPECT_EQ(w.Text(IDC_ADDRESS), expected);
            EXPECT_EQ(sheet.m_pageOwnerDetails.m_strAddress.str(), expected);
            EXPECT_EQ(w.Text(IDC_NAME), kStored.name);
            w.Click(IDCANCEL);
        });
    const int prompts = c.changePasswordFirst ? 2 : 1;
    for (int i = 0; i < prompts; ++i)
        run.Expect(DialogWindow(IDD_PASSWORD_PROMPT), "password prompt",
                   [](Window& w) { w.Click(IDCANCEL); });
    run.Run();

    std::vector<std::string> sequence = {"ReadBrandingStatus", "ReadBrandingText", "sheet"};
    for (int i = 0; i < prompts; ++i)
    {
        sequence.push_back("password prompt");
        sequence.push_back("password prompt closed");
    }
    EXPECT_SEQUENCE(run.timeline.Events(), sequence);
    EXPECT_FALSE(fs::exists(sheettest::RunEntry()));
    EXPECT_EQ(sheettest::ReadMachine().record, kStored);
}

INSTANTIATE_TEST_SUITE_P(Rows, PromptCancelled,
                         ::testing::Values(PromptCancelledCase{"Plain", false},
                                           PromptCancelledCase{"AfterChangePassword", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A preview open when OK is pressed is gone by the time the first window of the commit shows,
// whichever window that is.
struct PreviewCase
{
    const char* name;
    bool branded;
    const char* name_field; // typed into Name before the preview opens
    kvltest::WindowMatch first;
    const char* label;
};

class PreviewAtOk : public Commit, public ::testing::WithParamInterface<PreviewCase>
{
};

TEST_P(PreviewAtOk, ClosesAtTheFirstWindow)
{
    const PreviewCase& c = GetParam();
    if (c.branded)
        BrandWithStoredDetails();

    SheetRun run;
    CMySheet& sheet = run.sheet;
    run.scenario.AllowModeless(IDD_PREVIEW);
    run.Sheet(
        [&](Window& w)
        {
            if (c.name_field[0] != '\0')
                w.SetText(IDC_NAME, c.name_field);
            w.Click(IDC_PREVIEW);
            ASSERT_NE(sheet.m_pageOwnerDetails.m_pPreview, nullptr);
            run.timeline.Mark("OK");
            w.Click(IDOK);
            w.Click(IDCANCEL);
        });
    run.Expect(c.first, c.label,
               [&](Window& w)
               {
                   EXPECT_EQ(sheet.m_pageOwnerDetails.m_pPreview, nullptr);
                   if (w.Shown().kind == platform::WindowKind::MessageBox)
                       w.Press(Key::Enter);
                   else
                       w.Click(IDCANCEL);
               });
    run.Run();

    // The preview reads the firmware when it opens. The notice to close it is posted: it is
    // handled once the first window of the commit runs (after that window's own start-up reads),
    // before the owner can act there.
    std::vector<std::string> sequence = {"ReadBrandingStatus"};
    if (c.branded)
        sequence.push_back("ReadBrandingText");
    sequence.insert(sequence.end(), {"sheet", "ReadPasswordMode", "ReadMachineType", "OK"});
    if (c.first.templateId == IDD_NEW_PASSWORD)
        sequence.insert(sequence.end(), {"ReadPasswordMode", "ReadPowerLossSupport"});
    sequence.insert(sequence.end(), {"preview closed", c.label});
    if (c.first.kind == platform::WindowKind::Dialog)
        sequence.push_back(std::string(c.label) + " closed");
    EXPECT_SEQUENCE(run.timeline.Events(), sequence);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PreviewAtOk,
    ::testing::Values(PreviewCase{"MessageBox", false, "", MessageBoxWindow(kTitle), "message 100"},
                      PreviewCase{"NewPassword", false, "Ada Byron", DialogWindow(IDD_NEW_PASSWORD),
                                  "new password"},
                      PreviewCase{"PasswordPrompt", true, "Ada King",
                                  DialogWindow(IDD_PASSWORD_PROMPT), "password prompt"}),
    [](const auto& info) { return std::string(info.param.name); });

// A write that fails is told on the sheet (string 105, caption string 4, exclamation), and the
// sheet stays open with the Run entry kept: after a failed details write no status is written.
// A sheet without a request block sends nothing and tells the same. OK again, once the fault is
// gone, tries the writes again (the password is set and the fall-back password was noted) and
// finishes the branding.
struct FailedWriteCase
{
    const char* name;
    const char* fault; // "kvlmachine fault add" arguments, or ""
    bool noBlock;
    std::vector<std::string> writes;
    bool detailsStored;
};

class FailedWrites : public Commit, public ::testing::WithParamInterface<FailedWriteCase>
{
};

TEST_P(FailedWrites, AreToldAndKeepTheSheetOpen)
{
    const FailedWriteCase& c = GetParam();
    if (c.fault[0] != '\0')
        shelltest::Machine(std::string("fault add ") + c.fault);

    SheetRun run;
    CMySheet& sheet = run.sheet;
    SMIDEV_BLOCK* kept = sheet.m_pBlock;
    if (c.noBlock)
        sheet.m_pBlock = nullptr; // as if memory had run out when the sheet was made
    run.scenario.AllowModeless(IDD_PROGRESS);
    run.Sheet(
        [&](Window& w)
        {
            w.Type(IDC_NAME, "Ada Byron");
            w.Click(IDOK);
            EXPECT_TRUE(w.StillOpen());
            EXPECT_TRUE(fs::exists(sheettest::RunEntry()));
            const MachineState failed = sheettest::ReadMachine();
            EXPECT_FALSE(failed.branded);
            EXPECT_EQ(failed.record.has_value(), c.detailsStored);
            // Whatever went wrong is put right; OK again finishes the branding.
            shelltest::Machine("fault clear");
            sheet.m_pBlock = kept;
            w.SetText(IDC_ADDRESS, "1 Analytical Row");
            run.timeline.Mark("OK again");
            w.Click(IDOK);
        });
    run.Expect(DialogWindow(IDD_NEW_PASSWORD), "new password",
               [](Window& w) { SetPassword(w, kPassword, 0); });
    run.Expect(DialogWindow(IDD_FALLBACK_PASSWORD), "fall-back password",
               [](Window& w) { w.Click(IDOK); });
    run.Expect(MessageBoxWindow(kTitle), "message 105",
               [](Window& w)
               {
                   EXPECT_EQ(w.MessageText(), "Error, could not write the branding information");
                   EXPECT_EQ(w.MessageType(), MB_OK | MB_ICONEXCLAMATION);
                   EXPECT_EQ(platform::WaitCursorDepth(), 0) << "told after the writes";
                   w.Press(Key::Enter);
               });
    run.Run();

    std::vector<std::string> sequence = Joined({{"ReadBrandingStatus", "sheet"},
                                                kDialogsConfirmed,
                                                {"progress painted"},
                                                c.writes,
                                                {"progress closed", "message 105", "OK again"},
                                                kWritesAndClose});
    EXPECT_SEQUENCE(run.timeline.Events(), sequence);
    EXPECT_FALSE(fs::exists(sheettest::RunEntry()));
    const MachineState machine = sheettest::ReadMachine();
    EXPECT_TRUE(machine.branded);
    EXPECT_EQ(machine.record, (StoredDetails{15, "Ada Byron", "1 Analytical Row", " "}));
}

INSTANTIATE_TEST_SUITE_P(Rows, FailedWrites,
                         ::testing::Values(FailedWriteCase{"DetailsWriteFails",
                                                           "WriteBrandingText 0xA7",
                                                           false,
                                                           {"WriteBrandingText refused 0xA7"},
                                                           false},
                                           FailedWriteCase{"StatusWriteFails",
                                                           "WriteBrandingStatus 0xA7",
                                                           false,
                                                           {"WriteBrandingText",
                                                            "WriteBrandingStatus refused 0xA7"},
                                                           true},
                                           FailedWriteCase{"NoRequestBlock", "", true, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Re-branding, the details write refused: told on the sheet, which stays open with the owner's
// fields; the stored details stay. The Run value went first, as at every OK of a re-branding.
TEST_F(Commit, RebrandingWithAFailedWriteTellsAndStaysOpen)
{
    BrandWithStoredDetails();
    sheettest::PutRunEntry();
    shelltest::Machine("fault add WriteBrandingText 0xA7");
    SheetRun run;
    run.scenario.AllowModeless(IDD_PROGRESS);
    run.Sheet(
        [](Window& w)
        {
            w.SetText(IDC_ADDRESS, "2 Difference Lane");
            w.Click(IDOK);
            EXPECT_TRUE(w.StillOpen());
            EXPECT_EQ(w.Text(IDC_ADDRESS), "2 Difference Lane");
            w.Click(IDCANCEL);
        });
    run.Expect(DialogWindow(IDD_PASSWORD_PROMPT), "password prompt",
               [](Window& w)
               {
                   w.Type(IDC_PASSWORD, kPassword);
                   w.Click(IDOK);
               });
    run.Expect(MessageBoxWindow(kTitle), "message 105",
               [](Window& w)
               {
                   EXPECT_EQ(w.MessageType(), MB_OK | MB_ICONEXCLAMATION);
                   w.Press(Key::Enter);
               });
    run.Run();

    EXPECT_SEQUENCE(run.timeline.Events(),
                    {"ReadBrandingStatus", "ReadBrandingText", "sheet", "password prompt",
                     "ChangePassword", "password prompt closed", "progress painted",
                     "WriteBrandingText refused 0xA7", "progress closed", "message 105"});
    EXPECT_FALSE(fs::exists(sheettest::RunEntry()));
    EXPECT_EQ(sheettest::ReadMachine().record, kStored);
}
} // namespace
