// The Owner Details page inside its sheet, on the emulated machine: what it shows for each
// stored record, the colour list, the preview's life, Change Password, RestoreDetails, the logo,
// and the refusal of characters the power-on screen cannot show.
#include "app/firmware/OwnerRecord.h"
#include "app/firmware/Requests.h"
#include "app/owner/Branding.h"
#include "app/res/Resource.h"
#include "app/shell/BrandingApp.h"
#include "tests/owner/OwnerTestSupport.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"

#include "platform/user/dialogs/WidgetAccess.h"
#include "platform/user/windows/WindowEvents.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>

#include <filesystem>
#include <memory>

namespace
{
// Expected captions are taken from the string table, so a reworded resource does not break the
// tests.
CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// Reads what the control shows, apart from the page's member variables. Tests compare both to
// catch one lagging behind the other.
std::string ControlText(CWnd& page, int id)
{
    CString text;
    page.GetDlgItemText(id, text);
    return text.str();
}

int OpenPreviews()
{
    // Counts windows by caption instead of asking the page, so a preview the page has lost track
    // of would still be found.
    int count = 0;
    for (HWND hwnd : platform::TopLevelWindows())
        if (platform::WindowCaption(hwnd) == Text(IDS_PREVIEW_WINDOW).str())
            ++count;
    return count;
}

void Settle()
{
    // Handling one message can post another, so the queue is run several times.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class BrandingPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kvltest::TestApplication();
        ownertest::FreshMachine();
    }

    // The machine branded with `record`, and the application object that found it so.
    void Branded(const CString& record)
    {
        // Order matters: the record must be stored before the application object looks for it, and
        // the journal is cleared in between so that it holds only requests made from then on. Call
        // this before building a CBranding, whose constructor behaves differently on a branded
        // machine.
        ownertest::StoreRecord(record);
        ownertest::Machine("journal --clear");
        app_ = std::make_unique<CBrandingApp>();
        ASSERT_EQ(app_->m_bBranded, 1);
    }
    void Unbranded()
    {
        // Here the journal is cleared after the application object is built, so its own requests
        // are gone and whatever appears later comes from the page.
        app_ = std::make_unique<CBrandingApp>();
        ASSERT_EQ(app_->m_bBranded, 0);
        ownertest::Machine("journal --clear");
    }

    // Runs the sheet with the page; `steps` run while it shows, then the sheet is cancelled
    // unless the steps closed it. More windows may be expected on `scenario` first.
    void Run(CBranding& page, const std::function<void(kvltest::Window&)>& steps,
             const std::function<void(kvltest::Scenario&)>& more = nullptr)
    {
        ownertest::RunSheet(page, steps, more);
    }

    // Held by the fixture so that it outlives the page, which each test creates as a local.
    std::unique_ptr<CBrandingApp> app_;
};

TEST_F(BrandingPageTest, UnbrandedMachineAsksNothingAndShowsWhite)
{
    Unbranded();
    CBranding page;
    // An unbranded machine has no record to read, so the page holds no request block and the
    // journal cleared in Unbranded stays empty.
    EXPECT_EQ(page.m_pBlock, nullptr);
    EXPECT_EQ(ownertest::Machine("journal --json").find("request"), std::string::npos)
        << "the page sent a request at construction";
    Run(page,
        [&](kvltest::Window& w)
        {
            EXPECT_FALSE(w.Visible(IDC_CHANGE_PASSWORD));
            EXPECT_TRUE(w.Visible(IDC_PREVIEW));
            EXPECT_EQ(w.Text(IDC_PREVIEW), "Preview");
            EXPECT_EQ(ControlText(page, IDC_NAME), "");
            // The colour is 15, white, yet no list entry is selected: the default is held in
            // m_nColour alone.
            EXPECT_EQ(page.m_cboColour.GetCurSel(), CB_ERR);
            EXPECT_EQ(page.m_cboColour.GetCount(), 8);
            EXPECT_EQ(page.m_nColour, 15);
            // Filling the controls during initialisation must not count as an edit by the owner.
            EXPECT_FALSE(page.m_bModified);
            CString title;
            page.GetWindowText(title);
            EXPECT_EQ(title, Text(IDS_PAGE_TITLE));
        });
}

struct RecordCase
{
    const char* name;
    CString record;
    // The colour and the list position are separate values. Entry 0 stands for colour 15 while
    // entries such as 2, 4 and 6 match their colour, and a stored 15 still leaves the list without
    // a selection.
    int colour;    // m_nColour after initialisation
    int selection; // the list's selection, CB_ERR for none
    const char* nameLine;
    const char* address;
    const char* telephone;
};

// GoogleTest finds this by name and prints the case's name in place of its raw bytes.
void PrintTo(const RecordCase& c, std::ostream* out)
{
    *out << c.name;
}

class StoredRecordTest : public BrandingPageTest, public ::testing::WithParamInterface<RecordCase>
{
};

TEST_P(StoredRecordTest, PageShowsTheStoredDetails)
{
    const RecordCase& c = GetParam();
    Branded(c.record);
    CBranding page;
    // Unlike the unbranded page, this one has read the record by the time its constructor returns,
    // before any window exists.
    EXPECT_NE(ownertest::Machine("journal --json").find("ReadBrandingText"), std::string::npos);
    EXPECT_EQ(page.m_strStoredRecord, c.record);
    Run(page,
        [&](kvltest::Window& w)
        {
            EXPECT_TRUE(w.Visible(IDC_CHANGE_PASSWORD));
            EXPECT_EQ(page.m_nColour, c.colour);
            EXPECT_EQ(page.m_cboColour.GetCurSel(), c.selection);
            EXPECT_EQ(ControlText(page, IDC_NAME), c.nameLine);
            EXPECT_EQ(ControlText(page, IDC_ADDRESS), c.address);
            EXPECT_EQ(ControlText(page, IDC_TELEPHONE), c.telephone);
            // The test makes no UpdateData call, so these members must already agree with the
            // controls after initialisation.
            EXPECT_EQ(page.m_strName, c.nameLine);
            EXPECT_EQ(page.m_strAddress, c.address);
            EXPECT_EQ(page.m_strTelephone, c.telephone);
            EXPECT_FALSE(page.m_bModified);
        });
}

// The record's first byte is taken as the colour, which is why the text without line ends gives
// 'U', 85, and three empty fields. An address stored empty returns as one space, and the page
// shows that space. The string holding \xDF is split in two because a hex escape takes in every
// hex digit after it, so the following e would otherwise become part of the number.
INSTANTIATE_TEST_SUITE_P(
    Records, StoredRecordTest,
    ::testing::Values(
        // Accented letters are stored in their OEM form and come back as ANSI.
        RecordCase{"RedWithAccents",
                   BuildOwnerRecord(4, "J\xFCrgen M\xFCller",
                                    "Stra\xDF"
                                    "e 1",
                                    "555 0101"),
                   4, 4, "J\xFCrgen M\xFCller",
                   "Stra\xDF"
                   "e 1",
                   "555 0101"},
        RecordCase{"White", BuildOwnerRecord(15, "Ada", "1 Row", "555"), 15, CB_ERR, "Ada", "1 Row",
                   "555"},
        RecordCase{"ColourOutsideTheList", BuildOwnerRecord(9, "Ada", "1 Row", "555"), 9, CB_ERR,
                   "Ada", "1 Row", "555"},
        RecordCase{"NoLineEnds", "Uninitialised Data", 'U', CB_ERR, "", "", ""},
        RecordCase{"EmptyAddressComesBackAsASpace", BuildOwnerRecord(2, "Ada", "", "555"), 2, 2,
                   "Ada", " ", "555"}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST_F(BrandingPageTest, PickingColoursSetsAttributeAndPreviewColour)
{
    Branded(BuildOwnerRecord(15, "Ada", "1 Row", "555"));
    CBranding page;
    Run(page,
        [&](kvltest::Window& w)
        {
            // Entry 6 gives attribute 6 and the preview colour 128, 64, 0. Entry 0 is the
            // exception: it gives attribute 15 and full white, and stays selected, unlike a 15
            // that came from the stored record.
            w.Select(IDC_COLOUR, 6);
            EXPECT_EQ(page.m_nColour, 6);
            EXPECT_EQ((std::array{page.m_wRed, page.m_wGreen, page.m_wBlue}),
                      (std::array<WORD, 3>{128, 64, 0}));
            EXPECT_TRUE(page.m_bModified);
            w.Select(IDC_COLOUR, 0);
            EXPECT_EQ(page.m_nColour, 15);
            EXPECT_EQ(page.m_cboColour.GetCurSel(), 0);
            EXPECT_EQ((std::array{page.m_wRed, page.m_wGreen, page.m_wBlue}),
                      (std::array<WORD, 3>{255, 255, 255}));
        });
}

TEST_F(BrandingPageTest, ColourOutsideTheListIsKeptUntilAPreview)
{
    Branded(BuildOwnerRecord(9, "Ada", "1 Row", "555"));
    CBranding page;
    Run(page,
        [&](kvltest::Window& w)
        {
            // Editing a text field must not disturb a colour the list cannot show. The preview
            // does replace it: with nothing selected, 9 becomes 15 and the blue part becomes 255.
            w.SetText(IDC_NAME, "Ada Lovelace");
            EXPECT_EQ(page.m_nColour, 9);
            w.Click(IDC_PREVIEW);
            EXPECT_EQ(page.m_nColour, 15);
            EXPECT_EQ(page.m_wBlue, 255);
        });
}

TEST_F(BrandingPageTest, PreviewOpensOnceRefreshesAndClosesOnce)
{
    Unbranded();
    CBranding page;
    Run(page,
        [&](kvltest::Window& w)
        {
            w.Click(IDC_PREVIEW);
            EXPECT_TRUE(page.m_bModified) << "opening the preview counts as a change";
            ASSERT_NE(page.m_pPreview, nullptr);
            // Kept to show that the second click refreshes the same window; a replacement would
            // have another address or raise the count of open previews.
            CPreviewDlg* first = page.m_pPreview;
            EXPECT_EQ(w.Text(IDC_PREVIEW), Text(IDS_UPDATE_PREVIEW).str());

            w.Click(IDC_PREVIEW);
            EXPECT_EQ(page.m_pPreview, first);
            EXPECT_EQ(page.m_nPreviewCount, 1);
            EXPECT_EQ(OpenPreviews(), 1);
            EXPECT_EQ(w.Text(IDC_PREVIEW), Text(IDS_UPDATE_PREVIEW).str());

            // The close box: the preview tells the page, which then destroys it.
            first->SendMessage(WM_CLOSE);
            // The page drops its preview while messages are handled, so the queue runs before the
            // checks. From here on first points to a destroyed window and must not be used.
            Settle();
            EXPECT_EQ(page.m_pPreview, nullptr);
            EXPECT_EQ(page.m_nPreviewCount, 0);
            EXPECT_EQ(OpenPreviews(), 0);
            EXPECT_EQ(w.Text(IDC_PREVIEW), Text(IDS_PREVIEW_AGAIN).str());

            // A late second notice finds nothing to close.
            page.PostMessage(WM_CLOSE_PREVIEW, 1, 0);
            Settle();
            // The count must stay at 0 and not fall to -1, or the next preview would start from a
            // wrong count.
            EXPECT_EQ(page.m_nPreviewCount, 0);
            EXPECT_EQ(w.Text(IDC_PREVIEW), Text(IDS_PREVIEW_AGAIN).str());

            // Escape in a new preview closes it the same way.
            w.Click(IDC_PREVIEW);
            ASSERT_NE(page.m_pPreview, nullptr);
            // Escape reaches a dialog as a WM_COMMAND carrying IDCANCEL, so sending that command
            // takes the same path as the key without needing focus.
            page.m_pPreview->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            Settle();
            EXPECT_EQ(page.m_pPreview, nullptr);
            EXPECT_EQ(OpenPreviews(), 0);
        });
}

// However the owner ends the preview, by its own keys or its frame, the page hears of it: the
// preview is gone, and Preview opens a new one.
TEST_F(BrandingPageTest, EveryWayOfEndingThePreviewTellsThePage)
{
    Unbranded();
    CBranding page;
    const struct
    {
        const char* way;
        std::function<void(kvltest::Window&)> end;
    } ways[] = {
        {"Enter", [](kvltest::Window& p) { p.Press(kvltest::Key::Enter); }},
        {"Escape", [](kvltest::Window& p) { p.Press(kvltest::Key::Escape); }},
        {"Alt+F4", [](kvltest::Window& p) { p.Press(kvltest::Key::AltF4); }},
        {"the close box, or Close on the window menu", [](kvltest::Window& p) { p.Close(); }},
    };
    Run(page,
        [&](kvltest::Window& w)
        {
            for (const auto& way : ways)
            {
                w.Click(IDC_PREVIEW);
                ASSERT_NE(page.m_pPreview, nullptr) << way.way;
                CPreviewDlg* preview = page.m_pPreview;
                kvltest::Window shown(platform::ShownWindow{platform::WindowKind::Dialog,
                                                            preview->m_hWnd, preview, IDD_PREVIEW,
                                                            "", "", 0, false});
                way.end(shown);
                Settle();
                EXPECT_EQ(page.m_pPreview, nullptr) << way.way;
                EXPECT_EQ(page.m_nPreviewCount, 0) << way.way;
                EXPECT_EQ(OpenPreviews(), 0) << way.way;
                EXPECT_EQ(w.Text(IDC_PREVIEW), Text(IDS_PREVIEW_AGAIN).str()) << way.way;
                if (page.m_pPreview != nullptr) // left open: no further way can be tried
                    return;
            }
            w.Click(IDC_PREVIEW);
            EXPECT_EQ(OpenPreviews(), 1) << "a preview opens after all of them";
        });
}

TEST_F(BrandingPageTest, CancellingTheSheetClosesThePreview)
{
    Unbranded();
    CBranding page;
    Run(page,
        [&](kvltest::Window& w)
        {
            w.Click(IDC_PREVIEW);
            EXPECT_EQ(OpenPreviews(), 1);
            w.Click(IDCANCEL);
        });
    // The page object still exists here, so the preview must have been closed by the sheet's
    // closing and not by the page's destructor.
    Settle();
    EXPECT_EQ(page.m_pPreview, nullptr);
    EXPECT_EQ(OpenPreviews(), 0);
}

TEST_F(BrandingPageTest, ChangePasswordWithThePromptCancelled)
{
    Branded(BuildOwnerRecord(4, "Ada", "1 Row", "555"));
    CBranding page;
    Run(
        page,
        [&](kvltest::Window& w)
        {
            w.Click(IDC_PREVIEW);
            EXPECT_EQ(OpenPreviews(), 1);
            // The prompt is handled inside this click: the scenario's step presses Escape there,
            // and the click returns once the prompt is gone.
            w.Click(IDC_CHANGE_PASSWORD);
            // Pressing the button closes an open preview even when the prompt is then cancelled.
            EXPECT_EQ(page.m_pPreview, nullptr);
            EXPECT_EQ(OpenPreviews(), 0);
            // The flag is set although no password was changed, so it cannot be read as proof of a
            // successful change.
            EXPECT_TRUE(page.m_bPasswordChanged);
            EXPECT_EQ(w.Text(IDC_PREVIEW), Text(IDS_PREVIEW_AGAIN).str());
            EXPECT_TRUE(w.StillOpen());
        },
        [](kvltest::Scenario& scenario)
        {
            // The prompt is announced before the sheet runs, because it opens while the click that
            // causes it is still in progress.
            scenario.Expect(kvltest::DialogWindow(IDD_PASSWORD_PROMPT),
                            [](kvltest::Window& prompt) { prompt.Press(kvltest::Key::Escape); });
        });
    EXPECT_EQ(page.m_strName, "Ada");
}

TEST_F(BrandingPageTest, SuccessfulPasswordChangeLeavesTheSheetOpenAsItWas)
{
    SMIDEV_BLOCK* block = AllocRequestBlock();
    // Gives the machine a password before the page opens, so that the prompt has one to accept.
    // This block belongs to the test, is used again after the sheet closes and is freed at the
    // end.
    ASSERT_TRUE(ChangePassword(nullptr, block, "", "Secret1"));
    Branded(BuildOwnerRecord(4, "Ada", "1 Row", "555"));
    CBranding page;
    Run(
        page,
        [&](kvltest::Window& w)
        {
            // An unsaved edit made before the password change; the checks below expect it to
            // survive in both the control and the member.
            w.SetText(IDC_ADDRESS, "2 Row");
            w.Click(IDC_CHANGE_PASSWORD);
            EXPECT_TRUE(w.StillOpen());
            EXPECT_TRUE(page.m_bPasswordChanged);
            // The dialogs stay with the page; the passwords they held went with their requests.
            EXPECT_EQ(page.m_dlgPasswordPrompt.m_strPassword, "");
            EXPECT_EQ(page.m_dlgNewPassword.m_strOldPassword, "");
            EXPECT_EQ(page.m_dlgNewPassword.m_strNewPassword, "");
            EXPECT_EQ(page.m_dlgNewPassword.m_strConfirmPassword, "");
            const SMIDEV_BLOCK* promptBlock = page.m_dlgPasswordPrompt.m_pBlock;
            ASSERT_NE(promptBlock, nullptr);
            // The strings are built with explicit lengths so that every byte is compared. Read as
            // C strings they would end at the first zero, and leftovers behind it would go
            // unnoticed.
            EXPECT_EQ(std::string(promptBlock->szPassword, sizeof promptBlock->szPassword),
                      std::string(sizeof promptBlock->szPassword, '\0'));
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(promptBlock->abData), 16),
                      std::string(16, '\0'));
            EXPECT_EQ(ControlText(page, IDC_NAME), "Ada");
            EXPECT_EQ(ControlText(page, IDC_ADDRESS), "2 Row");
            EXPECT_EQ(page.m_strAddress, "2 Row");
        },
        [](kvltest::Scenario& scenario)
        {
            // The two dialogs come in this order. The current password is typed only in the
            // prompt; the second dialog gets the new one twice and already has the old one from
            // the page.
            scenario.Expect(kvltest::DialogWindow(IDD_PASSWORD_PROMPT),
                            [](kvltest::Window& prompt)
                            {
                                prompt.Type(IDC_PASSWORD, "Secret1");
                                prompt.Press(kvltest::Key::Enter);
                            });
            scenario.Expect(kvltest::DialogWindow(IDD_NEW_PASSWORD),
                            [](kvltest::Window& dialog)
                            {
                                dialog.Type(IDC_NEW_PASSWORD, "Newpass1");
                                dialog.Type(IDC_CONFIRM_PASSWORD, "Newpass1");
                                dialog.Press(kvltest::Key::Enter);
                            });
        });
    // The firmware now takes the new password, and only it.
    EXPECT_TRUE(ChangePassword(nullptr, block, "Newpass1", "Newpass1"));
    EXPECT_FALSE(ChangePassword(nullptr, block, "Secret1", "Secret1"));
    FreeRequestBlock(block);
}

TEST_F(BrandingPageTest, RestoreDetailsPutsBackAllThreeLinesAndTheColour)
{
    Branded(BuildOwnerRecord(4, "Ada", "1 Row", "555"));
    CBranding page;
    Run(page,
        [&](kvltest::Window& w)
        {
            w.SetText(IDC_NAME, "Charles");
            w.SetText(IDC_ADDRESS, "2 Engine Street");
            w.SetText(IDC_TELEPHONE, "999");
            // The selection moves from 4 to 2, so the restore has to bring back the list position
            // as well as the attribute.
            w.Select(IDC_COLOUR, 2);
            page.RestoreDetails();
            EXPECT_EQ(ControlText(page, IDC_NAME), "Ada");
            EXPECT_EQ(ControlText(page, IDC_ADDRESS), "1 Row");
            EXPECT_EQ(ControlText(page, IDC_TELEPHONE), "555");
            EXPECT_EQ(page.m_strName, "Ada");
            EXPECT_EQ(page.m_strAddress, "1 Row");
            EXPECT_EQ(page.m_strTelephone, "555");
            EXPECT_EQ(page.m_nColour, 4);
            EXPECT_EQ(page.m_cboColour.GetCurSel(), 4);
            // Restoring counts as a change in itself, even though all the values equal the stored
            // ones again.
            EXPECT_TRUE(page.m_bModified);
        });
}

// A character the power-on screen has no form for, not even a near one, is refused with the
// string table's message; one with a near form (the letter without its mark) is taken as typed
// and reaches the firmware in that form.
TEST_F(BrandingPageTest, CharacterThePowerOnScreenCannotShowIsRefused)
{
    Unbranded();
    CBranding page;
    int refusals = 0;
    CString expected;
    // The message contains the refused character. In Windows-1252 the euro sign is the single byte
    // 0x80.
    expected.Format(Text(IDS_CHARACTER_NOT_SHOWN), '\x80');
    Run(
        page,
        [&](kvltest::Window& w)
        {
            w.Type(IDC_NAME, "Ab");
            // Type takes UTF-8, so the euro sign is three bytes here but the single byte 0x80 in
            // the SetText call further down.
            w.Type(IDC_NAME,
                   "\xE2\x82\xAC"); // the euro sign: Windows-1252 has it, code page 437 not
            // Only the refused keystroke is lost; the letters typed before it stay in both the
            // control and the member.
            EXPECT_EQ(ControlText(page, IDC_NAME), "Ab");
            EXPECT_EQ(page.m_strName, "Ab");
            w.SetText(IDC_ADDRESS, "x\x80y"); // a pasted text holding it is refused whole
            EXPECT_EQ(ControlText(page, IDC_ADDRESS), "");
            EXPECT_EQ(page.m_strAddress, "");
            // After a refusal the focus is on the field concerned, even though its text was set
            // without typing.
            EXPECT_EQ(w.FocusId(), IDC_ADDRESS);
            w.Type(IDC_TELEPHONE, "\xC3\xA9"); // e acute: code page 437 has it
            // The page keeps text in Windows-1252, where e acute is 0xE9. It becomes 0x82, its
            // code page 437 form, only when the record is built below.
            EXPECT_EQ(page.m_strTelephone, "\xE9");
            // "Jo\xE3o, S\xE3o Paulo": code page 437 has no a with tilde; a is its near form.
            w.SetText(IDC_NAME, "");
            w.Type(IDC_NAME, "Jo\xC3\xA3o");
            w.SetText(IDC_ADDRESS, "S\xE3o Paulo"); // SetText takes Windows-1252
            // The member keeps the letter as typed. The plain a appears only in the record, so the
            // page goes on showing the owner's own spelling.
            EXPECT_EQ(page.m_strName, "Jo\xE3o");
            EXPECT_EQ(page.m_strAddress, "S\xE3o Paulo");
            EXPECT_TRUE(page.UpdateData(TRUE));
            const std::string record = BuildOwnerRecord(page.m_nColour, page.m_strName,
                                                        page.m_strAddress, page.m_strTelephone)
                                           .str();
            // Each field is followed by a line end and the name has one before it. Searching for
            // this part leaves the colour at the start of the record out of the comparison.
            EXPECT_NE(record.find("\r\nJoao\r\nSao Paulo\r\n\x82\r\n"), std::string::npos);
        },
        [&](kvltest::Scenario& scenario)
        {
            // One box for the typed character and one for the pasted text. The accented letters
            // that follow must not raise a third.
            for (int i = 0; i < 2; ++i)
                scenario.Expect(kvltest::MessageBoxWindow(Text(IDS_APP_NAME).str()),
                                [&](kvltest::Window& box)
                                {
                                    ++refusals;
                                    EXPECT_EQ(box.MessageText(), expected.str());
                                    EXPECT_EQ(box.MessageType(), MB_OK | MB_ICONEXCLAMATION);
                                    box.Press(kvltest::Key::Enter);
                                });
        });
    EXPECT_EQ(refusals, 2);
}

// A stored record of any bytes shows and can be edited. A byte that comes back from the OEM
// conversion as a character the power-on screen cannot show (a control character) is told at the
// owner's next edit, which lands, and at OK; the owner can take it out. Putting the stored details
// back (RestoreDetails) tells nothing. No case may loop.
struct StoredByteCase
{
    std::string field; // the Name line as stored, in OEM
    bool told;         // the owner's next edit brings the control-character message
};

void PrintTo(const StoredByteCase& c, std::ostream* out)
{
    *out << ::testing::PrintToString(c.field);
}

std::vector<StoredByteCase> StoredByteCases()
{
    std::vector<StoredByteCase> cases;
    for (int b = 0x01; b < 0x20; ++b)
        if (b != '\r') // a CR ends the line in the record itself
            // 0x14 and 0x15 are the pilcrow and the section sign of the text screen's set.
            cases.push_back(
                {"Ada" + std::string(1, static_cast<char>(b)) + "B", b != 0x14 && b != 0x15});
    cases.push_back({"Ada\x7F"
                     "B",
                     true});
    cases.push_back({"Ada\xFF"
                     "B",
                     false}); // no-break space
    for (const char* box : {"\xB3", "\xC4", "\xCD", "\xDA", "\xBA", "\xDB"})
        cases.push_back({"Ada" + std::string(box) + "B", false});
    cases.push_back({"Ada\t\x01"
                     "B",
                     true});                        // two of them side by side
    cases.push_back({std::string(80, 'N'), false}); // longer than the page takes
    return cases;
}

class StoredBytesTest : public BrandingPageTest,
                        public ::testing::WithParamInterface<StoredByteCase>
{
};

TEST_P(StoredBytesTest, ShowsAndIsEditableWithoutALoop)
{
    const StoredByteCase& c = GetParam();
    const std::string rule(c.field.size(), '\xC4');
    const CString record =
        ("\x04" + rule + "\r\n" + c.field + "\r\n1 Row\r\n555\r\n" + rule).c_str();
    Branded(record);
    CBranding page;
    char ansi[100] = {};
    OemToCharA(c.field.c_str(), ansi);
    const std::string shown = ansi;
    const bool tooLong = shown.size() > OWNER_FIELD_MAX;
    int told = 0;
    Run(
        page,
        [&](kvltest::Window& w)
        {
            EXPECT_EQ(ControlText(page, IDC_NAME), shown) << "shown as stored";
            EXPECT_EQ(page.m_strName, shown);

            // Put back unchanged: nothing is told, the page counts it modified.
            page.RestoreDetails();
            EXPECT_EQ(told, 0);
            EXPECT_EQ(ControlText(page, IDC_NAME), shown);
            EXPECT_EQ(page.m_strName, shown);
            EXPECT_EQ(ControlText(page, IDC_ADDRESS), "1 Row");
            EXPECT_EQ(page.m_strAddress, "1 Row");
            EXPECT_TRUE(page.m_bModified);

            // The owner's next edit: a letter at the end (a full field refuses it), or the last
            // character taken away.
            auto* edit = qobject_cast<QLineEdit*>(w.Control(IDC_NAME));
            ASSERT_NE(edit, nullptr);
            std::string edited = shown;
            if (tooLong)
            {
                edit->setFocus();
                edit->end(false);
                w.Press(kvltest::Key::Backspace);
                edited.pop_back();
            }
            else
            {
                w.Type(IDC_NAME, "x");
                edited += "x";
            }
            EXPECT_EQ(ControlText(page, IDC_NAME), edited) << "the edit lands";
            EXPECT_EQ(page.m_strName, edited);
            EXPECT_EQ(told, c.told || tooLong ? 1 : 0);

            // The owner takes the unshowable part out ("Ada", then what followed it), and the
            // page takes it without a word.
            const int before = told;
            edit->setFocus();
            if (tooLong)
                edit->setSelection(OWNER_FIELD_MAX, 100);
            else
                edit->setSelection(3, static_cast<int>(shown.size()) - 4);
            w.Press(kvltest::Key::Backspace);
            const std::string mended = tooLong ? shown.substr(0, OWNER_FIELD_MAX)
                                               : "Ada" + edited.substr(shown.size() - 1);
            EXPECT_EQ(ControlText(page, IDC_NAME), mended);
            EXPECT_EQ(page.m_strName, mended);
            EXPECT_EQ(told, before);
            EXPECT_TRUE(page.UpdateData(TRUE));
            EXPECT_EQ(ControlText(page, IDC_ADDRESS), "1 Row");
        },
        [&](kvltest::Scenario& scenario)
        {
            if (!c.told && !tooLong)
                return;
            scenario.Expect(kvltest::MessageBoxWindow(tooLong ? "" : Text(IDS_APP_NAME).str()),
                            [&](kvltest::Window& box)
                            {
                                ++told;
                                EXPECT_EQ(box.MessageText(),
                                          tooLong ? "Please enter no more than 78 characters."
                                                  : Text(IDS_CONTROL_NOT_SHOWN).str());
                                box.Press(kvltest::Key::Enter);
                            });
        });
}

INSTANTIATE_TEST_SUITE_P(Records, StoredBytesTest, ::testing::ValuesIn(StoredByteCases()),
                         [](const ::testing::TestParamInfo<StoredByteCase>& info)
                         {
                             // Named by the stored bytes after "Ada".
                             std::string name = "Bytes";
                             for (unsigned char ch : info.param.field.substr(3, 2))
                                 name += "_" + std::to_string(ch);
                             return name;
                         });

// The stored record cannot be read when the page is made: the page starts with the defaults of
// an unbranded machine, keeps no record, and tells nothing.
TEST_F(BrandingPageTest, FailedReadAtConstructionGivesTheDefaultsQuietly)
{
    Branded(BuildOwnerRecord(4, "Ada", "1 Row", "555"));
    // The fault is added only after Branded has finished, so the application object still finds
    // the machine branded and only later reads of the text fail.
    ownertest::Machine("fault add ReadBrandingText 0xA7");
    // Held by pointer so that the page can be made inside the quiet scenario's scope and still be
    // used after that scenario has ended.
    std::unique_ptr<CBranding> made;
    {
        kvltest::Scenario quiet; // nothing may show while the page is made
        made = std::make_unique<CBranding>();
        EXPECT_TRUE(quiet.Finish()) << quiet.Transcript();
    }
    CBranding& page = *made;
    // The block shows that the page took the branded path; a page on an unbranded machine has
    // none. The defaults below therefore come from the failed read.
    EXPECT_NE(page.m_pBlock, nullptr);
    EXPECT_TRUE(page.m_strStoredRecord.IsEmpty());
    Run(page, // the scenario expects no window but the sheet: a message box fails the run
        [&](kvltest::Window& w)
        {
            EXPECT_EQ(ControlText(page, IDC_NAME), "");
            EXPECT_EQ(ControlText(page, IDC_ADDRESS), "");
            EXPECT_EQ(ControlText(page, IDC_TELEPHONE), "");
            EXPECT_EQ(page.m_nColour, 15);
            EXPECT_EQ(page.m_cboColour.GetCurSel(), CB_ERR);
            // The machine is still branded even though its text could not be read, so the password
            // button stays available.
            EXPECT_TRUE(w.Visible(IDC_CHANGE_PASSWORD));
        });
    // The journal was cleared before the application object was built, so this entry shows that a
    // read of the text was really attempted.
    EXPECT_NE(ownertest::Machine("journal").find("ReadBrandingText"), std::string::npos);
}

// RestoreDetails marks the page modified also when the owner had not typed anything.
TEST_F(BrandingPageTest, RestoreDetailsOnAnUntouchedPageMarksItModified)
{
    Branded(BuildOwnerRecord(4, "Ada", "1 Row", "555"));
    CBranding page;
    Run(page,
        [&](kvltest::Window&)
        {
            // Sets the starting point: without it, the flag checked after the restore could have
            // been left over from initialisation.
            EXPECT_FALSE(page.m_bModified);
            page.RestoreDetails();
            EXPECT_TRUE(page.m_bModified);
            EXPECT_EQ(ControlText(page, IDC_NAME), "Ada");
        });
}

TEST_F(BrandingPageTest, StoredFieldTooLongFailsTheNextValidation)
{
    // CString('N', 80) repeats the letter 80 times, two more than the field's limit of 78.
    Branded(BuildOwnerRecord(1, CString('N', 80), "1 Row", "555"));
    CBranding page;
    Run(
        page,
        [&](kvltest::Window& w)
        {
            EXPECT_EQ(ControlText(page, IDC_NAME), std::string(80, 'N')) << "shown whole";
            // The limit is checked when text moves from the controls to the members, not when the
            // stored text is first shown. Validation then fails, shows the message and leaves the
            // focus on the name.
            EXPECT_FALSE(page.UpdateData(TRUE));
            EXPECT_EQ(w.FocusId(), IDC_NAME);
        },
        [](kvltest::Scenario& scenario)
        {
            scenario.Expect(kvltest::MessageBoxWindow(""),
                            [](kvltest::Window& box)
                            {
                                EXPECT_EQ(box.MessageText(),
                                          "Please enter no more than 78 characters.");
                                box.Press(kvltest::Key::Enter);
                            });
        });
}

TEST_F(BrandingPageTest, LogoStandsOnThePictureBackground)
{
    Unbranded();
    CBranding page;
    Run(page,
        [&](kvltest::Window&)
        {
            // Loading through CBitmap shows that the resources can be found by ID; the QImages
            // below read the same pictures from disk to supply the expected pixels.
            CBitmap mask, logo;
            ASSERT_TRUE(mask.LoadBitmap(IDB_LOGO_MASK));
            ASSERT_TRUE(logo.LoadBitmap(IDB_LOGO));
            const QImage maskImage(
                QString::fromStdString(platform::BitmapResourcePath(IDB_LOGO_MASK)));
            const QImage logoImage(QString::fromStdString(platform::BitmapResourcePath(IDB_LOGO)));
            ownertest::Render(&page);
            const QImage picture = ownertest::Render(page.GetDlgItem(IDC_LOGO));
            // The bottom right corner is taken as the plain background, so the logo must not reach
            // that pixel.
            const COLORREF background =
                ownertest::PixelOf(picture, picture.width() - 1, picture.height() - 1);
            int logoPixels = 0, groundPixels = 0;
            // Every third pixel in each direction is enough of a sample, and the smaller of the
            // two sizes keeps the reads inside both images.
            for (int y = 0; y < std::min(picture.height(), maskImage.height()); y += 3)
                for (int x = 0; x < std::min(picture.width(), maskImage.width()); x += 3)
                {
                    const QRgb m = maskImage.pixel(x, y);
                    const COLORREF shown = ownertest::PixelOf(picture, x, y);
                    // White in the mask means the background must show through, and black means
                    // the logo's own pixel must appear unchanged. Pixels of other mask colours are
                    // not compared.
                    if (qRed(m) == 255 && qGreen(m) == 255 && qBlue(m) == 255)
                    {
                        ++groundPixels;
                        ASSERT_EQ(shown, background) << x << "," << y;
                    }
                    else if (m == qRgb(0, 0, 0))
                    {
                        ++logoPixels;
                        const QRgb l = logoImage.pixel(x, y);
                        ASSERT_EQ(shown, RGB(qRed(l), qGreen(l), qBlue(l))) << x << "," << y;
                    }
                }
            // Guards against a pass without evidence: a wrong mask or an empty picture could leave
            // the loop with hardly any comparisons.
            EXPECT_GT(logoPixels, 50);
            EXPECT_GT(groundPixels, 50);
        });
}
} // namespace

namespace
{
// Pictures of the page and of the preview as a person sees them, for the documentation
// (docs/screenshots is made from these).
TEST_F(BrandingPageTest, Screenshots)
{
    Branded(BuildOwnerRecord(6, "Ada Byron", "1 Analytical Row, London", "555-0101"));
    ownertest::Machine("set password-mode 1");
    CBranding page;
    const std::string folder = KVL_SCREENSHOT_DIR;
    // Succeeds also when the folder is already there, so the test can be repeated.
    std::filesystem::create_directories(folder);
    Run(page,
        [&](kvltest::Window& w)
        {
            std::string error;
            EXPECT_TRUE(
                platform::RenderWindowToPng(w.Handle(), folder + "/owner-details-page.png", &error))
                << error;
            w.Click(IDC_PREVIEW);
            ASSERT_NE(page.m_pPreview, nullptr);
            // Taken before the colour is changed below, so this picture shows the preview in the
            // stored colour, 6.
            EXPECT_TRUE(platform::RenderWindowToPng(page.m_pPreview,
                                                    folder + "/power-on-preview.png", &error))
                << error;
            w.Select(IDC_COLOUR, 4);
            // The preview is already open, so this click refreshes it with colour 4. The last
            // picture shows the page with that selection and the button's update caption.
            w.Click(IDC_PREVIEW);
            EXPECT_TRUE(platform::RenderWindowToPng(
                w.Handle(), folder + "/owner-details-page-preview-open.png", &error))
                << error;
        });
}
} // namespace
