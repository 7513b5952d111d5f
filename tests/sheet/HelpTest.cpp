// Help from the branding: the sheet's Help button, F1 in the sheet, and the fall-back dialog's
// Help button each open the program's help file at its start. The help window is the one the
// windows layer keeps per process; each case scrolls it away first, so "at its start" is seen.
#include "app/password/FallbackPasswordDlg.h"
#include "app/res/Resource.h"
#include "app/shell/BrandingApp.h"
#include "app/shell/MySheet.h"
#include "tests/sheet/SheetTestSupport.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace
{
using kvltest::Key;
using kvltest::Window;

QTextBrowser* HelpWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* browser = qobject_cast<QTextBrowser*>(widget); browser && browser->isVisible())
            return browser;
    return nullptr;
}

void ScrollHelpAway()
{
    if (QTextBrowser* help = HelpWindow())
        help->verticalScrollBar()->setValue(help->verticalScrollBar()->maximum());
}

// The help window shows the program's help file, scrolled to its top.
void ExpectHelpAtStart(const char* how)
{
    QTextBrowser* help = HelpWindow();
    ASSERT_NE(help, nullptr) << how << ": no help window";
    EXPECT_EQ(help->windowTitle(), "Markwise Help") << how;
    EXPECT_EQ(help->source().fileName(), "branding.html") << how;
    EXPECT_EQ(help->verticalScrollBar()->value(), 0) << how;
    ScrollHelpAway();
}

class Help : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kvltest::TestApplication();
        sheettest::FreshMachine();
    }
};

TEST_F(Help, TheSheetsHelpButtonAndF1OpenTheHelpAtItsStart)
{
    CBrandingApp app;
    CMySheet sheet("Korvel Markwise");
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
    kvltest::Scenario scenario;
    scenario.Expect(kvltest::SheetWindow("Korvel Markwise"),
                    [](Window& w)
                    {
                        ScrollHelpAway();
                        w.Click(ID_HELP);
                        ExpectHelpAtStart("Help button");
                        // F1 in a field of the page reaches the sheet.
                        w.Type(IDC_NAME, "Ada");
                        w.Press(Key::F1);
                        ExpectHelpAtStart("F1 in the Name field");
                        EXPECT_EQ(w.Text(IDC_NAME), "Ada");
                        w.Click(IDCANCEL);
                    });
    sheet.DoModal();
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

TEST_F(Help, TheFallbackDialogsHelpButtonOpensTheHelpAtItsStart)
{
    CBrandingApp app;
    CFallbackPasswordDlg dialog(nullptr);
    kvltest::Scenario scenario;
    scenario.Expect(kvltest::DialogWindow(IDD_FALLBACK_PASSWORD),
                    [](Window& w)
                    {
                        ScrollHelpAway();
                        w.Click(ID_HELP);
                        ExpectHelpAtStart("fall-back dialog's Help");
                        EXPECT_TRUE(w.StillOpen());
                        w.Press(Key::Escape);
                    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

} // namespace
