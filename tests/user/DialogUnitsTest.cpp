// Templates come out at the pixel sizes that the dialog font's base units give.
#include "platform/user/application/Afx.h"
#include "platform/user/dialogs/internal/DialogUnits.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"
#include "tests/user/TestTemplates.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QWidget>

#include <gtest/gtest.h>

namespace
{
using platform::BaseUnits;

TEST(DialogUnits, BaseUnitsOfTheDialogFontAreThoseOfAnEightPointSansSerif)
{
    kvltest::TestApplication();
    const BaseUnits units = platform::DialogBaseUnits(platform::DialogFont("MS Sans Serif", 8));
    // The period font gave 6 x 13 at 96 dpi; a sans-serif of the same size lies close to it.
    EXPECT_GE(units.x, 5);
    EXPECT_LE(units.x, 8);
    EXPECT_GE(units.y, 11);
    EXPECT_LE(units.y, 16);
    const BaseUnits bigger = platform::DialogBaseUnits(platform::DialogFont("MS Sans Serif", 10));
    EXPECT_GT(bigger.y, units.y);
}

// Texts laid out for the period's dialog font wrap and clip in a wider one, so the dialog font is
// the one with the period's widths.
TEST(DialogUnits, DialogFontHasThePeriodsAverageWidth)
{
    kvltest::TestApplication();
    const QFont font = platform::DialogFont("MS Sans Serif", 8);
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans"))
        << "fonts-liberation is missing (scripts/install-deps installs it)";
    const BaseUnits units = platform::DialogBaseUnits(font);
    // The period font's base units at 96 dpi, so a template comes out at the period's size.
    EXPECT_EQ(units.x, 6);
    EXPECT_EQ(units.y, 13);
    // A line of the font fits the height of a one-line control (8 dialog units).
    EXPECT_LE(QFontMetrics(font).lineSpacing(), platform::MulDiv(8, units.y, 8));
    // Running text as wide as the period font's: the reminder's first paragraph in the two
    // lines of its 230 dialog units.
    const QRect paragraph = QFontMetrics(font).boundingRect(
        platform::DialogRectToPixels(units, 0, 0, 230, 16), Qt::TextWordWrap,
        QStringLiteral("Although you have chosen not to brand your computer at this time, you are "
                       "strongly advised to do so soon. Branding provides proof of ownership."));
    EXPECT_LE(paragraph.height(), platform::MulDiv(16, units.y, 8));
}

TEST(DialogUnits, ConversionRoundsEachMeasureLikeMulDiv)
{
    struct Case
    {
        const char* name;
        BaseUnits units;
        int x, y, cx, cy;
        int px, py, pcx, pcy;
    };
    const Case cases[] = {
        {"period font", {6, 13}, 217, 181, 61, 14, 326, 294, 92, 23},
        {"rounds halves up", {7, 15}, 2, 4, 6, 12, 4, 8, 11, 23},
        {"zero", {6, 13}, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const QRect rect = platform::DialogRectToPixels(c.units, c.x, c.y, c.cx, c.cy);
        EXPECT_EQ(rect, QRect(c.px, c.py, c.pcx, c.pcy)) << c.name;
    }
    EXPECT_EQ(platform::MulDiv(-5, 3, 2), -8); // half away from zero
}

TEST(DialogUnits, DialogAndControlsArePlacedFromTheTemplate)
{
    kvltest::TestApplication();
    kvltest::RegisterTestTemplates();
    const BaseUnits units = platform::DialogBaseUnits(platform::DialogFont("MS Sans Serif", 8));
    const platform::DialogTemplate* tpl = platform::FindDialogTemplate(kvltest::kFormDialog);
    ASSERT_NE(tpl, nullptr);

    kvltest::Scenario scenario;
    scenario.Expect(
        kvltest::DialogWindow(kvltest::kFormDialog),
        [&](kvltest::Window& w)
        {
            const QRect client = platform::DialogRectToPixels(units, 0, 0, tpl->cx, tpl->cy);
            EXPECT_EQ(platform::WidgetOf(w.Handle())->size(), client.size());
            for (const platform::DialogItem& item : tpl->items)
            {
                if (item.id == IDC_STATIC)
                    continue;
                EXPECT_EQ(w.Control(item.id)->geometry(),
                          platform::DialogRectToPixels(units, item.x, item.y, item.cx, item.cy))
                    << "control " << item.id;
            }
            w.Press(kvltest::Key::Escape);
        });
    CDialog dialog(kvltest::kFormDialog);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    scenario.Finish();
}
} // namespace
