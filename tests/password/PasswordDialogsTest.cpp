// The password dialogs against a firmware double on the SMI ports: the requests each dialog
// sends, in order and byte for byte, its messages, and its fields, including the answers the
// emulated machine never gives.
#include "app/firmware/FallbackPassword.h"
#include "app/password/FallbackPasswordDlg.h"
#include "app/password/NewPasswordDlg.h"
#include "app/password/PasswordPromptDlg.h"
#include "app/password/Secrets.h"
#include "app/res/Resource.h"
#include "platform/user/desktop/KeyboardLayout.h"
#include "tests/support/Desktop.h"
#include "tests/support/FirmwareDouble.h"
#include "tests/support/Scenario.h"
#include "tests/support/Sequence.h"
#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <memory>

namespace
{
using kvltest::DialogWindow;
using kvltest::Key;
using kvltest::MessageBoxWindow;
using kvltest::Window;
using password_test::FirmwareDouble;

// Drives the new password dialog, the password prompt and the fall-back password dialog through
// their windows and compares what reaches the firmware double. The double is attached before a
// dialog is built; a scenario gets its window handlers, DoModal blocks while they type and click,
// and then the test checks the result, the recorded requests and the members the dialog keeps.
// Faults are looked up at each request, so a handler can change them while a dialog is open. Tests
// that loop over cases put in a fresh double each time, because its password and its records would
// carry over.
CWinApp theApp("Branding");

// The empty password as the double holds it at first: twelve spaces, not an empty string, so a
// change from no password still sends a full field.
const std::string kSpaces(12, ' ');

std::string Padded(const std::string& text)
{
    // Shorter text is filled up to twelve, so "abc" gets nine spaces. The size test is needed
    // because the subtraction is unsigned: for thirteen characters 12 - 13 would wrap round to a
    // huge count.
    return text + std::string(text.size() < 12 ? 12 - text.size() : 0, ' ');
}

std::string StringOf(UINT id)
{
    // Takes the expected text from the string table, so a test fails for a wrong string id and not
    // for a reworded resource.
    CString text;
    text.LoadString(id);
    return text.str();
}

class PasswordDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kvltest::TestApplication();
        FreshFirmware();
    }
    // One double at a time: the ports have one handler.
    void FreshFirmware()
    {
        firmware.reset();
        firmware = std::make_unique<FirmwareDouble>();
    }
    void TearDown() override
    {
        firmware.reset();
        // Whatever a dialog did, the owner's layout is the only one left when it has gone.
        EXPECT_EQ(platform::LoadedKeyboardLayouts(),
                  std::vector<HKL>{platform::OwnKeyboardLayout()});
        // One test's leftovers fail that test only, not every one after it.
        const HKL own = platform::OwnKeyboardLayout();
        for (HKL layout : platform::LoadedKeyboardLayouts())
            if (layout != own)
                UnloadKeyboardLayout(layout);
        ActivateKeyboardLayout(own, 0);
    }
    void ExpectSequence(const std::vector<std::string>& expected)
    {
        EXPECT_SEQUENCE(firmware->Sequence(), expected);
    }
    std::unique_ptr<FirmwareDouble> firmware;
};

// ---- New password dialog (141) ---------------------------------------------------------------

void TypeBoth(Window& w, const std::string& first, const std::string& second)
{
    // Type adds to what a field holds and does not replace it, so both fields are expected to be
    // empty at this point.
    w.Type(IDC_NEW_PASSWORD, first);
    w.Type(IDC_CONFIRM_PASSWORD, second);
}

// The old password travels in the password field and the new one in the data area. The mode write
// must carry the new password, because the firmware already holds it by then and would answer the
// old one with 0xA3.
TEST_F(PasswordDialogs, NewPasswordSetsThePasswordThenTheMode)
{
    struct Case
    {
        const char* name;
        std::string typed;
        int button; // radio button the owner checks
        std::string sent;
        std::string mode;
    };
    // Each button has its own mode byte: 0 for never, 1 for at start, 2 for after a power loss.
    // Twelve characters leave no room for padding; "a b" gets nine spaces after it and keeps the
    // one inside.
    const Case cases[] = {
        {"short password padded with spaces", "abc", IDC_ASK_AT_START, Padded("abc"), "1"},
        {"twelve characters sent as they are", "abcdefghijkl", IDC_ASK_NEVER, "abcdefghijkl", "0"},
        {"spaces inside kept", "a b", IDC_ASK_AFTER_POWER_LOSS, Padded("a b"), "2"},
    };
    for (const Case& c : cases)
    {
        // The double of the case before holds that case's password and would refuse the empty old
        // password sent here.
        FreshFirmware();
        CNewPasswordDlg dialog;
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                        [&](Window& w)
                        {
                            EXPECT_EQ(w.Caption(), "Change Password");
                            EXPECT_EQ(w.FocusId(), IDC_NEW_PASSWORD);
                            TypeBoth(w, c.typed, c.typed);
                            w.Click(c.button);
                            w.Click(IDOK);
                        });
        EXPECT_EQ(dialog.DoModal(), IDOK) << c.name;
        EXPECT_TRUE(scenario.Finish()) << c.name;
        // The two reads belong to the opening of the dialog and the two writes to OK, so a dialog
        // that is cancelled stops after the reads.
        ExpectSequence({"ReadPasswordMode", "ReadPowerLossSupport",
                        "ChangePassword [" + kSpaces + "] [" + c.sent + "]",
                        "WritePasswordMode [" + c.sent + "] [" + c.mode + "]"});
        // The member does not move on to the new password; what happens at a second showing
        // depends on this.
        EXPECT_EQ(dialog.m_strOldPassword, kSpaces.c_str()) << c.name << ": kept padded";
        EXPECT_EQ(dialog.m_pBlock, nullptr) << c.name << ": block released";
    }
}

// Input is refused in two ways. With a field empty, the typed text stays for the owner to
// complete; after a mismatch both fields and both members are emptied and the focus goes back to
// the first field.
TEST_F(PasswordDialogs, NewPasswordRefusedInputsKeepTheDialogOpenAndAskNothing)
{
    struct Case
    {
        const char* name;
        std::string first, second;
        std::string caption, text;
        UINT type;
        bool emptied;
    };
    // "abc" and "abc " would be the same twelve characters once padded, so the last row shows that
    // the fields are compared as typed, before padding. The row above it shows that letter case
    // counts.
    const Case cases[] = {
        {"both empty", "", "", "Password Error", "Please enter a password",
         MB_OK | MB_ICONEXCLAMATION, false},
        {"only the first", "abc", "", "Password Error", "Please enter a password",
         MB_OK | MB_ICONEXCLAMATION, false},
        {"only the confirmation", "", "abc", "Password Error", "Please enter a password",
         MB_OK | MB_ICONEXCLAMATION, false},
        {"letter case differs", "Secret", "secret", StringOf(IDS_PASSWORD_ERROR),
         StringOf(IDS_PASSWORD_MISMATCH), MB_OK | MB_ICONEXCLAMATION, true},
        {"trailing space differs", "abc", "abc ", StringOf(IDS_PASSWORD_ERROR),
         StringOf(IDS_PASSWORD_MISMATCH), MB_OK | MB_ICONEXCLAMATION, true},
    };
    for (const Case& c : cases)
    {
        FreshFirmware();
        CNewPasswordDlg dialog;
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                        [&](Window& w)
                        {
                            TypeBoth(w, c.first, c.second);
                            w.Click(IDOK);
                            EXPECT_TRUE(w.StillOpen()) << c.name;
                            if (c.emptied)
                            {
                                EXPECT_EQ(w.Text(IDC_NEW_PASSWORD), "") << c.name;
                                EXPECT_EQ(w.Text(IDC_CONFIRM_PASSWORD), "") << c.name;
                                EXPECT_EQ(dialog.m_strNewPassword, "") << c.name;
                                EXPECT_EQ(dialog.m_strConfirmPassword, "") << c.name;
                                EXPECT_EQ(w.FocusId(), IDC_NEW_PASSWORD) << c.name;
                            }
                            else
                            {
                                EXPECT_EQ(w.Text(IDC_NEW_PASSWORD), c.first) << c.name;
                                EXPECT_EQ(w.Text(IDC_CONFIRM_PASSWORD), c.second) << c.name;
                            }
                            // The refusal left the dialog open, so the handler has to close it or
                            // DoModal would not return.
                            w.Click(IDCANCEL);
                        });
        scenario.Expect(MessageBoxWindow(c.caption),
                        [&](Window& w)
                        {
                            EXPECT_EQ(w.MessageText(), c.text) << c.name;
                            EXPECT_EQ(w.MessageType(), c.type) << c.name;
                            w.Press(Key::Enter);
                        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.name;
        EXPECT_TRUE(scenario.Finish()) << c.name;
        // Just the opening reads: the dialog refused the input itself and sent no change.
        ExpectSequence({"ReadPasswordMode", "ReadPowerLossSupport"});
    }
}

TEST_F(PasswordDialogs, NewPasswordRefusedByTheFirmwareShowsString104AndStaysOpen)
{
    // A refusal by the firmware, but with m_bAskCurrentWhenRefused left off the dialog shows the
    // message and does not prompt for the current password.
    firmware->faults["ChangePassword"] = 0xAA;
    CNewPasswordDlg dialog;
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                    [&](Window& w)
                    {
                        TypeBoth(w, "abc", "abc");
                        w.Click(IDOK);
                        EXPECT_TRUE(w.StillOpen());
                        EXPECT_EQ(w.Text(IDC_NEW_PASSWORD), "abc") << "the owner's text stays";
                        EXPECT_EQ(w.Text(IDC_CONFIRM_PASSWORD), "abc");
                        // OK can be pressed again: this time the firmware takes it.
                        firmware->faults.clear();
                        // Nothing is typed again, so the second request is built from the text
                        // left in the fields and from the old password, which a failed change must
                        // not replace.
                        w.Click(IDOK);
                    });
    scenario.Expect(MessageBoxWindow("Branding"),
                    [&](Window& w)
                    {
                        EXPECT_EQ(w.MessageText(), StringOf(IDS_PASSWORD_NOT_UPDATED));
                        EXPECT_EQ(w.MessageType(), MB_OK) << "no icon requested";
                        w.Press(Key::Enter);
                    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(scenario.Finish());
    // The refused attempt is listed as well, and the mode is written only after the accepted one.
    // Its 0 is the mode read at the opening, as no button was clicked.
    ExpectSequence({"ReadPasswordMode", "ReadPowerLossSupport",
                    "ChangePassword [" + kSpaces + "] [" + Padded("abc") + "]",
                    "ChangePassword [" + kSpaces + "] [" + Padded("abc") + "]",
                    "WritePasswordMode [" + Padded("abc") + "] [0]"});
}

// Without a block not even the opening reads can be sent, yet the dialog opens and takes input. OK
// then ends in the same message as a refusal, and the dialog is left by Cancel.
TEST_F(PasswordDialogs, NewPasswordWithoutARequestBlockAlwaysEndsInString104)
{
    CNewPasswordDlg dialog;
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                    [&](Window& w)
                    {
                        EXPECT_EQ(dialog.m_pBlock, nullptr);
                        TypeBoth(w, "abc", "abc");
                        w.Click(IDOK);
                        w.Click(IDCANCEL);
                    });
    scenario.Expect(MessageBoxWindow("Branding"),
                    [&](Window& w)
                    {
                        EXPECT_EQ(w.MessageText(), StringOf(IDS_PASSWORD_NOT_UPDATED));
                        w.Press(Key::Enter);
                    });
    // Armed right before DoModal, since the block is allocated when the dialog is shown and not
    // when the object is built. Another global allocation in between would use up the single
    // failure.
    platform::FailNextGlobalAllocs(1);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish());
    ExpectSequence({});
}

// The first branding's dialog asks for the current password only when the firmware itself
// refused the empty one. A status of the library's own (the request never reached the firmware,
// or its answer was lost) or a missing request block says nothing of the password: string 104,
// and the dialog stays open. A refusal shows the prompt; cancelling it is string 104 as well.
TEST_F(PasswordDialogs, FirstBrandingAsksForTheCurrentPasswordOnlyWhenTheFirmwareRefused)
{
    struct Case
    {
        const char* name;
        BYTE status; // the failure of every ChangePassword
        // Where this is set the status goes unused: no request gets as far as the double's faults.
        bool noBlock;
        bool prompt;
    };
    // The rows put refusals between 101 and 0xFF, and the library's own statuses (0x80 to 0x83,
    // 0x8E, 0x8F) lie inside that range. A plain lower limit would therefore prompt for 0x8F as
    // well; these values have to be told apart from the refusals around them.
    const Case cases[] = {
        {"wrong password", 0xA3, false, true},
        {"lowest refusal", 101, false, true},
        {"highest refusal", 0xFF, false, true},
        {"installation check failed", 0x80, false, false},
        {"device call failed", 0x81, false, false},
        {"device gave no reply", 0x82, false, false},
        {"block the library cannot send", 0x83, false, false},
        {"no transfer buffer", 0x8E, false, false},
        {"SMI ports out of reach", 0x8F, false, false},
        {"no request block", 0, true, false},
    };
    for (const Case& c : cases)
    {
        FreshFirmware();
        if (!c.noBlock)
            firmware->faults["ChangePassword"] = c.status;
        CNewPasswordDlg dialog;
        // Set after construction and before the dialog is shown. With it off, a refusal leads
        // straight to the message.
        dialog.m_bAskCurrentWhenRefused = TRUE;
        int prompts = 0;
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                        [&](Window& w)
                        {
                            TypeBoth(w, "abc", "abc");
                            w.Click(IDOK);
                            EXPECT_TRUE(w.StillOpen()) << c.name;
                            EXPECT_EQ(w.Text(IDC_NEW_PASSWORD), "abc") << c.name;
                            w.Click(IDCANCEL);
                        });
        // Registered only where a prompt is due, and ahead of the message box, because the windows
        // appear in that order.
        if (c.prompt)
            scenario.Expect(DialogWindow(IDD_PASSWORD_PROMPT),
                            [&](Window& w)
                            {
                                ++prompts;
                                w.Click(IDCANCEL);
                            });
        // Due in each row: directly after the failed change, or once the prompt has been
        // cancelled.
        scenario.Expect(MessageBoxWindow("Branding"),
                        [&](Window& w)
                        {
                            EXPECT_EQ(w.MessageText(), StringOf(IDS_PASSWORD_NOT_UPDATED))
                                << c.name;
                            w.Press(Key::Enter);
                        });
        if (c.noBlock)
            platform::FailNextGlobalAllocs(1);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.name;
        EXPECT_TRUE(scenario.Finish()) << c.name << "\n" << scenario.Transcript();
        EXPECT_EQ(prompts, c.prompt ? 1 : 0) << c.name;
        // One change sent, none after the cancelled prompt.
        if (c.noBlock)
            ExpectSequence({});
        else
            ExpectSequence({"ReadPasswordMode", "ReadPowerLossSupport",
                            "ChangePassword [" + kSpaces + "] [" + Padded("abc") + "]"});
    }
}

TEST_F(PasswordDialogs, NewPasswordModeFailuresAreNotReported)
{
    // When the mode write fails the password has already been changed, so the dialog still ends
    // with IDOK. No message box is expected; the failure shows only in the mode the double keeps.
    firmware->faults["WritePasswordMode"] = 0xAA;
    // Differs from the 0 that the clicked button sends, so a mode left alone can be told from a
    // written one.
    firmware->mode = 1;
    CNewPasswordDlg dialog;
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                    [&](Window& w)
                    {
                        TypeBoth(w, "abc", "abc");
                        w.Click(IDC_ASK_NEVER);
                        w.Click(IDOK);
                    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(scenario.Finish());
    EXPECT_EQ(firmware->password, Padded("abc"));
    EXPECT_EQ(firmware->mode, 1) << "the firmware keeps its previous mode";
}

TEST_F(PasswordDialogs, NewPasswordRadioGroupFollowsTheFirmware)
{
    struct Case
    {
        const char* name;
        BYTE mode;
        BYTE powerLoss;
        const char* failing; // request that fails, or nullptr
        int checked;         // radio button checked at first, 0 for none
        bool powerLossEnabled;
        std::string sent; // mode byte that OK sends when the owner checks nothing
    };
    // Only a power-loss byte of exactly 1 enables the third button; 0, 2 or a failed read disables
    // it. Disabling does not uncheck it: mode 2 without support stays checked, and 2 is sent back.
    // Modes 7 and 255 match no button, so an OK that checks nothing replaces them with 0.
    const Case cases[] = {
        {"mode 1 with power-loss support", 1, 1, nullptr, IDC_ASK_AT_START, true, "1"},
        {"mode 2 without power-loss support stays checked", 2, 0, nullptr, IDC_ASK_AFTER_POWER_LOSS,
         false, "2"},
        {"power-loss byte other than 1", 0, 2, nullptr, IDC_ASK_NEVER, false, "0"},
        {"power-loss support unreadable", 0, 1, "ReadPowerLossSupport", IDC_ASK_NEVER, false, "0"},
        {"mode unreadable: the member's value", 2, 1, "ReadPasswordMode", IDC_ASK_NEVER, true, "0"},
        {"mode outside 0 to 2: none checked, 0 sent", 7, 1, nullptr, 0, true, "0"},
        {"mode 255: none checked, 0 sent", 255, 1, nullptr, 0, true, "0"},
    };
    for (const Case& c : cases)
    {
        FreshFirmware();
        // In the row with the unreadable mode the double holds 2 but its read fails, so the
        // checked first button can only come from the dialog's own 0.
        firmware->mode = c.mode;
        firmware->powerLoss = c.powerLoss;
        // The map's key is a std::string, which must not be built from a null pointer.
        if (c.failing != nullptr)
            firmware->faults[c.failing] = 0xAA;
        CNewPasswordDlg dialog;
        kvltest::Scenario scenario;
        scenario.Expect(
            DialogWindow(IDD_NEW_PASSWORD),
            [&](Window& w)
            {
                // A checked value of 0 equals none of these ids, so such a row expects all three
                // buttons to be clear.
                for (int id : {IDC_ASK_NEVER, IDC_ASK_AT_START, IDC_ASK_AFTER_POWER_LOSS})
                    EXPECT_EQ(w.Checked(id), id == c.checked) << c.name << ": button " << id;
                EXPECT_EQ(w.Enabled(IDC_ASK_AFTER_POWER_LOSS), c.powerLossEnabled) << c.name;
                TypeBoth(w, "abc", "abc");
                w.Click(IDOK);
            });
        EXPECT_EQ(dialog.DoModal(), IDOK) << c.name;
        EXPECT_TRUE(scenario.Finish()) << c.name;
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // sent.
        ASSERT_FALSE(firmware->requests.empty());
        EXPECT_EQ(firmware->requests.back().Describe(),
                  "WritePasswordMode [" + Padded("abc") + "] [" + c.sent + "]")
            << c.name;
    }
}

TEST_F(PasswordDialogs, NewPasswordShownAgainStartsFromItsKeptOldPassword)
{
    // Lives outside the loop, so the second showing keeps the members of the first: the old
    // password is still twelve spaces, not "abc".
    CNewPasswordDlg dialog;
    for (int showing = 0; showing < 2; ++showing)
    {
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                        [&](Window& w)
                        {
                            EXPECT_EQ(w.Text(IDC_NEW_PASSWORD), "")
                                << "fields emptied at every showing";
                            EXPECT_EQ(w.Text(IDC_CONFIRM_PASSWORD), "");
                            TypeBoth(w, "abc", "abc");
                            w.Click(IDOK);
                            // The second OK is refused and leaves the dialog open, so it takes
                            // Cancel to end it.
                            if (showing == 1)
                                w.Click(IDCANCEL);
                        });
        if (showing == 1)
            scenario.Expect(MessageBoxWindow("Branding"), [](Window& w) { w.Press(Key::Enter); });
        EXPECT_EQ(dialog.DoModal(), showing == 0 ? IDOK : IDCANCEL);
        EXPECT_TRUE(scenario.Finish());
    }
    // The first-branding instance sends the empty password again, which the firmware, holding
    // the password set by the first showing, refuses.
    ASSERT_EQ(firmware->requests.size(), 7u);
    // The first showing sends four requests (two reads, the change, the mode) and the second three
    // (two reads, the refused change). That makes seven, and index 6 is the last change.
    EXPECT_EQ(firmware->requests[6].Describe(),
              "ChangePassword [" + kSpaces + "] [" + Padded("abc") + "]");
}

TEST_F(PasswordDialogs, NewPasswordCancelWritesNothing)
{
    CNewPasswordDlg dialog;
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                    [&](Window& w)
                    {
                        // A password and a mode are both entered, so anything that Escape let
                        // through would show up as a request.
                        TypeBoth(w, "abc", "abc");
                        w.Click(IDC_ASK_AT_START);
                        w.Press(Key::Escape);
                    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish());
    ExpectSequence({"ReadPasswordMode", "ReadPowerLossSupport"});
    // The block is given up on this way out too, not only after OK.
    EXPECT_EQ(dialog.m_pBlock, nullptr);
}

// ---- The ALT filter ------------------------------------------------------------------------

TEST_F(PasswordDialogs, AltCharactersAreDroppedWithABeepInNewPasswordFieldsOnly)
{
    // AltGr is Ctrl+Alt to the original system: its characters arrive with the ALT context bit.
    const Qt::KeyboardModifiers altGr = Qt::ControlModifier | Qt::AltModifier;
    {
        CNewPasswordDlg dialog;
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                        [&](Window& w)
                        {
                            for (int id : {IDC_NEW_PASSWORD, IDC_CONFIRM_PASSWORD})
                            {
                                // Small and capital letters, a digit, a space and a punctuation
                                // mark all pass: what the filter looks at is the ALT state, not
                                // the kind of character.
                                w.Type(id, "aZ9 !");
                                // The counter runs on, so each field starts from the value it
                                // finds. The AltGr character adds one and the WM_CHAR with the ALT
                                // bit another; the plain x and Backspace add none.
                                const unsigned beeps = platform::BeepCount();
                                w.Type(id, "@", altGr);
                                EXPECT_EQ(platform::BeepCount(), beeps + 1) << id;
                                CWnd* edit = CWnd::FromHandle(w.Handle())->GetDlgItem(id);
                                // Sent straight to the control, past the keyboard handling, to
                                // test the bit alone. MAKELPARAM puts a repeat count of 1 in the
                                // low word and KF_ALTDOWN, 0x2000, in the high word, where it
                                // becomes bit 29 of lParam.
                                edit->SendMessage(WM_CHAR, 'x', MAKELPARAM(1, KF_ALTDOWN));
                                EXPECT_EQ(platform::BeepCount(), beeps + 2) << id;
                                // The same character without the bit is taken, so the x before it
                                // was dropped for its ALT state.
                                edit->SendMessage(WM_CHAR, 'x', MAKELPARAM(1, 0));
                                EXPECT_EQ(w.Text(id), "aZ9 !x") << id;
                                w.Press(Key::Backspace);
                                EXPECT_EQ(w.Text(id), "aZ9 !") << id;
                                EXPECT_EQ(platform::BeepCount(), beeps + 2) << id;
                            }
                            w.Click(IDCANCEL);
                        });
        dialog.DoModal();
        EXPECT_TRUE(scenario.Finish());
    }
    {
        // The prompt takes the same two inputs without a beep, so the filter belongs to the new
        // password fields and not to password fields in general.
        CPasswordPromptDlg prompt;
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(IDD_PASSWORD_PROMPT),
                        [&](Window& w)
                        {
                            const unsigned beeps = platform::BeepCount();
                            w.Type(IDC_PASSWORD, "a");
                            w.Type(IDC_PASSWORD, "@", altGr);
                            CWnd::FromHandle(w.Handle())
                                ->GetDlgItem(IDC_PASSWORD)
                                ->SendMessage(WM_CHAR, 'x', MAKELPARAM(1, KF_ALTDOWN));
                            EXPECT_EQ(w.Text(IDC_PASSWORD), "a@x") << "the prompt has no filter";
                            EXPECT_EQ(platform::BeepCount(), beeps);
                            w.Click(IDCANCEL);
                        });
        prompt.DoModal();
        EXPECT_TRUE(scenario.Finish());
    }
}

// Fourteen characters are typed and the field drops the last two, m and n. Twelve is also the
// length to which a password is padded for a request.
TEST_F(PasswordDialogs, PasswordFieldsHoldTwelveCharacters)
{
    CNewPasswordDlg dialog;
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                    [&](Window& w)
                    {
                        w.Type(IDC_NEW_PASSWORD, "abcdefghijklmn");
                        EXPECT_EQ(w.Text(IDC_NEW_PASSWORD), "abcdefghijkl");
                        w.Click(IDCANCEL);
                    });
    dialog.DoModal();
    CPasswordPromptDlg prompt;
    // One scenario serves both dialogs: this expectation is added after the first dialog has
    // closed, and the single Finish covers the two.
    scenario.Expect(DialogWindow(IDD_PASSWORD_PROMPT),
                    [&](Window& w)
                    {
                        w.Type(IDC_PASSWORD, "abcdefghijklmn");
                        EXPECT_EQ(w.Text(IDC_PASSWORD), "abcdefghijkl");
                        w.Click(IDCANCEL);
                    });
    prompt.DoModal();
    EXPECT_TRUE(scenario.Finish());
}

// ---- Password prompt (142) -----------------------------------------------------------------

TEST_F(PasswordDialogs, PromptChecksThePasswordWithoutChangingIt)
{
    // The prompt checks a password by asking for a change from it to itself. The double refuses
    // when the old one is wrong and otherwise stores what it already had, so nothing changes
    // either way.
    firmware->password = Padded("Secret");
    CPasswordPromptDlg prompt;
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(IDD_PASSWORD_PROMPT),
                    [&](Window& w)
                    {
                        EXPECT_EQ(w.Caption(), "Confirm Password");
                        EXPECT_EQ(w.FocusId(), IDC_PASSWORD);
                        w.Click(IDOK); // empty
                        // Differs from the stored password in the case of one letter, which is
                        // enough for a refusal.
                        w.Type(IDC_PASSWORD, "secret");
                        w.Click(IDOK); // wrong
                        EXPECT_TRUE(w.StillOpen());
                        EXPECT_EQ(w.Text(IDC_PASSWORD), "");
                        EXPECT_EQ(prompt.m_strPassword, "");
                        EXPECT_EQ(w.FocusId(), IDC_PASSWORD);
                        // Eight characters, two of them spaces. Four more are added for the
                        // request, which gives the same twelve as the stored password, so trailing
                        // spaces make no difference here, unlike between the two fields of the new
                        // password dialog.
                        w.Type(IDC_PASSWORD, "Secret  ");
                        w.Press(Key::Enter);
                    });
    // Two boxes with the same caption and text follow each other. The icon tells them apart: the
    // empty field asks for one, the firmware's refusal does not.
    scenario.Expect(MessageBoxWindow("Branding"),
                    [](Window& w)
                    {
                        EXPECT_EQ(w.MessageText(), "Password error");
                        EXPECT_EQ(w.MessageType(), MB_OK | MB_ICONEXCLAMATION) << "empty field";
                        w.Press(Key::Enter);
                    });
    scenario.Expect(MessageBoxWindow("Branding"),
                    [](Window& w)
                    {
                        EXPECT_EQ(w.MessageText(), "Password error");
                        EXPECT_EQ(w.MessageType(), MB_OK) << "refused: no icon requested";
                        w.Press(Key::Enter);
                    });
    EXPECT_EQ(prompt.DoModal(), IDOK);
    EXPECT_TRUE(scenario.Finish());
    EXPECT_EQ(prompt.m_strPassword, "Secret  ") << "as typed, without the added spaces";
    // Two requests for three attempts, since the empty field is turned down without asking the
    // firmware.
    ExpectSequence({"ChangePassword [" + Padded("secret") + "] [" + Padded("secret") + "]",
                    "ChangePassword [" + Padded("Secret") + "] [" + Padded("Secret") + "]"});
    EXPECT_EQ(firmware->password, Padded("Secret"));
}

TEST_F(PasswordDialogs, PromptCancelAfterAFailureEmptiesThePassword)
{
    firmware->password = Padded("Secret");
    CPasswordPromptDlg prompt;
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(IDD_PASSWORD_PROMPT),
                    [&](Window& w)
                    {
                        w.Type(IDC_PASSWORD, "wrong");
                        w.Click(IDOK);
                        // Still in the field when Cancel comes. Neither this nor the refused
                        // "wrong" may be left in m_strPassword for the caller to find.
                        w.Type(IDC_PASSWORD, "typed");
                        EXPECT_EQ(platform::ActiveKeyboardLayout(),
                                  platform::UsEnglishKeyboardLayout());
                        w.Click(IDCANCEL);
                    });
    scenario.Expect(MessageBoxWindow("Branding"), [](Window& w) { w.Press(Key::Enter); });
    EXPECT_EQ(prompt.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish());
    EXPECT_EQ(prompt.m_strPassword, "");
    // Cancel has to restore the layout just as OK does.
    EXPECT_EQ(platform::ActiveKeyboardLayout(), platform::OwnKeyboardLayout());
}

// ---- Fall-back password display (140) -------------------------------------------------------

using password_test::Encoded;

TEST_F(PasswordDialogs, FallbackShowsTheDecodedValueInGroupsOfFour)
{
    struct Case
    {
        const char* name;
        std::string value; // as the firmware hands it out
        bool readFails;
        std::string group1, group2, group3;
        bool message;
    };
    const Case cases[] = {
        {"twelve digits", Encoded("123456789012"), false, "1234", "5678", "9012", false},
        {"characters after the twelfth ignored", Encoded("123456789012") + "XYZ", false, "1234",
         "5678", "9012", false},
        {"eleven: as many as there are", Encoded("12345678901"), false, "1234", "5678", "901",
         false},
        {"ten: as many as there are", Encoded("1234567890"), false, "1234", "5678", "90", false},
        {"nine: too short", Encoded("123456789"), false, "", "", "", true},
        {"a letter among the digits", Encoded("12345678901A"), false, "", "", "", true},
        {"a stored owner record", "\x0F\xC4\xC4\xC4\r\nAda\r\n \r\n \r\n\xC4\xC4\xC4", false, "",
         "", "", true},
        {"empty", "", false, "", "", "", true},
        {"read fails", Encoded("123456789012"), true, "", "", "", true},
    };
    for (const Case& c : cases)
    {
        FreshFirmware();
        firmware->brandingText = c.value;
        if (c.readFails)
            firmware->faults["ReadBrandingText"] = 0xAA;
        kvltest::Scenario scenario;
        if (c.message)
            scenario.Expect(MessageBoxWindow("Branding"),
                            [&](Window& w)
                            {
                                EXPECT_EQ(w.MessageText(), StringOf(IDS_NO_FALLBACK)) << c.name;
                                EXPECT_EQ(w.MessageType(), MB_OK) << c.name;
                                w.Press(Key::Enter);
                            });
        CFallbackPasswordDlg dialog; // reads at construction, before any window
        scenario.Expect(DialogWindow(IDD_FALLBACK_PASSWORD),
                        [&](Window& w)
                        {
                            EXPECT_EQ(w.Caption(), "Fall Back Password") << c.name;
                            EXPECT_EQ(w.Text(IDC_FALLBACK_GROUP1), c.group1) << c.name;
                            EXPECT_EQ(w.Text(IDC_FALLBACK_GROUP2), c.group2) << c.name;
                            EXPECT_EQ(w.Text(IDC_FALLBACK_GROUP3), c.group3) << c.name;
                            w.Click(IDOK);
                        });
        EXPECT_EQ(dialog.DoModal(), IDOK) << c.name;
        EXPECT_TRUE(scenario.Finish()) << c.name;
        ExpectSequence({"ReadBrandingText"});
    }
}

TEST_F(PasswordDialogs, FallbackFieldsAreReadOnlyAndEscapeCancels)
{
    firmware->brandingText = Encoded("123456789012");
    kvltest::Scenario scenario; // first: the dialog's constructor may show a message box
    CFallbackPasswordDlg dialog;
    scenario.Expect(DialogWindow(IDD_FALLBACK_PASSWORD),
                    [&](Window& w)
                    {
                        auto* edit = qobject_cast<QLineEdit*>(w.Control(IDC_FALLBACK_GROUP1));
                        ASSERT_NE(edit, nullptr);
                        EXPECT_TRUE(edit->isReadOnly());
                        w.Type(IDC_FALLBACK_GROUP1, "0");
                        EXPECT_EQ(w.Text(IDC_FALLBACK_GROUP1), "1234");
                        w.Press(Key::Escape);
                    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish());
}

TEST_F(PasswordDialogs, FallbackEnterPressesHelpAndTheNoteButtonEnds)
{
    std::filesystem::remove(std::getenv("KVL_HELP_RECORD"));
    firmware->brandingText = Encoded("123456789012");
    kvltest::Scenario scenario; // first: the dialog's constructor may show a message box
    CFallbackPasswordDlg dialog;
    scenario.Expect(DialogWindow(IDD_FALLBACK_PASSWORD),
                    [&](Window& w)
                    {
                        CWnd::FromHandle(w.Handle())->GetDlgItem(IDC_FALLBACK_GROUP1)->SetFocus();
                        w.Press(Key::Enter); // Help is the default button
                        EXPECT_TRUE(w.StillOpen());
                        // The help engine was asked for the help file at its start.
                        const auto requests = desktoptest::HelpRequests(1);
                        ASSERT_EQ(requests.size(), 1u) << "the help opened";
                        EXPECT_NE(requests[0].find("branding.html 0"), std::string::npos)
                            << requests[0];
                        w.Click(IDOK);
                    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(scenario.Finish());
}

// ---- Secrets in memory -------------------------------------------------------------------------

// How many times the process's writable memory holds `ascii` as UTF-16 (the toolkit's strings),
// read back through /proc/self/mem. The pattern and the read buffer live in a mapping of their
// own, which is not searched.
int Utf16CopiesInMemory(const std::string& ascii)
{
    constexpr std::size_t kChunk = 1 << 20;
    const std::size_t size = kChunk + 64;
    auto* own = static_cast<char*>(
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (own == MAP_FAILED)
        return -1;
    char* pattern = own + kChunk;
    const std::size_t length = 2 * ascii.size();
    for (std::size_t i = 0; i < ascii.size(); ++i)
    {
        pattern[2 * i] = ascii[i];
        pattern[2 * i + 1] = 0;
    }
    const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int found = 0;
    const auto ownStart = reinterpret_cast<std::uintptr_t>(own);
    while (mem >= 0 && std::getline(maps, line))
    {
        std::uintptr_t start = 0, end = 0;
        char perms[5] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, perms) != 3 || perms[0] != 'r' ||
            perms[1] != 'w' || (start <= ownStart && ownStart < end))
            continue;
        // A reservation of a gigabyte or more (the sanitizers' shadow memory) holds no strings.
        if (end - start >= (std::uintptr_t{1} << 30))
            continue;
        for (std::uintptr_t at = start; at < end; at += kChunk - length)
        {
            const std::size_t want = std::min<std::size_t>(kChunk, end - at);
            const ssize_t got = pread(mem, own, want, static_cast<off_t>(at));
            if (got <= 0)
                break;
            for (const char* hit = static_cast<const char*>(memmem(own, got, pattern, length));
                 hit != nullptr;
                 hit = static_cast<const char*>(memmem(
                     hit + 1, static_cast<std::size_t>(own + got - hit - 1), pattern, length)))
                // A hit in the overlap of two chunks is counted in the second.
                if (at + kChunk - length >= end || hit < own + kChunk - length)
                    ++found;
            if (at + want >= end)
                break;
        }
    }
    if (mem >= 0)
        close(mem);
    explicit_bzero(own, size);
    munmap(own, size);
    return found;
}

// Under AddressSanitizer freed memory stays in quarantine as it was: the toolkit's passing copies
// of typed text (made and freed at each keystroke, never the fields' own) stay readable there,
// while the ordinary allocator reuses them at once.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreedMemoryKept = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kFreedMemoryKept = true;
#else
constexpr bool kFreedMemoryKept = false;
#endif
#else
constexpr bool kFreedMemoryKept = false;
#endif

// Once the fall-back dialog has gone, no group of its digits is left in the toolkit's strings:
// the fields that showed them are wiped before they go.
TEST_F(PasswordDialogs, FallbackDigitsLeaveNoCopyInMemory)
{
    // Digits made at run time, so that no UTF-16 literal of them exists in the program.
    std::string digits;
    for (int i = 0; i < 12; ++i)
        digits += static_cast<char>('0' + (7 * i + 3) % 10);
    firmware->brandingText = Encoded(digits);
    const std::string groups[] = {digits.substr(0, 4), digits.substr(4, 4), digits.substr(8, 4)};
    {
        kvltest::Scenario scenario; // first: the dialog's constructor may show a message box
        CFallbackPasswordDlg dialog;
        scenario.Expect(DialogWindow(IDD_FALLBACK_PASSWORD),
                        [&](Window& w)
                        {
                            EXPECT_GE(Utf16CopiesInMemory(groups[0]), 1)
                                << "the search finds the fields' text";
                            w.Click(IDOK);
                        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(scenario.Finish());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    for (const std::string& group : groups)
        EXPECT_EQ(Utf16CopiesInMemory(group), 0) << "group " << group;
}

// Once Change Password has closed, the new password typed twice is nowhere in the toolkit's
// strings, not even in the fields' widgets that the toolkit deletes a little later.
TEST_F(PasswordDialogs, NewPasswordLeavesNoCopyInMemory)
{
    if (kFreedMemoryKept)
        GTEST_SKIP() << "AddressSanitizer keeps the freed passing copies of typed text unchanged "
                        "in its quarantine; the fields themselves are checked without it";
    std::string password = "pw";
    for (int i = 0; i < 8; ++i)
        password += static_cast<char>('a' + (5 * i + 2) % 26);
    int whileOpen = 0;
    {
        CNewPasswordDlg dialog;
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                        [&](Window& w)
                        {
                            TypeBoth(w, password, password);
                            whileOpen = Utf16CopiesInMemory(password);
                            w.Click(IDOK);
                        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(scenario.Finish());
    }
    EXPECT_GE(whileOpen, 1) << "the search finds the fields' text";
    EXPECT_EQ(Utf16CopiesInMemory(password), 0) << "before the widgets are deleted";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(Utf16CopiesInMemory(password), 0) << "after";
}

// The same for the current password typed at the password prompt.
TEST_F(PasswordDialogs, PromptLeavesNoCopyInMemory)
{
    if (kFreedMemoryKept)
        GTEST_SKIP() << "AddressSanitizer keeps the freed passing copies of typed text unchanged "
                        "in its quarantine; the fields themselves are checked without it";
    std::string password = "cur";
    for (int i = 0; i < 7; ++i)
        password += static_cast<char>('a' + (3 * i + 11) % 26);
    firmware->password = Padded(password);
    {
        CPasswordPromptDlg prompt;
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(IDD_PASSWORD_PROMPT),
                        [&](Window& w)
                        {
                            w.Type(IDC_PASSWORD, password);
                            w.Click(IDOK);
                        });
        EXPECT_EQ(prompt.DoModal(), IDOK);
        EXPECT_TRUE(scenario.Finish());
        WipeString(prompt.m_strPassword);
    }
    EXPECT_EQ(Utf16CopiesInMemory(password), 0) << "before the widgets are deleted";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(Utf16CopiesInMemory(password), 0) << "after";
}
} // namespace
