// The power-on screen preview, rendered off-screen and read back: where each line stands, in
// which colour, which layout and whether the password line shows, by what the firmware answers.
#include "app/firmware/OwnerRecord.h"
#include "app/owner/PreviewDlg.h"
#include "app/res/Resource.h"
#include "tests/owner/OwnerTestSupport.h"
#include "tests/support/TestApplication.h"

#include "platform/kernel/Text.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "platform/user/gdi/ResourceLoad.h"
#include "platform/user/windows/WindowEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cstdio>

using ownertest::FirstRowOf;
using ownertest::LastColumnOf;

namespace
{
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBrown = RGB(128, 64, 0);

// Expected texts come from the string resources, so a reworded resource does not break the row
// checks.
CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The screen's font as the preview asks for it.
struct ScreenFont
{
    ScreenFont()
    {
        // A positive height asks for a cell 13 rows tall. Lines stand 10 rows apart, so each cell
        // reaches into the next line; the limits 53, 113, 133, 173 and 193 used below are a line's
        // y plus 13.
        font.CreateFont(13, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, "courier new");
    }
    CFont font;
};

// How far below its y the first ink of a line lies, and how wide the line is: the line drawn
// alone with the same font.
struct LineShape
{
    // Stays -1 when the text leaves no ink, as a blank string would; ExpectLine refuses such a
    // shape.
    int inkTop = -1;
    int width = 0;
};

// Draws the text at the origin of a canvas of its own, so the first white row is the ink's offset
// from the line's y. The font is declared before the canvas and so outlives the device context it
// is selected into.
LineShape ShapeOf(const CString& text)
{
    ScreenFont screen;
    ownertest::Canvas canvas(1200, 20, kBlack);
    canvas.dc.SelectObject(&screen.font);
    canvas.dc.SetBkColor(kBlack);
    canvas.dc.SetTextColor(kWhite);
    canvas.dc.TextOut(0, 0, text);
    return LineShape{FirstRowOf(canvas.Image(), kWhite, 0, 20), canvas.dc.GetTextExtent(text).cx};
}

CSize Cell()
{
    ScreenFont screen;
    ownertest::Canvas canvas(10, 10, kBlack);
    canvas.dc.SelectObject(&screen.font);
    // One letter is enough to measure, as the screen font is meant to be fixed pitch.
    return canvas.dc.GetTextExtent("A", 1);
}

int CellWidth()
{
    return Cell().cx;
}

// The bottom of the off-screen screen: 30 character cells.
int ScreenBottom()
{
    // With a cell 13 rows high this is 30 * 13 = 390, well inside the 480 rows that Show gives the
    // window.
    return 30 * Cell().cy;
}

// One expected line: the top of its cell, its text and the exact colour of its ink.
struct Line
{
    int y;
    CString text;
    COLORREF colour;
};

// The line stands at y: its first ink is where the same text alone puts it, in its colour, and
// it is as long as its text.
void ExpectLine(const QImage& screen, const Line& line)
{
    SCOPED_TRACE(::testing::Message()
                 << "line \"" << static_cast<const char*>(line.text) << "\" at y = " << line.y);
    const LineShape shape = ShapeOf(line.text);
    // The search below covers ten rows from y, so the reference ink has to begin within them for
    // the comparison to mean anything.
    ASSERT_GE(shape.inkTop, 0);
    ASSERT_LT(shape.inkTop, 10);
    const int right = std::min(shape.width, screen.width());
    EXPECT_EQ(FirstRowOf(screen, line.colour, line.y, line.y + 10, 0, right),
              line.y + shape.inkTop);
    // Below the last rows that the line above can reach (its cell ends 2 rows into this one).
    const int last = LastColumnOf(screen, line.colour, line.y + 2, line.y + 10, 0, screen.width());
    EXPECT_LT(last, shape.width);
    // The last glyph may not fill its cell, so the ink may end up to one cell before the text's
    // width. With a cell 8 wide, 12 characters measure 96 and the last inked column must lie from
    // 88 to 95. Text running past the screen is held to the screen's last column instead.
    EXPECT_GE(last, std::min(shape.width - CellWidth(), screen.width() - 1));
}

// The band is half open: row `top` is checked, row `bottom` is not. A failure lists the first
// stray pixels with their colours.
void ExpectBlack(const QImage& screen, int top, int bottom)
{
    EXPECT_EQ(ownertest::ForeignPixels(screen, top, bottom, {kBlack}), "")
        << "rows " << top << " to " << bottom << " should be empty";
}

// The default address is the longest of the three fields at 16 characters, and the separators take
// their length from it.
struct Details
{
    CString name = "Ada Byron";
    CString address = "1 Analytical Row";
    CString telephone = "555-0101";
    COLORREF colour = kBrown;
};

// Opens the preview against a fresh emulated machine. A test sets the machine up first and calls
// Open afterwards, because the preview reads machine type and password mode when it opens; Show
// can then be called again to change the details alone.
class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kvltest::TestApplication();
        // Settings and faults from an earlier test would otherwise decide what this preview reads.
        ownertest::FreshMachine();
    }
    void TearDown() override
    {
        // Null when the test opened no preview or has already released it, as the boot comparison
        // does.
        if (preview_ != nullptr)
            preview_->DestroyWindow();
    }

    // Opens the preview on the machine as it is now and renders it with the details.
    QImage Open(const Details& details = Details())
    {
        preview_ = std::make_unique<CPreviewDlg>(nullptr);
        EXPECT_TRUE(preview_->Create(IDD_PREVIEW));
        return Show(details);
    }
    QImage Show(const Details& details)
    {
        preview_->SetOwnerDetails(details.name, details.address, details.telephone,
                                  GetRValue(details.colour), GetGValue(details.colour),
                                  GetBValue(details.colour));
        // Repainted with them, as the page has it.
        preview_->Invalidate(FALSE);
        // Widened to the whole 640 x 480 copy, so that long lines can be seen.
        platform::WidgetOf(preview_->m_hWnd)->setFixedSize(640, 480);
        // Rendering comes last, after the details are set and the window has its full size, so the
        // picture holds both.
        return ownertest::Render(preview_.get());
    }

    std::unique_ptr<CPreviewDlg> preview_;
};

TEST_F(PreviewTest, AllFieldsAndThePasswordLineStandAtTheirRows)
{
    ownertest::Machine("set password-mode 1");
    const Details details;
    const QImage screen = Open(details);
    // Sixteen dashes, the length of "1 Analytical Row", the longest of the default fields.
    const CString separator('-', 16);
    const Line lines[] = {
        {0, Text(IDS_BIOS_VERSION), kWhite},
        {10, Text(IDS_BIOS_COPYRIGHT), kWhite},
        {30, Text(IDS_MAKER_BIOS_VERSION), kWhite},
        {40, Text(IDS_MAKER_COPYRIGHT), kWhite},
        {60, separator, kBrown},
        {70, details.name, kBrown},
        {80, details.address, kBrown},
        {90, details.telephone, kBrown},
        {100, separator, kBrown},
        {120, Text(IDS_SETUP_KEY), kWhite},
        {130, Text(IDS_FAST_POST), kWhite},
        {150, Text(IDS_SYSTEM_MEMORY), kWhite},
        {160, Text(IDS_EXTENDED_MEMORY), kWhite},
        {180, Text(IDS_ENTER_PASSWORD), kWhite},
    };
    // Position and length are checked line by line; the colour bands after this catch ink that
    // belongs to no expected line.
    for (const Line& line : lines)
        ExpectLine(screen, line);
    // Brown only for the owner's block; white on black everywhere else.
    EXPECT_EQ(ownertest::ForeignPixels(screen, 0, 60, {kBlack, kWhite}), "");
    // The owner's block starts at the upper separator, y = 60, and ends with the lower one's cell
    // at 100 + 13 = 113.
    EXPECT_EQ(ownertest::ForeignPixels(screen, 60, 113, {kBlack, kBrown}), "");
    EXPECT_EQ(ownertest::ForeignPixels(screen, 113, ScreenBottom(), {kBlack, kWhite}), "");
    // The password line at 180 is the last one, and its cell ends before row 193.
    ExpectBlack(screen, 193, ScreenBottom());
}

TEST_F(PreviewTest, EmptyFieldsLeaveEmptySeparatorsAndMoveTheRestUp)
{
    Details empty;
    empty.name = empty.address = empty.telephone = "";
    const QImage screen = Open(empty);
    ExpectBlack(screen, 53, 90);
    // Three missing fields of 10 rows each lift this line from 120 to 90; the separators keep
    // their rows even when empty.
    ExpectLine(screen, {90, Text(IDS_SETUP_KEY), kWhite});
    ExpectLine(screen, {100, Text(IDS_FAST_POST), kWhite});
}

TEST_F(PreviewTest, OnlyTheAddress)
{
    Details details;
    details.name = details.telephone = "";
    details.address = "12 Long Lane";
    const QImage screen = Open(details);
    // "12 Long Lane" has 12 characters, hence 12 dashes. With one field in place of three, the
    // lower separator moves from 100 to 80 and the setup line from 120 to 100.
    ExpectLine(screen, {60, CString('-', 12), kBrown});
    ExpectLine(screen, {70, details.address, kBrown});
    ExpectLine(screen, {80, CString('-', 12), kBrown});
    ExpectLine(screen, {100, Text(IDS_SETUP_KEY), kWhite});
}

TEST_F(PreviewTest, ALongestFieldIsDrawnWholeWithItsSeparator)
{
    Details details;
    // The other two fields keep their defaults, so the lower separator stays at 100 while both
    // separators grow to 78 dashes.
    details.name = CString('W', 78);
    const QImage screen = Open(details);
    ExpectLine(screen, {60, CString('-', 78), kBrown});
    ExpectLine(screen, {70, details.name, kBrown});
    ExpectLine(screen, {100, CString('-', 78), kBrown});
}

struct LayoutCase
{
    const char* name;
    const char* machine; // kvlmachine command that sets the case up
    int machineType;     // what the preview read
    // True when the second set of texts is expected, with the password line at 120 instead of 180.
    bool second;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class PreviewLayoutTest : public PreviewTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(PreviewLayoutTest, MachineTypeChoosesTheLayout)
{
    const LayoutCase& c = GetParam();
    // The password line stands at a different row in each layout, so it is switched on to tell
    // them apart.
    ownertest::Machine("set password-mode 1");
    // Has to run before Open: the preview reads the type while opening.
    ownertest::Machine(c.machine);
    const QImage screen = Open();
    EXPECT_EQ(preview_->MachineType(), c.machineType);
    if (c.second)
    {
        ExpectLine(screen, {0, Text(IDS_BIOS_VERSION_2), kWhite});
        ExpectLine(screen, {30, Text(IDS_MAKER_BIOS_VERSION_2), kWhite});
        ExpectLine(screen, {120, Text(IDS_ENTER_PASSWORD), kWhite});
        // The password line at 120 ends the second layout, so nothing may follow from 120 + 13 on.
        ExpectBlack(screen, 133, ScreenBottom());
    }
    else
    {
        ExpectLine(screen, {0, Text(IDS_BIOS_VERSION), kWhite});
        ExpectLine(screen, {30, Text(IDS_MAKER_BIOS_VERSION), kWhite});
        ExpectLine(screen, {120, Text(IDS_SETUP_KEY), kWhite});
        ExpectLine(screen, {180, Text(IDS_ENTER_PASSWORD), kWhite});
    }
}

// Types 10 and 12 get the second layout while their neighbours 9 and 13 get the first, which pins
// both ends of the range. A failing read must leave the type at 0 and fall back to the first
// layout.
INSTANTIATE_TEST_SUITE_P(MachineTypes, PreviewLayoutTest,
                         ::testing::Values(LayoutCase{"Type9", "set machine-type 9", 9, false},
                                           LayoutCase{"Type10", "set machine-type 10", 10, true},
                                           LayoutCase{"Type12", "set machine-type 12", 12, true},
                                           LayoutCase{"Type13", "set machine-type 13", 13, false},
                                           LayoutCase{"ReadFails", "fault add ReadMachineType 200",
                                                      0, false}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info)
                         { return std::string(info.param.name); });

struct ModeCase
{
    const char* name;
    const char* machine;
    // Whether the password line is expected at y = 180.
    bool passwordLine;
};

void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << c.name;
}

class PreviewModeTest : public PreviewTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(PreviewModeTest, PasswordLineOnlyWhenAskedAtEveryStart)
{
    const ModeCase& c = GetParam();
    ownertest::Machine(c.machine);
    const QImage screen = Open();
    EXPECT_EQ(preview_->StartupPassword(), c.passwordLine ? TRUE : FALSE);
    // This line appears in either case, so an empty band below it cannot come from a preview that
    // drew nothing.
    ExpectLine(screen, {160, Text(IDS_EXTENDED_MEMORY), kWhite});
    if (c.passwordLine)
        ExpectLine(screen, {180, Text(IDS_ENTER_PASSWORD), kWhite});
    else
        ExpectBlack(screen, 173, ScreenBottom());
}

// Mode 1 alone brings the line up. Mode 2 does not, and a failing read counts as no password line.
INSTANTIATE_TEST_SUITE_P(PasswordModes, PreviewModeTest,
                         ::testing::Values(ModeCase{"Never", "set password-mode 0", false},
                                           ModeCase{"EveryStart", "set password-mode 1", true},
                                           ModeCase{"AfterPowerLoss", "set password-mode 2", false},
                                           ModeCase{"ReadFails", "fault add ReadPasswordMode 200",
                                                    false}),
                         [](const ::testing::TestParamInfo<ModeCase>& info)
                         { return std::string(info.param.name); });

TEST_F(PreviewTest, RefreshShowsNewTextAndKeepsWhatWasReadAtOpening)
{
    ownertest::Machine("set password-mode 1");
    Open();
    // The firmware changes after the preview opened: a refresh does not ask again.
    ownertest::Machine("set machine-type 11");
    ownertest::Machine("set password-mode 0");
    Details edited;
    edited.name = "Charles Babbage";
    const QImage screen = Show(edited);
    ExpectLine(screen, {70, edited.name, kBrown});
    ExpectLine(screen, {0, Text(IDS_BIOS_VERSION), kWhite});
    ExpectLine(screen, {180, Text(IDS_ENTER_PASSWORD), kWhite});
    // 1 is the type the fresh machine reported when the preview opened, not the 11 set since.
    EXPECT_EQ(preview_->MachineType(), 1);
}

// kvlmachine boot shows the screen that the preview imitates, line for line: each of the
// preview's lines in the text row of its y, the same text (the separator drawn in the text
// screen's horizontal line), the owner's block in the owner's colour, nothing in the other rows.
std::vector<std::string> BootRows()
{
    // A pipe: no colours, no padding. The password, when asked, is not given.
    const std::string out =
        kvltest::Run(kvltest::MachineCommand("boot") + " </dev/null 2>/dev/null").output;
    // Blank lines are kept as empty strings, so an index in the result is a text row: "A\n\nB\n"
    // gives "A", "" and "B". Anything after the last newline is dropped.
    std::vector<std::string> rows;
    std::size_t at = 0, end;
    while ((end = out.find('\n', at)) != std::string::npos)
    {
        rows.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    return rows;
}

struct BootCase
{
    const char* name;
    int machineType;
    int passwordMode;
    // Goes into the stored record as a number; it is separate from the colour inside `details`,
    // which the preview is given.
    BYTE colour;
    Details details;
};

TEST_F(PreviewTest, KvlmachineBootShowsTheSameLines)
{
    const BootCase cases[] = {
        {"first layout, password line", 1, 1, 4, {"Ren\xe9 Byron", "1 Analytical Row", "555-0101"}},
        {"first layout, empty address", 9, 0, 6, {"Ada Byron", "", "555-0101"}},
        {"second layout, password line", 11, 1, 2, {"Ada", "", ""}},
        {"second layout, only the telephone", 12, 2, 15, {"", "", "0123 456"}},
    };
    for (const BootCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts afresh, so no record or setting is left over from the one before.
        ownertest::FreshMachine();
        ownertest::Machine("set machine-type " + std::to_string(c.machineType));
        ownertest::Machine("set password-mode " + std::to_string(c.passwordMode));
        // The same details go two ways: into the firmware record for the boot screen, and straight
        // to the preview through Open.
        ownertest::StoreRecord(
            BuildOwnerRecord(c.colour, c.details.name, c.details.address, c.details.telephone));
        Open(c.details);
        // Copied out before the dialog is destroyed, as the comparison below outlives it.
        const std::vector<PowerOnLine> lines = preview_->ScreenLines();
        preview_->DestroyWindow();
        // Leaves the pointer null, so TearDown does not destroy the window a second time.
        preview_.reset();

        const std::vector<std::string> rows = BootRows();
        ASSERT_FALSE(lines.empty());
        // Takes the final entry of `lines` as the lowest on the screen. With that one at y = 180
        // the boot output must have 180 / 10 + 1 = 19 rows.
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(lines.back().y / 10 + 1));
        std::vector<bool> used(rows.size(), false);
        for (const PowerOnLine& line : lines)
        {
            const std::size_t row = static_cast<std::size_t>(line.y / 10);
            std::string expected;
            // A separator's characters are replaced one for one by the box-drawing line. Each
            // takes several bytes in UTF-8, so the string is built by appending, not by resizing.
            if (line.rule)
                for (std::size_t i = 0; i < line.text.size(); ++i)
                    expected += "\u2500";
            else
                expected = platform::AnsiToUtf8(line.text);
            EXPECT_EQ(rows[row], expected) << "row " << row;
            used[row] = true;
        }
        // Rows that no preview line claimed must be blank, such as row 2 between the lines at 10
        // and 30 in the first layout.
        for (std::size_t row = 0; row < rows.size(); ++row)
        {
            if (!used[row])
            {
                EXPECT_EQ(rows[row], "") << "row " << row;
            }
        }
    }
}

TEST_F(PreviewTest, TakesTheFocusWhenPaintedAndGivesItsIcon)
{
    Open();
    EXPECT_EQ(platform::WindowCaption(preview_->m_hWnd), Text(IDS_PREVIEW_WINDOW).str());
    QApplication::setActiveWindow(platform::WidgetOf(preview_->m_hWnd));
    // Rendered for its side effect: painting is what moves the focus, so the window is made active
    // before and the focus checked after.
    ownertest::Render(preview_.get());
    EXPECT_EQ(CWnd::GetFocus(), preview_.get());
    const LRESULT icon = preview_->SendMessage(WM_QUERYDRAGICON);
    EXPECT_NE(icon, 0);
    // The drag icon and both the big and the small icon are expected to be one and the same
    // handle.
    EXPECT_EQ(reinterpret_cast<HICON>(icon), preview_->GetIcon(TRUE));
    EXPECT_EQ(reinterpret_cast<HICON>(icon), preview_->GetIcon(FALSE));
}
} // namespace

namespace
{
TEST_F(PreviewTest, MinimisedItShowsItsIconInTheMiddle)
{
    Open();
    QWidget* widget = platform::WidgetOf(preview_->m_hWnd);
    widget->showMinimized();
    // Painting the icon depends on the minimised state, so the test stops here if the window did
    // not take it.
    ASSERT_TRUE(preview_->IsIconic());
    const QImage shown = ownertest::Render(preview_.get());
    const QImage icon = platform::IconPixmap(preview_->GetIcon(TRUE), 32, 1.0).toImage();
    // The added 1 rounds an odd remainder up: a width of 101 leaves 69, and (69 + 1) / 2 puts the
    // icon at 35, not 34.
    const int x = (shown.width() - 32 + 1) / 2, y = (shown.height() - 32 + 1) / 2;
    int same = 0, opaque = 0;
    for (int row = 0; row < 32; ++row)
        for (int col = 0; col < 32; ++col)
            if (qAlpha(icon.pixel(col, row)) == 255)
            {
                ++opaque;
                // The alpha bits are forced on in the rendered pixel, so that the comparison rests
                // on colour alone.
                same += (shown.pixel(x + col, y + row) | 0xff000000u) == icon.pixel(col, row);
            }
    // Guards the equality below, which an icon without opaque pixels would meet as 0 == 0.
    ASSERT_GT(opaque, 100);
    EXPECT_EQ(same, opaque);
}
} // namespace
