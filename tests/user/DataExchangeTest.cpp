// Dialog data exchange and validation.
#include "platform/user/application/Afx.h"
#include "tests/support/Scenario.h"
#include "tests/user/TestTemplates.h"

#include <gtest/gtest.h>

namespace
{
using kvltest::DialogWindow;
using kvltest::MessageBoxWindow;
using kvltest::Window;

class FormDlg : public CDialog
{
public:
    FormDlg() : CDialog(kvltest::kFormDialog) {}
    CString m_strName = "Bob";
    int m_nNumber = 0;
    int m_nMode = 1;
    int m_bCheck = 1;
    bool numberField = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 1000, m_strName);
        DDV_MaxChars(pDX, m_strName, 5);
        if (numberField)
            DDX_Text(pDX, 1001, m_nNumber);
        DDX_Radio(pDX, 1027, m_nMode);
        DDX_Check(pDX, 1030, m_bCheck);
    }
};

TEST(DataExchange, LoadingFillsControlsAndSetsTheTextLimit)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    FormDlg dialog;
    scenario.Expect(DialogWindow(kvltest::kFormDialog),
                    [&](Window& w)
                    {
                        EXPECT_EQ(w.Text(1000), "Bob");
                        EXPECT_FALSE(w.Checked(1027));
                        EXPECT_TRUE(w.Checked(1028));
                        EXPECT_TRUE(w.Checked(1030));
                        EXPECT_EQ(static_cast<CEdit*>(dialog.GetDlgItem(1000))->GetLimitText(), 5u);
                        static_cast<CEdit*>(dialog.GetDlgItem(1000))->SetSel(3, 3);
                        w.Type(1000, "xyz"); // limited to five characters as typed
                        EXPECT_EQ(w.Text(1000), "Bobxy");
                        w.Click(1029);
                        w.Click(1030);
                        w.Press(kvltest::Key::Enter);
                    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strName, "Bobxy");
    EXPECT_EQ(dialog.m_nMode, 2);
    EXPECT_EQ(dialog.m_bCheck, 0);
}

TEST(DataExchange, TooLongTextFailsWithTheStandardMessageAndFocusOnTheField)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    FormDlg dialog;
    int focusAfter = 0;
    scenario
        .Expect(DialogWindow(kvltest::kFormDialog),
                [&](Window& w)
                {
                    // Longer than the limit arrives only from the program (a stored value).
                    w.SetText(1000, "Alexandra");
                    CWnd::FromHandle(w.Handle())->GetDlgItem(1030)->SetFocus();
                    w.Press(kvltest::Key::Enter); // OK: validation fails, the dialog stays
                    EXPECT_TRUE(w.StillOpen());
                    focusAfter = w.FocusId();
                    w.Press(kvltest::Key::Escape);
                })
        .Expect(MessageBoxWindow(""),
                [](Window& w)
                {
                    EXPECT_EQ(w.MessageText(), "Please enter no more than 5 characters.");
                    EXPECT_EQ(w.MessageType() & MB_ICONMASK, MB_ICONEXCLAMATION);
                    w.Press(kvltest::Key::Enter);
                });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(focusAfter, 1000);
    EXPECT_EQ(dialog.m_strName, "Alexandra"); // saved before the check, as the original does
    EXPECT_EQ(dialog.m_nMode, 1);             // the exchanges after the failure did not run
}

TEST(DataExchange, NoRadioCheckedIsMinusOneAndANonNumberFails)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    FormDlg dialog;
    dialog.m_nMode = 7; // outside the group: none checked
    dialog.numberField = true;
    BOOL firstSave = TRUE, secondSave = FALSE;
    scenario
        .Expect(DialogWindow(kvltest::kFormDialog),
                [&](Window& w)
                {
                    EXPECT_FALSE(w.Checked(1027) || w.Checked(1028) || w.Checked(1029));
                    EXPECT_EQ(w.Text(1001), "0");
                    w.SetText(1001, "12x");
                    firstSave = dialog.UpdateData(TRUE);
                    w.SetText(1001, " -12 ");
                    secondSave = dialog.UpdateData(TRUE);
                    w.Press(kvltest::Key::Escape);
                })
        .Expect(MessageBoxWindow(""),
                [](Window& w)
                {
                    EXPECT_EQ(w.MessageText(), "Please enter an integer.");
                    w.Press(kvltest::Key::Enter);
                });
    dialog.DoModal();
    EXPECT_FALSE(firstSave);
    EXPECT_TRUE(secondSave);
    EXPECT_EQ(dialog.m_nNumber, -12);
    EXPECT_EQ(dialog.m_nMode, -1);
}
} // namespace
