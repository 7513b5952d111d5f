// The colour list: each entry drawn from its position (swatch, outline, name), the selected
// entry's highlight, the focus rectangle, the brushes, the item height, and the selection field
// of the real control.
#include "app/owner/ColourCombo.h"
#include "app/res/Resource.h"
#include "tests/owner/OwnerTestSupport.h"
#include "tests/support/TestApplication.h"

#include "platform/user/dialogs/internal/DialogUnits.h"
#include "platform/user/dialogs/WidgetAccess.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

using ownertest::Canvas;
using ownertest::PixelOf;

namespace
{
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Neither a swatch nor a system colour: shows what DrawItem did not paint.
constexpr COLORREF kUnpainted = RGB(10, 200, 90);
constexpr int kWidth = 120, kHeight = 16;

DRAWITEMSTRUCT Item(CDC& dc, int position, UINT action, UINT state)
{
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = IDC_COLOUR;
    item.itemID = static_cast<UINT>(position);
    item.itemAction = action;
    item.itemState = state;
    item.hDC = dc.GetSafeHdc();
    item.rcItem = RECT{0, 0, kWidth, kHeight};
    return item;
}

// The name as the list should write it: at x = 20, level with the top, on the background.
QImage NameAlone(UINT stringId, COLORREF text, COLORREF back)
{
    Canvas reference(kWidth, kHeight, back);
    CString name;
    name.LoadString(stringId);
    reference.dc.SetTextColor(text);
    reference.dc.SetBkColor(back);
    reference.dc.TextOut(20, 0, name);
    return reference.Image();
}

bool SameColumns(const QImage& a, const QImage& b, int from)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = from; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

class ColourListTest : public ::testing::Test
{
protected:
    void SetUp() override { kvltest::TestApplication(); }
    CColourCombo list;
};

struct EntryCase
{
    const char* name;
    int position;
    COLORREF swatch;
    UINT nameId;
};

void PrintTo(const EntryCase& entry, std::ostream* out)
{
    *out << entry.name;
}

class ColourEntryTest : public ColourListTest, public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(ColourEntryTest, SwatchOutlineAndNameComeFromThePosition)
{
    const EntryCase& entry = GetParam();
    Canvas canvas(kWidth, kHeight, kUnpainted);
    DRAWITEMSTRUCT item = Item(canvas.dc, entry.position, ODA_DRAWENTIRE, 0);
    list.DrawItem(&item);
    const QImage image = canvas.Image();

    EXPECT_EQ(PixelOf(image, 8, 8), entry.swatch);
    EXPECT_EQ(PixelOf(image, 1, 1), entry.swatch);
    EXPECT_EQ(PixelOf(image, 14, 14), entry.swatch);
    for (auto [x, y] :
         {std::pair{0, 0}, {15, 0}, {0, 15}, {15, 15}, {8, 0}, {0, 8}, {15, 8}, {8, 15}})
        EXPECT_EQ(PixelOf(image, x, y), kBlack) << "outline at " << x << "," << y;
    // The whole entry is painted: the background behind the name, and nothing left unpainted.
    EXPECT_EQ(ownertest::FirstRowOf(image, kUnpainted, 0, kHeight), -1);
    EXPECT_EQ(PixelOf(image, 17, 8), kWhite);
    EXPECT_TRUE(SameColumns(image, NameAlone(entry.nameId, kBlack, kWhite), 16))
        << "the name of string " << entry.nameId << " at x = 20";
}

INSTANTIATE_TEST_SUITE_P(
    Positions, ColourEntryTest,
    ::testing::Values(EntryCase{"White", 0, RGB(255, 255, 255), IDS_COLOUR_WHITE},
                      EntryCase{"Blue", 1, RGB(0, 0, 255), IDS_COLOUR_BLUE},
                      EntryCase{"Green", 2, RGB(0, 255, 0), IDS_COLOUR_GREEN},
                      EntryCase{"Cyan", 3, RGB(0, 255, 255), IDS_COLOUR_CYAN},
                      EntryCase{"Red", 4, RGB(255, 0, 0), IDS_COLOUR_RED},
                      EntryCase{"Magenta", 5, RGB(255, 0, 255), IDS_COLOUR_MAGENTA},
                      EntryCase{"Brown", 6, RGB(128, 64, 0), IDS_COLOUR_BROWN},
                      EntryCase{"Grey", 7, RGB(128, 128, 128), IDS_COLOUR_GREY},
                      EntryCase{"NoSelection", -1, RGB(255, 255, 255), IDS_COLOUR_WHITE},
                      EntryCase{"PastTheEnd", 8, RGB(255, 255, 255), IDS_COLOUR_WHITE}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST_F(ColourListTest, SelectedEntryStandsOnTheHighlightAndKeepsItsSwatch)
{
    Canvas canvas(kWidth, kHeight, kUnpainted);
    canvas.dc.SetTextColor(RGB(1, 2, 3));
    canvas.dc.SetBkColor(RGB(4, 5, 6));
    DRAWITEMSTRUCT item = Item(canvas.dc, 6, ODA_SELECT, ODS_SELECTED);
    list.DrawItem(&item);
    const QImage image = canvas.Image();

    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    ASSERT_NE(highlight, highlightText);
    EXPECT_EQ(PixelOf(image, 8, 8), RGB(128, 64, 0));
    EXPECT_EQ(PixelOf(image, 17, 8), highlight);
    EXPECT_EQ(PixelOf(image, kWidth - 1, kHeight - 1), highlight);
    EXPECT_TRUE(SameColumns(image, NameAlone(IDS_COLOUR_BROWN, highlightText, highlight), 16));
    // The context's own colours come back afterwards.
    EXPECT_EQ(canvas.dc.GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(canvas.dc.GetBkColor(), RGB(4, 5, 6));
}

TEST_F(ColourListTest, FocusRectangleInvertsAndASecondOneRemovesIt)
{
    Canvas canvas(kWidth, kHeight, kUnpainted);
    DRAWITEMSTRUCT item = Item(canvas.dc, 4, ODA_DRAWENTIRE, 0);
    list.DrawItem(&item);
    const QImage before = canvas.Image();

    DRAWITEMSTRUCT focus = Item(canvas.dc, 4, ODA_FOCUS, ODS_FOCUS);
    list.DrawItem(&focus);
    const QImage focused = canvas.Image();
    // Dotted: every other pixel of the edge, inverted; the inside untouched.
    EXPECT_EQ(PixelOf(focused, 0, 0), kWhite); // the swatch's black corner, inverted
    EXPECT_EQ(PixelOf(focused, 1, 0), PixelOf(before, 1, 0));
    EXPECT_EQ(PixelOf(focused, 31, kHeight - 1),
              RGB(255 - GetRValue(PixelOf(before, 31, kHeight - 1)),
                  255 - GetGValue(PixelOf(before, 31, kHeight - 1)),
                  255 - GetBValue(PixelOf(before, 31, kHeight - 1))));
    EXPECT_EQ(PixelOf(focused, 8, 8), RGB(255, 0, 0));

    list.DrawItem(&focus);
    EXPECT_EQ(canvas.Image(), before);
}

TEST_F(ColourListTest, TheContextKeepsItsBrushAfterEveryEntry)
{
    Canvas canvas(kWidth, kHeight, kUnpainted);
    CBrush probe(RGB(1, 1, 1)), other(RGB(2, 2, 2));
    canvas.dc.SelectObject(&probe);
    for (int position : {0, 4, 6, -1})
    {
        DRAWITEMSTRUCT item = Item(canvas.dc, position, ODA_DRAWENTIRE, 0);
        list.DrawItem(&item);
        CBrush* selected = canvas.dc.SelectObject(&other);
        EXPECT_EQ(selected, &probe) << "after entry " << position;
        canvas.dc.SelectObject(&probe);
    }
}

TEST_F(ColourListTest, ItemHeightIsTheBitmapsForEntriesAndSelectionField)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(IDB_COLOUR_ITEM));
    BITMAP info{};
    bitmap.GetBitmap(&info);
    ASSERT_EQ(info.bmHeight, 16);

    CDialog page(IDD_BRANDING);
    ASSERT_TRUE(page.Create(IDD_BRANDING));
    ASSERT_TRUE(list.SubclassDlgItem(IDC_COLOUR, &page));
    MEASUREITEMSTRUCT measure{};
    list.MeasureItem(&measure);
    EXPECT_EQ(measure.itemHeight, 16u);
    for (int i = 0; i < COLOUR_LIST_ENTRIES; ++i)
        list.AddString("");
    EXPECT_EQ(list.GetItemHeight(-1), 16);
    for (int i = 0; i < COLOUR_LIST_ENTRIES; ++i)
        EXPECT_EQ(list.GetItemHeight(i), 16) << "entry " << i;
    EXPECT_EQ(list.CompareItem(nullptr), 0);
    page.DestroyWindow();
}

// A 16 x 16 swatch of `colour` with its black outline somewhere in the picture.
bool HasSwatch(const QImage& image, COLORREF colour)
{
    for (int y = 0; y + 15 < image.height(); ++y)
        for (int x = 0; x + 15 < image.width(); ++x)
            if (PixelOf(image, x, y) == kBlack && PixelOf(image, x + 15, y) == kBlack &&
                PixelOf(image, x, y + 15) == kBlack && PixelOf(image, x + 15, y + 15) == kBlack &&
                PixelOf(image, x + 1, y + 1) == colour && PixelOf(image, x + 8, y + 8) == colour &&
                PixelOf(image, x + 14, y + 14) == colour && PixelOf(image, x + 16, y + 8) != kBlack)
                return true;
    return false;
}

TEST_F(ColourListTest, SelectionFieldShowsWhiteWithoutASelection)
{
    CDialog page(IDD_BRANDING);
    ASSERT_TRUE(page.Create(IDD_BRANDING));
    ASSERT_TRUE(list.SubclassDlgItem(IDC_COLOUR, &page));
    for (int i = 0; i < COLOUR_LIST_ENTRIES; ++i)
        list.AddString("");

    list.SetCurSel(-1);
    QImage field = ownertest::Render(&list);
    EXPECT_TRUE(HasSwatch(field, kWhite));

    list.SetCurSel(4);
    field = ownertest::Render(&list);
    EXPECT_TRUE(HasSwatch(field, RGB(255, 0, 0)));
    EXPECT_FALSE(HasSwatch(field, kWhite));

    list.SetCurSel(0);
    EXPECT_TRUE(HasSwatch(ownertest::Render(&list), kWhite));
    page.DestroyWindow();
}

// The list as the owner meets it on the page: focused, picked with the arrow keys, dropped, and on
// a high-density screen.
class ColourListOnThePage : public ColourListTest
{
protected:
    void SetUp() override
    {
        ColourListTest::SetUp();
        ASSERT_TRUE(page.Create(IDD_BRANDING));
        ASSERT_TRUE(list.SubclassDlgItem(IDC_COLOUR, &page));
        for (int i = 0; i < COLOUR_LIST_ENTRIES; ++i)
            list.AddString("");
        combo = qobject_cast<QComboBox*>(platform::WidgetOf(list.m_hWnd));
        ASSERT_NE(combo, nullptr);
        QWidget* window = combo->window();
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        list.SetFocus();
        QApplication::processEvents();
    }
    void TearDown() override { page.DestroyWindow(); }

    // The selection field as the screen shows it, at `ratio` device pixels per pixel.
    QImage Field(qreal ratio = 1.0)
    {
        QPixmap picture(combo->size() * ratio);
        picture.setDevicePixelRatio(ratio);
        combo->render(&picture);
        return picture.toImage().convertToFormat(QImage::Format_RGB32);
    }

    CDialog page{IDD_BRANDING};
    QComboBox* combo = nullptr;
};

bool HasColour(const QImage& image, COLORREF colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (PixelOf(image, x, y) == colour)
                return true;
    return false;
}

TEST_F(ColourListOnThePage, TheFocusedFieldShowsTheEntryPickedWithTheArrowKeys)
{
    ASSERT_TRUE(combo->hasFocus());
    list.SetCurSel(0);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(list.GetCurSel(), 4);
    const QImage field = Field();
    // The entry, its name on the highlight, and the focus rectangle over them: one drawing. (The
    // focus rectangle's dots cross the swatch's outline, so its inside is counted.)
    int red = 0;
    for (int y = 0; y < field.height(); ++y)
        for (int x = 0; x < field.width(); ++x)
            red += PixelOf(field, x, y) == RGB(255, 0, 0) ? 1 : 0;
    EXPECT_GE(red, 14 * 14) << "the Red swatch while focused";
    EXPECT_TRUE(HasColour(field, GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_TRUE(HasColour(field, GetSysColor(COLOR_HIGHLIGHTTEXT))) << "the name on the highlight";
}

TEST_F(ColourListOnThePage, TheDroppedListIsTheTemplatesHeightAndScrolls)
{
    list.ShowDropDown(TRUE);
    QApplication::processEvents();
    ASSERT_TRUE(list.GetDroppedState());
    // 56 dialog units with the selection field: four entries of 16 pixels, and a scroll bar to
    // the other four.
    const int dropped =
        platform::DialogRectToPixels(platform::DialogBaseUnits(combo->font()), 0, 0, 0, 56)
            .height();
    EXPECT_LE(combo->view()->height() + combo->height(), dropped + 4);
    EXPECT_EQ(combo->maxVisibleItems(), (dropped - combo->height()) / 16);
    EXPECT_TRUE(combo->view()->verticalScrollBar()->isVisible());
    list.ShowDropDown(FALSE);
}

// On a screen of twice the density the entry is drawn at that density, not drawn small and blown
// up: its name has detail finer than a pixel of the 1996 screen.
TEST_F(ColourListOnThePage, EntriesAreDrawnAtTheScreensPixelRatio)
{
    list.SetCurSel(4);
    combo->clearFocus();
    const QImage sharp = Field(2.0);
    // The swatch: red inside (14 x 14 pixels, 28 x 28 device pixels), and one pixel of outline is
    // two device pixels of black.
    QPoint inside(-1, -1);
    for (int y = 0; y < sharp.height() && inside.x() < 0; ++y)
        for (int x = 0; x < sharp.width() && inside.x() < 0; ++x)
            if (PixelOf(sharp, x, y) == RGB(255, 0, 0))
                inside = QPoint(x, y);
    ASSERT_GE(inside.x(), 3) << "no red swatch";
    EXPECT_EQ(PixelOf(sharp, inside.x() + 27, inside.y() + 27), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(sharp, inside.x() - 1, inside.y() - 1), kBlack);
    EXPECT_EQ(PixelOf(sharp, inside.x() - 2, inside.y() - 2), kBlack);
    EXPECT_NE(PixelOf(sharp, inside.x() - 3, inside.y() - 3), kBlack);
    // The name, right of the swatch: some 2 x 2 block of device pixels is not one colour.
    bool finer = false;
    for (int y = inside.y() - 2; y + 1 < inside.y() + 30 && !finer; y += 2)
        for (int x = inside.x() + 36; x + 1 < inside.x() + 120 && x + 1 < sharp.width() && !finer;
             x += 2)
            finer = sharp.pixel(x, y) != sharp.pixel(x + 1, y) ||
                    sharp.pixel(x, y) != sharp.pixel(x, y + 1) ||
                    sharp.pixel(x, y) != sharp.pixel(x + 1, y + 1);
    EXPECT_TRUE(finer) << "the name was drawn at one pixel per pixel and scaled";
}
} // namespace
