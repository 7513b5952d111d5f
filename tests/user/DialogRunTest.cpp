// Modal runs: how each way of ending a dialog comes out of DoModal, nested runs, message boxes,
// modeless windows, and the scenario driver's own rules.
#include "platform/user/application/Afx.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "tests/support/Scenario.h"
#include "tests/user/TestTemplates.h"

#include <QPushButton>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace
{
using kvltest::DialogWindow;
using kvltest::Key;
using kvltest::MessageBoxWindow;
using kvltest::Window;

class OuterDlg : public CDialog
{
public:
    OuterDlg() : CDialog(kvltest::kNestedDialog) {}
    int innerResult = 0;
    int boxResult = 0;

protected:
    afx_msg void OnOpen()
    {
        CDialog inner(kvltest::kSimpleDialog);
        innerResult = inner.DoModal();
        boxResult =
            MessageBox("Inner closed\r\nsecond line", "Outer says", MB_OK | MB_ICONEXCLAMATION);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OuterDlg, CDialog)
ON_BN_CLICKED(1015, OnOpen)
END_MESSAGE_MAP()

struct EndCase
{
    const char* name;
    UINT templateId;
    std::function<void(Window&)> act;
    int result;
};

TEST(DialogRun, EachWayOfEndingGivesItsResult)
{
    kvltest::RegisterTestTemplates();
    const EndCase cases[] = {
        {"Enter presses the default button", kvltest::kFormDialog,
         [](Window& w) { w.Press(Key::Enter); }, IDOK},
        {"Enter on a focused push button presses that one", kvltest::kFormDialog,
         [](Window& w)
         {
             CWnd::FromHandle(w.Handle())->GetDlgItem(IDCANCEL)->SetFocus();
             w.Press(Key::Enter);
         },
         IDCANCEL},
        {"Esc is Cancel", kvltest::kFormDialog, [](Window& w) { w.Press(Key::Escape); }, IDCANCEL},
        {"OK button", kvltest::kFormDialog, [](Window& w) { w.Click(IDOK); }, IDOK},
        {"Cancel button", kvltest::kFormDialog, [](Window& w) { w.Click(IDCANCEL); }, IDCANCEL},
        {"close box is Cancel", kvltest::kSimpleDialog, [](Window& w) { w.Close(); }, IDCANCEL},
        {"Alt+F4 is the close box", kvltest::kSimpleDialog, [](Window& w) { w.Press(Key::AltF4); },
         IDCANCEL},
        {"Enter without a default button is IDOK", kvltest::kNoDefaultDialog,
         [](Window& w) { w.Press(Key::Enter); }, IDOK},
    };
    for (const EndCase& c : cases)
    {
        kvltest::Scenario scenario;
        scenario.Expect(DialogWindow(c.templateId), c.act);
        CDialog dialog(c.templateId);
        EXPECT_EQ(dialog.DoModal(), c.result) << c.name;
        EXPECT_EQ(dialog.m_hWnd, nullptr) << c.name << ": the window is gone after DoModal";
        EXPECT_TRUE(scenario.Finish()) << c.name;
    }
}

TEST(DialogRun, ScenarioAnswersANestedDialogAndAMessageBox)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    std::string text;
    UINT type = 0;
    scenario
        .Expect(DialogWindow(kvltest::kNestedDialog),
                [](Window& w)
                {
                    EXPECT_EQ(w.Caption(), "Outer");
                    w.PressAlt('O'); // "&Open..." opens the inner dialog, then the message box
                    EXPECT_TRUE(w.StillOpen());
                    w.Click(IDOK);
                })
        .Expect(DialogWindow(kvltest::kSimpleDialog), [](Window& w) { w.Press(Key::Enter); })
        .Expect(MessageBoxWindow("Outer says"),
                [&](Window& w)
                {
                    text = w.MessageText();
                    type = w.MessageType();
                    w.Press(Key::Escape); // an OK box answers Esc with OK
                });
    OuterDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.innerResult, IDOK);
    EXPECT_EQ(dialog.boxResult, IDOK);
    EXPECT_EQ(text, "Inner closed\r\nsecond line");
    EXPECT_EQ(type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

// A message box's default button is its first: OK of OK/Cancel, Yes of Yes/No. It has the focus
// and the heavy frame, and Enter chooses it.
TEST(DialogRun, MessageBoxDefaultIsTheFirstButton)
{
    const struct
    {
        UINT type;
        int first, second;
    } rows[] = {{MB_OKCANCEL, IDOK, IDCANCEL}, {MB_YESNO, IDYES, IDNO}};
    for (const auto& row : rows)
    {
        kvltest::Scenario scenario;
        scenario.Expect(MessageBoxWindow("Choose"),
                        [&](Window& w)
                        {
                            auto* first = qobject_cast<QPushButton*>(w.Control(row.first));
                            auto* second = qobject_cast<QPushButton*>(w.Control(row.second));
                            ASSERT_NE(first, nullptr);
                            ASSERT_NE(second, nullptr);
                            EXPECT_TRUE(first->isDefault()) << row.type;
                            EXPECT_FALSE(second->isDefault()) << row.type;
                            EXPECT_EQ(w.FocusId(), row.first) << row.type;
                            w.Press(Key::Enter);
                        });
        EXPECT_EQ(platform::ShowMessageBox(nullptr, "Go on?", "Choose", row.type), row.first);
        EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
    }
}

class EndsAtOnceDlg : public CDialog
{
public:
    EndsAtOnceDlg() : CDialog(kvltest::kSimpleDialog) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        EndDialog(IDOK);
        return TRUE;
    }
};

TEST(DialogRun, EndDialogDuringInitialisationNeverShowsTheWindow)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario; // expects nothing: a shown window would fail the test
    EndsAtOnceDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(scenario.Finish());
}

TEST(DialogRun, MissingTemplateIsMinusOne)
{
    kvltest::Scenario scenario;
    CDialog dialog(4242);
    EXPECT_EQ(dialog.DoModal(), -1);
}

TEST(DialogRun, ModelessWindowShowsAtOnceAndGoesWithDestroyWindow)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    scenario.AllowModeless(kvltest::kSimpleDialog);
    CDialog dialog;
    // The template lacks WS_VISIBLE: created hidden, shown by the program.
    ASSERT_TRUE(dialog.Create(kvltest::kSimpleDialog, nullptr));
    EXPECT_FALSE(dialog.IsWindowVisible());
    dialog.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dialog.IsWindowVisible());
    HWND hwnd = dialog.m_hWnd;
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_FALSE(dialog.DestroyWindow()); // a second close does no harm
}

// The driver fails a test that meets a window it did not expect, and closes that window.
TEST(ScenarioDriver, UnexpectedWindowFailsAndIsClosed)
{
    kvltest::RegisterTestTemplates();
    static int result = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            kvltest::Scenario scenario;
            scenario.Expect(DialogWindow(kvltest::kFormDialog), [](Window& w) { w.Click(IDOK); });
            CDialog dialog(kvltest::kSimpleDialog);
            result = dialog.DoModal();
        },
        "unexpected window: dialog 9003");
    EXPECT_EQ(result, IDCANCEL);
}

TEST(ScenarioDriver, WindowLeftOpenByItsStepsFailsAndIsClosed)
{
    kvltest::RegisterTestTemplates();
    EXPECT_NONFATAL_FAILURE(
        {
            kvltest::Scenario scenario;
            scenario.Expect(DialogWindow(kvltest::kSimpleDialog), [](Window&) {});
            CDialog dialog(kvltest::kSimpleDialog);
            dialog.DoModal();
        },
        "still open after its steps");
}

TEST(ScenarioDriver, ExpectedWindowThatNeverShowsFails)
{
    EXPECT_NONFATAL_FAILURE(
        {
            kvltest::Scenario scenario;
            scenario.Expect(MessageBoxWindow("Branding"), [](Window& w) { w.Press(Key::Enter); });
        },
        "message box \"Branding\" -> (not seen)");
}
} // namespace
