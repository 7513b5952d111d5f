// The property sheet: its buttons by header flags, a derived sheet's own OK, the default OK that
// validates the pages, Cancel and the close box, Help reaching the sheet.
#include "platform/user/application/Afx.h"
#include "tests/support/Scenario.h"
#include "tests/user/TestTemplates.h"

#include <gtest/gtest.h>

namespace
{
using kvltest::SheetWindow;
using kvltest::Window;

// One edit control, 1000, bound to m_strName and limited to 4 characters. The inits counter shows
// whether the sheet has created the page, and how often.
class Page : public CPropertyPage
{
public:
    Page() : CPropertyPage(kvltest::kPageTemplate) {}
    CString m_strName;
    int inits = 0;
    BOOL OnInitDialog() override
    {
        ++inits;
        return CPropertyPage::OnInitDialog();
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // The transfer has to come before the check, which tests the value just read from the
        // control. On saving, "toolong" has 7 characters, so the check reports it in a message box
        // and aborts the exchange; "ok" has 2 and passes.
        DDX_Text(pDX, 1000, m_strName);
        DDV_MaxChars(pDX, m_strName, 4);
    }
};

// Takes over OK and Help through its message map and counts them. Its OnOK does not call the base
// class, so pages are not validated and the sheet stays open until the handler itself closes it.
class OwnOkSheet : public CPropertySheet
{
public:
    explicit OwnOkSheet(LPCSTR caption) : CPropertySheet(caption) {}
    int oks = 0;
    int helps = 0;

protected:
    afx_msg void OnOK()
    {
        // The first OK only counts; the second closes the sheet as its close box would. That is
        // why DoModal gives IDCANCEL in the test although OK was pressed.
        if (++oks == 2)
            SendMessage(WM_CLOSE);
    }
    afx_msg void OnHelp() { ++helps; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OwnOkSheet, CPropertySheet)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

TEST(Sheet, ButtonsFollowTheHeaderAndTheDerivedSheetHandlesOk)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    Page page;
    // The title takes effect only together with PSP_USETITLE below; without that flag the tab
    // shows the caption of the page's template.
    page.m_psp.pszTitle = "Owner Details";
    page.m_psp.dwFlags |= PSP_USETITLE;
    OwnOkSheet sheet("Korvel Markwise");
    sheet.AddPage(&page);
    // The header flags have to be set before DoModal, which builds the buttons from them. They are
    // added with |= to keep the flags that the constructor set.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.m_psh.dwFlags |= PSH_HASHELP;
    scenario.Expect(
        SheetWindow("Korvel Markwise"),
        [&](Window& w)
        {
            EXPECT_EQ(page.inits, 1);
            EXPECT_TRUE(w.Visible(IDOK));
            EXPECT_TRUE(w.Visible(IDCANCEL));
            EXPECT_TRUE(w.Visible(ID_HELP));
            EXPECT_EQ(sheet.GetDlgItem(ID_APPLY_NOW), nullptr);
            EXPECT_EQ(page.GetParent(), &sheet);
            w.Click(ID_HELP);
            page.SendMessage(WM_COMMAND, ID_HELP, 0); // the page's Help passes on to the sheet
            w.Click(IDOK);                            // the sheet's own OK: stays open
            EXPECT_TRUE(w.StillOpen());
            w.Press(kvltest::Key::Enter); // the default button is OK: this time it closes
        });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(sheet.oks, 2);
    // One from the sheet's Help button and one from the command sent to the page, which has no
    // entry for it.
    EXPECT_EQ(sheet.helps, 2);
}

TEST(Sheet, DefaultOkValidatesThePagesAndCancelEndsIt)
{
    kvltest::RegisterTestTemplates();
    {
        kvltest::Scenario scenario;
        Page page;
        CPropertySheet sheet("Plain");
        sheet.AddPage(&page);
        scenario
            .Expect(SheetWindow("Plain"),
                    [&](Window& w)
                    {
                        // Without PSH_NOAPPLYNOW the Apply button exists, but it is disabled as
                        // long as no page has reported a change.
                        EXPECT_TRUE(w.Visible(ID_APPLY_NOW));
                        EXPECT_FALSE(w.Enabled(ID_APPLY_NOW));
                        w.SetText(1000, "toolong");
                        // The failed check opens a message box, which the second expectation below
                        // answers with Enter. The sheet must survive that, so that the text can be
                        // corrected and OK clicked again.
                        w.Click(IDOK);
                        EXPECT_TRUE(w.StillOpen());
                        w.SetText(1000, "ok");
                        w.Click(IDOK);
                    })
            .Expect(kvltest::MessageBoxWindow(""), [](Window& w) { w.Press(kvltest::Key::Enter); });
        EXPECT_EQ(sheet.DoModal(), IDOK);
        EXPECT_EQ(page.m_strName, "ok");
    }
    // Pass 0 leaves with Esc and pass 1 with the close box. Each has its own scenario, page and
    // sheet, so no state carries over.
    for (int closeBox = 0; closeBox < 2; ++closeBox)
    {
        kvltest::Scenario scenario;
        Page page;
        CPropertySheet sheet("Plain");
        sheet.AddPage(&page);
        scenario.Expect(SheetWindow("Plain"),
                        [&](Window& w)
                        {
                            if (closeBox)
                                w.Close();
                            else
                                w.Press(kvltest::Key::Escape);
                        });
        EXPECT_EQ(sheet.DoModal(), IDCANCEL) << (closeBox ? "close box" : "Esc");
    }
}
} // namespace
