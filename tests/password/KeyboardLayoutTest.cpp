// The thread's keyboard layouts, the three layout steps of the password dialogs, the characters
// a physical key gives while US English is active, and the password comparison.
#include "app/password/NewPasswordDlg.h"
#include "app/password/PasswordPromptDlg.h"
#include "app/password/UsKeyboardLayout.h"
#include "app/res/Resource.h"
#include "platform/user/desktop/KeyboardLayout.h"
#include "tests/support/FirmwareDouble.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <thread>

namespace
{
using kvltest::DialogWindow;
using kvltest::Key;
using kvltest::MessageBoxWindow;
using kvltest::Window;

// Checks a thread's keyboard layouts from the bottom up: first the platform calls that load,
// activate and unload, then the three steps built on them, then the dialogs that run those steps
// by timer or on focus. The layout list and the active layout outlive a test, so the fixture puts
// them back after each one. In the dialog tests a firmware double answers the requests and a
// scenario is told in advance how to act on each window; DoModal then blocks until those actions
// have closed it. The application name matters, as the message boxes are found by it.
CWinApp theApp("Branding");

const HKL kOwn = platform::OwnKeyboardLayout();
const HKL kUs = platform::UsEnglishKeyboardLayout();

// Each test starts from the owner's layout alone and leaves it so.
class KeyboardLayouts : public ::testing::Test
{
protected:
    // Runs even after a failed assertion, so a broken test does not hand US English on to the next
    // one.
    void TearDown() override
    {
        // US English has to be the only extra layout: with a third one on the list, unloading kUs
        // would never bring the size down to 1 and the loop would not end.
        while (platform::LoadedKeyboardLayouts().size() > 1)
            UnloadKeyboardLayout(kUs);
        ActivateKeyboardLayout(kOwn, 0);
    }
};

TEST_F(KeyboardLayouts, LoadActivateAndUnloadOnTheThreadsCircularList)
{
    EXPECT_EQ(platform::LoadedKeyboardLayouts(), std::vector<HKL>{kOwn});
    EXPECT_EQ(LoadKeyboardLayoutA("00000407", KLF_ACTIVATE), nullptr) << "only US English loads";
    EXPECT_EQ(LoadKeyboardLayoutA(nullptr, KLF_ACTIVATE), nullptr);

    // Without KLF_ACTIVATE the layout joins the list while the owner's stays active. Loading it
    // again adds no second entry; it gives the same handle and this time activates it.
    EXPECT_EQ(LoadKeyboardLayoutA("00000409", 0), kUs) << "loaded, not active";
    EXPECT_EQ(platform::ActiveKeyboardLayout(), kOwn);
    EXPECT_EQ(LoadKeyboardLayoutA("00000409", KLF_ACTIVATE), kUs) << "same handle when loaded";
    EXPECT_EQ(platform::LoadedKeyboardLayouts(), (std::vector<HKL>{kUs, kOwn}));

    // The empty handle is HKL_PREV: it is not "no layout" but the layout before the active one.
    EXPECT_EQ(ActivateKeyboardLayout(nullptr, 0), kUs);
    // The call returned the layout active before it, so US English came back while the owner's
    // took over. With two entries, previous and next both lead to the other one, so HKL_NEXT
    // returns to US English.
    EXPECT_EQ(platform::ActiveKeyboardLayout(), kOwn);
    EXPECT_EQ(ActivateKeyboardLayout(HKL_NEXT, 0), kOwn);
    EXPECT_EQ(platform::ActiveKeyboardLayout(), kUs);
    // A handle that is not on the list: the call must answer null and leave the active layout
    // alone.
    const HKL unknown = reinterpret_cast<HKL>(static_cast<std::uintptr_t>(0x04070407));
    EXPECT_EQ(ActivateKeyboardLayout(unknown, 0), nullptr);
    EXPECT_EQ(platform::ActiveKeyboardLayout(), kUs) << "nothing changed";

    EXPECT_FALSE(UnloadKeyboardLayout(kOwn)) << "the owner's layout stays";
    EXPECT_TRUE(UnloadKeyboardLayout(kUs));
    // Fails because the first unload has already taken US English off the list.
    EXPECT_FALSE(UnloadKeyboardLayout(kUs));
    EXPECT_EQ(platform::LoadedKeyboardLayouts(), std::vector<HKL>{kOwn});
}

TEST_F(KeyboardLayouts, LayoutsBelongToTheirThread)
{
    // Active on this thread only. The new thread starts from the owner's layout, and join makes
    // sure its answer is written before it is compared.
    ASSERT_EQ(LoadUsKeyboardLayout(), kUs);
    HKL other = nullptr;
    std::thread([&] { other = platform::ActiveKeyboardLayout(); }).join();
    EXPECT_EQ(other, kOwn);
    EXPECT_EQ(platform::ActiveKeyboardLayout(), kUs);
}

TEST_F(KeyboardLayouts, StepsLoadReactivateAndRestore)
{
    // The handle passes from step to step: the load gives it, the re-activation needs it and the
    // restore empties it.
    HKL usLayout = LoadUsKeyboardLayout();
    ASSERT_EQ(usLayout, kUs);
    EXPECT_EQ(platform::ActiveKeyboardLayout(), kUs);

    // The owner switches away; re-activate brings US English back.
    ActivateKeyboardLayout(HKL_NEXT, 0);
    ASSERT_EQ(platform::ActiveKeyboardLayout(), kOwn);
    ReactivateUsKeyboardLayout(usLayout);
    EXPECT_EQ(platform::ActiveKeyboardLayout(), kUs);

    // The restore takes the handle by reference and leaves null in it. That null is what lets the
    // second call below do nothing.
    RestoreKeyboardLayout(usLayout);
    EXPECT_EQ(usLayout, nullptr);
    EXPECT_EQ(platform::LoadedKeyboardLayouts(), std::vector<HKL>{kOwn});
    RestoreKeyboardLayout(usLayout); // a second restore does nothing
    EXPECT_EQ(platform::LoadedKeyboardLayouts(), std::vector<HKL>{kOwn});
}

TEST_F(KeyboardLayouts, AnEmptyHandleIsNeverPassedOn)
{
    // US English loaded by someone else and active: an empty handle passed on to
    // ActivateKeyboardLayout would switch to the previous layout.
    LoadKeyboardLayoutA("00000409", KLF_ACTIVATE);
    // With kUs and kOwn listed, a null taken as HKL_PREV would activate the owner's layout and
    // fail the next check. The restore must not unload either, since this handle never stood for a
    // loaded layout.
    HKL none = nullptr;
    ReactivateUsKeyboardLayout(none);
    EXPECT_EQ(platform::ActiveKeyboardLayout(), kUs);
    RestoreKeyboardLayout(none);
    EXPECT_EQ(platform::ActiveKeyboardLayout(), kUs);
    EXPECT_EQ(platform::LoadedKeyboardLayouts(), (std::vector<HKL>{kUs, kOwn}));
}

TEST_F(KeyboardLayouts, UsEnglishCharactersByScanCode)
{
    struct Case
    {
        UINT scanCode;
        bool shift, caps;
        char32_t expected; // 0: the layout leaves the key to the windowing system
    };
    // On a letter, Shift and Caps Lock cancel out: 0x2C gives z, Z with either one and z with
    // both. On 0x02 Caps Lock changes nothing, while Shift turns 1 into !. The last four rows
    // expect no decision at all.
    const Case cases[] = {
        {0x2C, false, false, U'z'},  {0x2C, true, false, U'Z'},  {0x2C, false, true, U'Z'},
        {0x2C, true, true, U'z'},    {0x15, false, false, U'y'}, {0x10, false, false, U'q'},
        {0x02, false, true, U'1'},   {0x02, true, false, U'!'},  {0x03, true, false, U'@'},
        {0x0C, false, false, U'-'},  {0x0D, true, false, U'+'},  {0x1A, false, false, U'['},
        {0x27, false, false, U';'},  {0x28, true, false, U'"'},  {0x29, false, false, U'`'},
        {0x2B, false, false, U'\\'}, {0x35, true, false, U'?'},  {0x39, false, false, U' '},
        {0x56, true, false, U'|'},   {0x47, false, false, 0},    {0x1C, false, false, 0},
        {0x0E, false, false, 0},     {0, false, false, 0},
    };
    ActivateKeyboardLayout(kOwn, 0);
    char32_t ch = 0;
    EXPECT_FALSE(platform::CharacterOfActiveLayout(0x2C, false, false, ch)) << "owner's layout";
    LoadUsKeyboardLayout();
    for (const Case& c : cases)
    {
        // Cleared for each case: an undecided key must leave ch at 0, and a character left from
        // the case before would spoil that check.
        ch = 0;
        const bool decided = platform::CharacterOfActiveLayout(c.scanCode, c.shift, c.caps, ch);
        EXPECT_EQ(decided, c.expected != 0) << std::hex << c.scanCode;
        EXPECT_EQ(ch, c.expected) << std::hex << c.scanCode << " shift " << c.shift << " caps "
                                  << c.caps;
    }
}

// A key as the X server reports it: the physical key's keycode (scan code + 8) and the text of
// the owner's layout.
void PressPhysicalKey(QWidget* target, quint32 xKeycode, const QString& text,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier, quint32 xState = 0)
{
    // Key_unknown leaves the scan code and the text as the clues to the character. sendEvent
    // returns after delivery, so the events can live on the stack and the caller can check the
    // field at once.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, modifiers, xKeycode, 0, xState, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, modifiers, xKeycode, 0, xState, text);
    QApplication::sendEvent(target, &release);
}

// The German layout's Y and Z are swapped against US English: the physical Z key (X keycode 52)
// types y there.
constexpr quint32 kPhysicalZ = 52;
constexpr quint32 kX11ShiftMask = 0x01;
// Qt has no keyboard modifier for Caps Lock, so this bit in the native state is the event's only
// sign of it.
constexpr quint32 kX11LockMask = 0x02;

TEST_F(KeyboardLayouts, NewPasswordFieldsTypeUsEnglishOnceTheTimerHasFired)
{
    kvltest::TestApplication();
    password_test::FirmwareDouble firmware;
    CNewPasswordDlg dialog;
    kvltest::Scenario scenario;
    scenario.Expect(
        DialogWindow(IDD_NEW_PASSWORD),
        [&](Window& w)
        {
            QWidget* field = w.Control(IDC_NEW_PASSWORD);
            w.Type(IDC_NEW_PASSWORD, ""); // focus
            PressPhysicalKey(field, kPhysicalZ, "y");
            EXPECT_EQ(w.Text(IDC_NEW_PASSWORD), "y") << "the owner's layout until the first tick";
            EXPECT_EQ(platform::ActiveKeyboardLayout(), kOwn);
            QTest::qWait(1200);
            EXPECT_EQ(platform::ActiveKeyboardLayout(), kUs);
            EXPECT_EQ(dialog.m_hUsLayout, kUs);
            PressPhysicalKey(field, kPhysicalZ, "y");
            PressPhysicalKey(field, kPhysicalZ, "Y", Qt::ShiftModifier, kX11ShiftMask);
            PressPhysicalKey(field, kPhysicalZ, "Y", Qt::NoModifier, kX11LockMask);
            PressPhysicalKey(field, 0, QString::fromUtf8("\xC3\xB6")); // no scan code: as typed
            EXPECT_EQ(w.Text(IDC_NEW_PASSWORD), "yzZZ\xF6");
            // The US English layout has no AltGr: right ALT with a key is ALT, refused with a beep.
            const unsigned beeps = platform::BeepCount();
            PressPhysicalKey(field, 24, "@", Qt::GroupSwitchModifier, 0x80);
            EXPECT_EQ(w.Text(IDC_NEW_PASSWORD), "yzZZ\xF6");
            EXPECT_EQ(platform::BeepCount(), beeps + 1);
            QTest::qWait(1200); // the timer fired once: nothing more is loaded
            EXPECT_EQ(platform::LoadedKeyboardLayouts(), (std::vector<HKL>{kUs, kOwn}));
            // A layout the owner picks while the dialog is open stays: the timer is gone.
            ActivateKeyboardLayout(kOwn, 0);
            QTest::qWait(1200);
            EXPECT_EQ(platform::ActiveKeyboardLayout(), kOwn) << "switched back by the timer";
            ActivateKeyboardLayout(kUs, 0);
            w.Click(IDCANCEL);
        });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish());
    EXPECT_EQ(platform::LoadedKeyboardLayouts(), std::vector<HKL>{kOwn}) << "restored, unloaded";
    EXPECT_EQ(dialog.m_hUsLayout, nullptr);
}

TEST_F(KeyboardLayouts, NewPasswordCancelledWithinASecondLeavesTheLayoutAlone)
{
    kvltest::TestApplication();
    password_test::FirmwareDouble firmware;
    // The owner has US English loaded but not active: a restore would wrongly reorder the list.
    LoadKeyboardLayoutA("00000409", 0);
    const std::vector<HKL> before = platform::LoadedKeyboardLayouts();
    CNewPasswordDlg dialog;
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(IDD_NEW_PASSWORD), [&](Window& w) { w.Click(IDCANCEL); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish());
    QTest::qWait(1200); // the timer went with the window
    EXPECT_EQ(platform::LoadedKeyboardLayouts(), before);
    // Without a tick no handle was stored, so closing had nothing to restore.
    EXPECT_EQ(dialog.m_hUsLayout, nullptr);
}

TEST_F(KeyboardLayouts, NewPasswordRestoresAfterASuccessfulOkOnly)
{
    kvltest::TestApplication();
    password_test::FirmwareDouble firmware;
    // The double answers with this status before it touches its password, so the old password is
    // still right for the second OK.
    firmware.faults["ChangePassword"] = 0xAA;
    CNewPasswordDlg dialog;
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                    [&](Window& w)
                    {
                        // US English has to be active first, or the check after the failed OK
                        // would prove nothing.
                        QTest::qWait(1200);
                        w.Type(IDC_NEW_PASSWORD, "abc");
                        w.Type(IDC_CONFIRM_PASSWORD, "abc");
                        w.Click(IDOK); // refused by the firmware
                        EXPECT_EQ(platform::ActiveKeyboardLayout(), kUs)
                            << "a failed OK keeps US English";
                        firmware.faults.clear();
                        w.Click(IDOK);
                    });
    scenario.Expect(MessageBoxWindow("Branding"), [](Window& w) { w.Press(Key::Enter); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(scenario.Finish());
    EXPECT_EQ(platform::LoadedKeyboardLayouts(), std::vector<HKL>{kOwn});
}

TEST_F(KeyboardLayouts, PromptLoadsAtOnceAndReactivatesOnFocus)
{
    kvltest::TestApplication();
    password_test::FirmwareDouble firmware;
    // Six letters and six spaces, because the double compares all twelve characters.
    firmware.password = "Secret      ";
    CPasswordPromptDlg prompt;
    // One object is shown twice, so the second round proves that the restore after the first left
    // it able to load the layout again.
    for (int showing = 0; showing < 2; ++showing)
    {
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(IDD_PASSWORD_PROMPT),
                        [&](Window& w)
                        {
                            // No wait here: the prompt does not use a delay as the new password
                            // dialog does, so its very first key already gives z.
                            EXPECT_EQ(platform::ActiveKeyboardLayout(), kUs);
                            EXPECT_EQ(prompt.m_hUsLayout, kUs);
                            PressPhysicalKey(w.Control(IDC_PASSWORD), kPhysicalZ, "y");
                            EXPECT_EQ(w.Text(IDC_PASSWORD), "z");
                            // The owner switches layout; after the message box the field has the
                            // focus again.
                            ActivateKeyboardLayout(kOwn, 0);
                            // The z is sent and refused, and a message box opens. The owner's
                            // layout is still active while the box is up; US English comes back
                            // with the focus, not with the click.
                            w.Click(IDOK);
                            QTest::qWait(50); // the dialog is active again
                            EXPECT_EQ(platform::ActiveKeyboardLayout(), kUs);
                            w.Type(IDC_PASSWORD, "Secret");
                            w.Click(IDOK);
                        });
        scenario.Expect(MessageBoxWindow("Branding"),
                        [](Window& w)
                        {
                            EXPECT_EQ(platform::ActiveKeyboardLayout(), kOwn);
                            w.Press(Key::Enter);
                        });
        EXPECT_EQ(prompt.DoModal(), IDOK);
        EXPECT_TRUE(scenario.Finish());
        EXPECT_EQ(platform::LoadedKeyboardLayouts(), std::vector<HKL>{kOwn});
    }
}
} // namespace
