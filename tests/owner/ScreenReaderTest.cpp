// What a screen reader reads of every window of the program, through the toolkit's accessibility
// interface: each window by its caption and each control by its own text or the static text
// before it; the colour list's chosen colour after the owner picks one by keys; the power-on
// screen preview's lines as text.
#include "app/firmware/OwnerRecord.h"
#include "app/owner/Branding.h"
#include "app/owner/PreviewDlg.h"
#include "app/password/FallbackPasswordDlg.h"
#include "app/password/NewPasswordDlg.h"
#include "app/password/PasswordPromptDlg.h"
#include "app/res/Resource.h"
#include "app/shell/BrandingApp.h"
#include "app/shell/ProgressDlg.h"
#include "app/shell/ReminderDlg.h"
#include "app/shell/WelcomeDlg.h"
#include "tests/owner/OwnerTestSupport.h"
#include "tests/support/Accessible.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"

#include "platform/user/dialogs/WidgetAccess.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <QWidget>

#include <functional>
#include <sstream>

namespace
{
// Compares what an accessibility client gets from each window with a fixed list of expected
// entries. Most tests open a dialog through HeardModal or Sheet, collect its entries with Heard
// while it is up, close it, and match the whole list as one string built by Lines. Handlers are
// registered before a modal dialog starts, because DoModal returns only once the window is closed.
// The preview tests work without a handler: they create the window, paint it and read its text
// interface directly, then repeat this with other owner details. Text supplies expected wording
// from the string resources where a test does not spell it out.
CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

using kvltest::Heard;
using kvltest::Said;

// Ends each entry with a newline, so {"a", "b"} becomes "a\nb\n". Comparing the joined strings
// checks wording, count and order at once, and a mismatch prints the whole window in readable
// form.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Gives each test its own reset machine state and holds the two ways of showing a window:
// HeardModal for a single dialog, Sheet for the page inside its property sheet.
class ScreenReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kvltest::TestApplication();
        ownertest::FreshMachine();
    }

    // Shows a modal dialog of template `id` through `run`; what a reader hears of it, then Esc.
    std::vector<std::string> HeardModal(UINT id, const std::function<void()>& run)
    {
        // Declared outside the handler, which fills it by reference while run() is still blocked
        // in the dialog.
        std::vector<std::string> heard;
        kvltest::Scenario scenario;
        scenario.Expect(kvltest::DialogWindow(id),
                        [&](kvltest::Window& w)
                        {
                            // Read before Escape is pressed, since the window is gone once the
                            // dialog has ended.
                            heard = Heard(w.Handle());
                            w.Press(kvltest::Key::Escape);
                        });
        run();
        scenario.Finish();
        return heard;
    }

    // The sheet with the Owner Details page of a branded machine; `steps` run while it shows.
    void Sheet(const std::function<void(kvltest::Window&, CBranding&)>& steps)
    {
        // The record has to be stored before CBrandingApp is constructed: the check right after
        // construction already expects m_bBranded to be 1.
        ownertest::StoreRecord(BuildOwnerRecord(15, "Ada", "1 Row", "555"));
        CBrandingApp app;
        // A failed ASSERT returns from Sheet only. The steps then do not run, and the calling test
        // carries on after its call to Sheet.
        ASSERT_EQ(app.m_bBranded, 1);
        CBranding page;
        ownertest::RunSheet(page, [&](kvltest::Window& w) { steps(w, page); });
    }
};

TEST_F(ScreenReaderTest, ShellWindowsByCaptionAndText)
{
    // The caption comes first, then the controls, here with the buttons ahead of the labels. Long
    // texts are expected as their first 53 characters and three dots: the first label stops after
    // "This all", exactly 53 characters in. A change of wording beyond that point does not show up
    // here.
    EXPECT_EQ(Lines(HeardModal(IDD_WELCOME,
                               []
                               {
                                   CWelcomeDlg welcome;
                                   welcome.DoModal();
                               })),
              Lines({"dialog: Registration Document", "push button: Brand Now...",
                     "push button: Brand Later...",
                     "label: Your computer has a unique Markwise feature. This all...",
                     "label: It is best if you brand your computer right now, but ..."}));
    EXPECT_EQ(Lines(HeardModal(IDD_REMINDER,
                               []
                               {
                                   CReminderDlg reminder;
                                   reminder.DoModal();
                               })),
              Lines({"dialog: Information", "push button: OK", "label: Brand your computer soon !",
                     "label: Although you have chosen not to brand your computer a...",
                     "label: This helps the police if your computer is stolen, and...",
                     "label: Until you brand your computer, Markwise will re-appea..."}));

    CProgressDlg progress;
    // This window is modeless: Create returns at once, so it is read directly, without a scenario,
    // and has to be destroyed by hand.
    ASSERT_TRUE(progress.Create());
    EXPECT_EQ(
        Lines(Heard(progress.m_hWnd)),
        Lines({"dialog: Please Wait", "label: Fingerprinting taking place - Do not switch off"}));
    progress.DestroyWindow();
}

TEST_F(ScreenReaderTest, PasswordWindowsNameTheirFieldsByTheirLabels)
{
    // An entry is the role, the control's name and, in brackets, the text of the control that
    // labels it. A password field is thus heard under its label, and the label also appears as an
    // entry of its own just before it.
    EXPECT_EQ(Lines(HeardModal(IDD_NEW_PASSWORD,
                               []
                               {
                                   CNewPasswordDlg dialog;
                                   dialog.DoModal();
                               })),
              Lines({"dialog: Change Password",
                     "label: Note:- You must enter a password (maximum of 12 chara...",
                     "label: New Password", "password text: New Password [New Password]",
                     "label: Confirm New Password",
                     "password text: Confirm New Password [Confirm New Password]",
                     "label: Ask for this password when changing the branding info...",
                     "radio button: at no other time", "radio button: every time the PC is started",
                     "radio button: every time the power supply to the PC is interrupted",
                     "push button: OK", "push button: Cancel"}));
    EXPECT_EQ(Lines(HeardModal(IDD_PASSWORD_PROMPT,
                               []
                               {
                                   CPasswordPromptDlg prompt;
                                   prompt.DoModal();
                               })),
              Lines({"dialog: Confirm Password", "label: Enter password",
                     "password text: Enter password [Enter password]", "push button: OK",
                     "push button: Cancel"}));
    // The three groups: the static text before them names all three, and labels the first.
    const std::string before = "This is the only time you'll ever see the fall-back p...";
    EXPECT_EQ(Lines(HeardModal(IDD_FALLBACK_PASSWORD,
                               []
                               {
                                   CFallbackPasswordDlg fallback;
                                   fallback.DoModal();
                               })),
              Lines({"dialog: Fall Back Password", "label: Make a note of the fall-back password",
                     "label: The number below is your computer's unique fall-back ...",
                     "label: " + before, "text: " + before + " [" + before + "]", "text: " + before,
                     "text: " + before, "push button: I have made a note of the fall-back password",
                     "push button: Help"}));
}

TEST_F(ScreenReaderTest, MessageBoxSaysItsCaptionAndText)
{
    std::vector<std::string> heard;
    std::string description;
    kvltest::Scenario scenario;
    scenario.Expect(kvltest::DialogWindow(IDD_NEW_PASSWORD),
                    [](kvltest::Window& w)
                    {
                        w.Click(IDOK); // both fields empty
                        w.Press(kvltest::Key::Escape);
                    });
    // Registered before DoModal although it is the second window to appear: DoModal blocks until
    // the dialog closes, and the box opens during that time.
    scenario.Expect(kvltest::MessageBoxWindow("Password Error"),
                    [&](kvltest::Window& w)
                    {
                        heard = Heard(w.Handle());
                        // The entries carry the message as a separate label below the alert. The
                        // description is read from the box itself, so the message must also be
                        // there for a client that looks at the alert alone.
                        description = Said(
                            QAccessible::queryAccessibleInterface(platform::WidgetOf(w.Handle())),
                            QAccessible::Description);
                        // Closes the box so that the password dialog underneath can take the
                        // Escape of the first handler.
                        w.Press(kvltest::Key::Enter);
                    });
    CNewPasswordDlg dialog;
    dialog.DoModal();
    scenario.Finish();
    EXPECT_EQ(Lines(heard), Lines({"alert: Password Error", "label: Please enter a password",
                                   "push button: OK"}));
    EXPECT_EQ(description, "Please enter a password");
}

TEST_F(ScreenReaderTest, OwnerDetailsPageAndItsPreview)
{
    Sheet(
        [&](kvltest::Window& w, CBranding& page)
        {
            // The page's controls follow its panel; the sheet's own tab and buttons come last. The
            // fields are heard by label and not by content: "Ada" from the stored record appears
            // in no entry.
            EXPECT_EQ(Lines(Heard(w.Handle())),
                      Lines({"dialog: Korvel Markwise", "panel: BIOS Branding Program",
                             "label: Name", "text: Name [Name]", "label: Address",
                             "text: Address [Address]", "label: Telephone Number",
                             "text: Telephone Number [Telephone Number]", "label: Colour",
                             // Nothing selected: the list shows White, and says so.
                             "combo box: White [Colour]", "push button: Preview",
                             "push button: Change Password", "page tab: Owner Details",
                             "push button: OK", "push button: Cancel"}));
            w.Click(IDC_PREVIEW);
            // Checked after the click and before m_hWnd is read through the pointer; a failure
            // leaves only this lambda.
            ASSERT_NE(page.m_pPreview, nullptr);
            const std::vector<std::string> preview = Heard(page.m_pPreview->m_hWnd);
            // Must stop here on any other size, because both entries are indexed below.
            ASSERT_EQ(preview.size(), 2u) << Lines(preview);
            EXPECT_EQ(preview[0], "dialog: " + Text(IDS_PREVIEW_WINDOW).str());
            // The picture's lines (in full below), the first line first.
            EXPECT_EQ(preview[1].rfind("label: " + Text(IDS_BIOS_VERSION).str() + "\n", 0), 0u)
                << preview[1];
        });
}

TEST_F(ScreenReaderTest, ColourListSaysTheColourPickedByKeys)
{
    Sheet(
        [&](kvltest::Window& w, CBranding& page)
        {
            QWidget* list = w.Control(IDC_COLOUR);
            // Fetched once, before any key is pressed. The later reads use the same interface, so
            // they also show that it follows the selection.
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
            ASSERT_NE(iface, nullptr);
            // Tab from the last field, then Down five times from no selection: White, Blue,
            // Green, Cyan, Red.
            page.GetDlgItem(IDC_TELEPHONE)->SetFocus();
            // Reaches the list by the real tab order, and the next check makes sure the focus did
            // arrive there.
            w.Press(kvltest::Key::Tab);
            ASSERT_EQ(w.FocusId(), IDC_COLOUR);
            for (int i = 0; i < 5; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            // The index counts from 0, so the fifth colour, Red, is 4.
            EXPECT_EQ(page.m_nColour, 4) << "the pick reached the page";
            EXPECT_EQ(Said(iface), Text(IDS_COLOUR_RED).str());
            EXPECT_EQ(Said(iface, QAccessible::Value), Text(IDS_COLOUR_RED).str());

            // Each entry of the drop-down list by its colour's name.
            std::string names, expected;
            // In Qt, the first child of a combo box's interface is its drop-down list.
            QAccessibleInterface* entries = iface->child(0);
            ASSERT_NE(entries, nullptr);
            // Null children and children of other roles are skipped; only list items add a name.
            for (int i = 0; i < entries->childCount(); ++i)
                if (QAccessibleInterface* entry = entries->child(i);
                    entry != nullptr && entry->role() == QAccessible::ListItem)
                    names += Said(entry) + ";";
            // Relies on the colour string ids being consecutive and in the order of the list. An
            // unrelated id placed between white and grey would break the comparison.
            for (UINT id = IDS_COLOUR_WHITE; id <= IDS_COLOUR_GREY; ++id)
                expected += Text(id).str() + ";";
            EXPECT_EQ(names, expected);
        });
}

struct PreviewCase
{
    // Becomes part of the test's name, so googletest accepts only letters, digits and underscores.
    const char* name;
    const char* machine; // kvlmachine set ...
    // Chooses which of the two expected line lists applies.
    bool second;
};

// Found by googletest through the namespace of PreviewCase. Without it, failures would print the
// struct as raw bytes.
void PrintTo(const PreviewCase& c, std::ostream* out)
{
    *out << c.name;
}

// Adds only the parameter interface, because ScreenReaderTest already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class PreviewTextTest : public ScreenReaderTest, public ::testing::WithParamInterface<PreviewCase>
{
};

TEST_P(PreviewTextTest, ReadsTheLinesItDrawsTopToBottom)
{
    const PreviewCase& c = GetParam();
    ownertest::Machine("set password-mode 1");
    // Both settings are made before the preview is created, so that it starts on the machine under
    // test.
    ownertest::Machine(c.machine);
    CPreviewDlg preview(nullptr);
    ASSERT_TRUE(preview.Create(IDD_PREVIEW));
    // The address empty: it draws nothing, so it is not read either.
    preview.SetOwnerDetails("Ada Byron", "", "555-0101", 128, 64, 0);
    preview.Invalidate(FALSE); // repainted with them, as the page has it
    ownertest::Render(&preview);

    // As many dashes as "Ada Byron" has characters, the longer of the two owner lines drawn. The
    // refresh with "Grace" below expects five.
    const std::string rule(9, '-');
    std::vector<std::string> lines;
    // The second layout has 9 lines and the first 13. In both, the telephone number follows the
    // name directly, with no blank line for the empty address.
    if (c.second)
        lines = {Text(IDS_BIOS_VERSION_2).str(),
                 Text(IDS_BIOS_COPYRIGHT_2).str(),
                 Text(IDS_MAKER_BIOS_VERSION_2).str(),
                 Text(IDS_MAKER_COPYRIGHT_2).str(),
                 rule,
                 "Ada Byron",
                 "555-0101",
                 rule,
                 Text(IDS_ENTER_PASSWORD).str()};
    else
        lines = {Text(IDS_BIOS_VERSION).str(),
                 Text(IDS_BIOS_COPYRIGHT).str(),
                 Text(IDS_MAKER_BIOS_VERSION).str(),
                 Text(IDS_MAKER_COPYRIGHT).str(),
                 rule,
                 "Ada Byron",
                 "555-0101",
                 rule,
                 Text(IDS_SETUP_KEY).str(),
                 Text(IDS_FAST_POST).str(),
                 Text(IDS_SYSTEM_MEMORY).str(),
                 Text(IDS_EXTENDED_MEMORY).str(),
                 Text(IDS_ENTER_PASSWORD).str()};
    std::string expected;
    // Puts newlines between lines only, with none at the end, unlike Lines: "a" and "b" give
    // "a\nb".
    for (const std::string& line : lines)
        expected += (expected.empty() ? "" : "\n") + line;

    QAccessibleInterface* window =
        QAccessible::queryAccessibleInterface(platform::WidgetOf(preview.m_hWnd));
    ASSERT_NE(window, nullptr);
    QAccessibleTextInterface* text = nullptr;
    // Stops at the first child that offers a text interface; null children are passed over.
    for (int i = 0; i < window->childCount() && text == nullptr; ++i)
        if (QAccessibleInterface* child = window->child(i); child != nullptr)
            text = child->textInterface();
    ASSERT_NE(text, nullptr) << "no text inside the preview";
    EXPECT_EQ(text->text(0, text->characterCount()).toStdString(), expected);

    // A refresh with new details is read anew.
    preview.SetOwnerDetails("Grace", "", "", 128, 64, 0);
    preview.Invalidate(FALSE);
    ownertest::Render(&preview);
    // Asks the interface obtained before the refresh. With address and telephone empty, the name
    // stands alone between two rules of five dashes, and the newline after the second rule pins
    // its length.
    EXPECT_NE(text->text(0, text->characterCount()).toStdString().find("-----\nGrace\n-----\n"),
              std::string::npos);
    preview.DestroyWindow();
}

// Machine type 1 is expected to give the longer list of lines and type 11 the shorter one. The
// last argument names the runs First and Second instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Layouts, PreviewTextTest,
                         ::testing::Values(PreviewCase{"First", "set machine-type 1", false},
                                           PreviewCase{"Second", "set machine-type 11", true}),
                         [](const ::testing::TestParamInfo<PreviewCase>& info)
                         { return std::string(info.param.name); });
} // namespace
