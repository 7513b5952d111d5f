// Help from the branding: the sheet's Help button, F1 in the sheet, and the fall-back dialog's
// Help button each ask the help engine for the program's help file at its start (context 0). The
// viewer double records each request; the viewer itself is tested with the windows layer and on
// the installed program.
#include "app/password/FallbackPasswordDlg.h"
#include "app/res/Resource.h"
#include "app/shell/BrandingApp.h"
#include "app/shell/MySheet.h"
#include "platform/user/desktop/internal/Help.h"
#include "tests/sheet/SheetTestSupport.h"
#include "tests/support/Desktop.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{
using kvltest::Key;
using kvltest::Window;

// The help engine has been asked `count` times in all, the last time for the program's help file
// at its start.
void ExpectHelpAtStart(std::size_t count, const char* how)
{
    const auto requests = desktoptest::HelpRequests(count);
    ASSERT_EQ(requests.size(), count) << how;
    const std::string file =
        std::filesystem::absolute(platform::DefaultHelpFile()).lexically_normal().string();
    EXPECT_EQ(std::filesystem::path(requests.back().substr(0, requests.back().rfind(' ')))
                  .lexically_normal()
                  .string(),
              file)
        << how;
    EXPECT_EQ(requests.back().substr(requests.back().rfind(' ') + 1), "0") << how;
}

class Help : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kvltest::TestApplication();
        sheettest::FreshMachine();
        std::filesystem::remove(std::getenv("KVL_HELP_RECORD"));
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
                        w.Click(ID_HELP);
                        ExpectHelpAtStart(1, "Help button");
                        // F1 in a field of the page reaches the sheet.
                        w.Type(IDC_NAME, "Ada");
                        w.Press(Key::F1);
                        ExpectHelpAtStart(2, "F1 in the Name field");
                        EXPECT_EQ(w.Text(IDC_NAME), "Ada");
                        w.Click(IDCANCEL);
                    });
    sheet.DoModal();
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

TEST_F(Help, TheFallbackDialogsHelpButtonOpensTheHelpAtItsStart)
{
    CBrandingApp app;
    kvltest::Scenario scenario; // first: the dialog's constructor may show a message box
    CFallbackPasswordDlg dialog(nullptr);
    scenario.Expect(kvltest::DialogWindow(IDD_FALLBACK_PASSWORD),
                    [](Window& w)
                    {
                        w.Click(ID_HELP);
                        ExpectHelpAtStart(1, "fall-back dialog's Help");
                        EXPECT_TRUE(w.StillOpen());
                        w.Press(Key::Escape);
                    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

} // namespace
