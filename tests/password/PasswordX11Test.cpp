// The US English layout with real keys: on an X server whose keyboard map is German, the
// physical Z key (the German map's Y) types z in the New password dialog once its layout is
// loaded, and the program's other edits type the German character again after the dialog has
// gone. Runs under scripts/xvfb-run-test on Qt's xcb platform, keys sent with xdotool.
#include "app/password/NewPasswordDlg.h"
#include "app/res/Resource.h"
#include "platform/user/desktop/KeyboardLayout.h"
#include "tests/support/FirmwareDouble.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"

#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
using kvltest::DialogWindow;
using kvltest::Window;

CWinApp theApp("Branding");

// X keycodes of the pc105 keyboard: the key right of T (Z on US English, Y on German), and the
// key right of the left Shift (Y on US English, Z on German).
constexpr int kKeyRightOfT = 29;
constexpr int kKeyRightOfShift = 52;

// A plain edit of the program, as the owner meets elsewhere (no layout of its own).
constexpr UINT kPlainEditDialog = 900;
constexpr int kPlainEdit = 1000;

bool Have(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

int Shell(const std::string& command)
{
    return std::system(command.c_str());
}

// Focuses the window titled `title` and presses the physical key `keycode` on it.
void PressKey(const std::string& title, int keycode)
{
    Shell("xdotool search --sync --onlyvisible --name '^" + title +
          "$' windowactivate --sync "
          "windowfocus --sync >/dev/null 2>&1 || true");
    QTest::qWait(100);
    EXPECT_EQ(Shell("xdotool key --clearmodifiers " + std::to_string(keycode)), 0);
    QTest::qWait(300);
}

class PasswordX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr || !Have("xdotool") || !Have("setxkbmap"))
            GTEST_SKIP() << "needs an X server (scripts/xvfb-run-test), xdotool and setxkbmap";
        kvltest::TestApplication();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_EQ(Shell("setxkbmap -model pc105 -layout de"), 0);
        platform::RegisterDialogTemplate(
            {kPlainEditDialog,
             0,
             0,
             160,
             40,
             WS_POPUP | WS_CAPTION | DS_SETFONT,
             0,
             "Plain edit",
             "MS Sans Serif",
             8,
             {{"EDIT", kPlainEdit, "", 7, 7, 100, 13, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
              {"BUTTON", IDOK, "OK", 110, 7, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP}}});
    }
    void TearDown() override { Shell("setxkbmap -layout us >/dev/null 2>&1"); }

    // What the two keys type in a plain edit of the program now.
    std::string PlainEditTypes()
    {
        std::string typed;
        CDialog plain(kPlainEditDialog);
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(kPlainEditDialog),
                        [&](Window& w)
                        {
                            CWnd::FromHandle(w.Handle())->GetDlgItem(kPlainEdit)->SetFocus();
                            PressKey("Plain edit", kKeyRightOfShift);
                            PressKey("Plain edit", kKeyRightOfT);
                            typed = w.Text(kPlainEdit);
                            w.Click(IDOK);
                        });
        plain.DoModal();
        EXPECT_TRUE(scenario.Finish());
        return typed;
    }

    password_test::FirmwareDouble firmware;
};

TEST_F(PasswordX11, PasswordFieldTypesUsEnglishAndTheOwnersLayoutComesBack)
{
    EXPECT_EQ(PlainEditTypes(), "yz") << "the German map before any password dialog";

    for (int end : {IDOK, IDCANCEL})
    {
        CNewPasswordDlg dialog;
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(IDD_NEW_PASSWORD),
                        [&](Window& w)
                        {
                            QTest::qWait(1300); // timer 1 loads US English after a second
                            PressKey("Change Password", kKeyRightOfShift);
                            PressKey("Change Password", kKeyRightOfT);
                            EXPECT_EQ(w.Text(IDC_NEW_PASSWORD), "zy") << "US English characters";
                            w.Type(IDC_CONFIRM_PASSWORD, w.Text(IDC_NEW_PASSWORD));
                            w.Click(end);
                        });
        EXPECT_EQ(dialog.DoModal(), end);
        EXPECT_TRUE(scenario.Finish());
        EXPECT_EQ(PlainEditTypes(), "yz") << "the German map again after " << end;
    }
    EXPECT_EQ(firmware.password, "zy          ");
}

TEST_F(PasswordX11, CancelWithinTheFirstSecondLeavesTheLayoutUntouched)
{
    CNewPasswordDlg dialog;
    kvltest::Scenario scenario;
    scenario.Expect(DialogWindow(IDD_NEW_PASSWORD), [&](Window& w) { w.Click(IDCANCEL); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish());
    QTest::qWait(1200);
    EXPECT_EQ(platform::LoadedKeyboardLayouts(), std::vector<HKL>{platform::OwnKeyboardLayout()});
    EXPECT_EQ(PlainEditTypes(), "yz");
}
} // namespace
