// The welcome, reminder and progress dialogs, driven as the owner drives them.
#include "app/res/Resource.h"
#include "app/shell/ProgressDlg.h"
#include "app/shell/ReminderDlg.h"
#include "app/shell/WelcomeDlg.h"
#include "platform/user/dialogs/internal/DialogUnits.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "platform/user/gdi/internal/BitmapFile.h"
#include "platform/user/gdi/ResourceLoad.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using kvltest::Key;
using kvltest::Window;

// What the owner does in the reminder, once Brand Later opened it.
enum class ReminderAnswer
{
    None, // Brand Later is not pressed
    Ok,
    Enter,
    Escape,
    CloseBox
};

// One row of the welcome test: what is done in the reminder, what is done in the welcome dialog
// after that, and the code DoModal must return.
struct WelcomeCase
{
    const char* name;
    // Not called when the reminder is acknowledged with OK or Enter, since the welcome dialog has
    // then closed; such rows still have to fill it.
    std::function<void(Window&)> inWelcome; // after Brand Later, when one was pressed
    ReminderAnswer reminder;
    int result; // of the welcome dialog
};

// Runs as the reminder's scenario step. Each answer but None has to close the reminder, or the
// click on Brand Later that opened it would not return.
void Answer(Window& reminder, ReminderAnswer answer)
{
    EXPECT_EQ(reminder.Caption(), "Information");
    switch (answer)
    {
    case ReminderAnswer::Ok:
        reminder.Click(IDOK);
        break;
    case ReminderAnswer::Enter:
        reminder.Press(Key::Enter);
        break;
    case ReminderAnswer::Escape:
        reminder.Press(Key::Escape);
        break;
    case ReminderAnswer::CloseBox:
        reminder.Close();
        break;
    case ReminderAnswer::None:
        break;
    }
}

class WelcomePaths : public ::testing::TestWithParam<WelcomeCase>
{
protected:
    // The application object has to exist before a test creates its first window.
    void SetUp() override { kvltest::TestApplication(); }
};

// Both windows' steps are registered first, because DoModal blocks until the welcome dialog has
// closed. The steps run inside that call, so they can hold the row by reference.
TEST_P(WelcomePaths, EndAsTheOwnerChose)
{
    const WelcomeCase& c = GetParam();
    kvltest::Scenario scenario;
    scenario.Expect(kvltest::DialogWindow(IDD_WELCOME),
                    [&c](Window& w)
                    {
                        EXPECT_EQ(w.Caption(), "Registration Document");
                        // The focus is checked before anything is clicked, as it is what makes a
                        // bare Enter mean Brand Now.
                        EXPECT_EQ(platform::WidgetOf(w.Handle())->focusWidget(), w.Control(IDOK))
                            << "Brand Now has the focus";
                        if (c.reminder != ReminderAnswer::None)
                        {
                            // The reminder is modal: it opens, is answered by its own step and
                            // closes, all within this click. The next line already sees the
                            // outcome.
                            w.Click(IDC_BRAND_LATER);
                            // OK and Enter accept the reminder and end the welcome dialog too;
                            // Escape and the close box go back to it.
                            const bool acknowledged = c.reminder == ReminderAnswer::Ok ||
                                                      c.reminder == ReminderAnswer::Enter;
                            EXPECT_EQ(w.StillOpen(), !acknowledged);
                            // The welcome window is gone here, so no further step may use it.
                            if (acknowledged)
                                return;
                        }
                        c.inWelcome(w);
                    });
    // The reminder is expected just in the rows that press Brand Later.
    if (c.reminder != ReminderAnswer::None)
        scenario.Expect(kvltest::DialogWindow(IDD_REMINDER),
                        [&c](Window& w) { Answer(w, c.reminder); });

    CWelcomeDlg welcome(nullptr);
    // An acknowledged reminder ends the welcome dialog with IDCANCEL, the same code that Escape
    // gives, so the result alone does not tell the two apart.
    EXPECT_EQ(welcome.DoModal(), c.result);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

void BrandNow(Window& w)
{
    w.Click(IDOK);
}
void PressEnter(Window& w)
{
    w.Press(Key::Enter);
}
void PressEscape(Window& w)
{
    w.Press(Key::Escape);
}

// In BrandLaterThenOk the BrandNow step is a filler that does not run. In
// BrandLaterThenEscapeGoesBack it does: the reminder is dismissed, the welcome dialog is still
// open, and Brand Now ends it with IDOK. The row's name becomes part of the test's name, so it
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, WelcomePaths,
    ::testing::Values(
        WelcomeCase{"BrandNow", BrandNow, ReminderAnswer::None, IDOK},
        WelcomeCase{"EnterIsBrandNow", PressEnter, ReminderAnswer::None, IDOK},
        WelcomeCase{"EscapeEndsWithoutReminder", PressEscape, ReminderAnswer::None, IDCANCEL},
        WelcomeCase{"BrandLaterThenOk", BrandNow, ReminderAnswer::Ok, IDCANCEL},
        WelcomeCase{"BrandLaterThenEnter", BrandNow, ReminderAnswer::Enter, IDCANCEL},
        WelcomeCase{"BrandLaterThenEscapeGoesBack", BrandNow, ReminderAnswer::Escape, IDOK},
        WelcomeCase{"BrandLaterThenCloseBoxGoesBack", BrandNow, ReminderAnswer::CloseBox, IDOK},
        WelcomeCase{"BackFromReminderThenEscape", PressEscape, ReminderAnswer::Escape, IDCANCEL}),
    [](const ::testing::TestParamInfo<WelcomeCase>& info) { return std::string(info.param.name); });

// The reminder may be shown any number of times while the welcome dialog is open.
TEST(Welcome, ReminderAgainAndAgain)
{
    kvltest::TestApplication();
    kvltest::Scenario scenario;
    scenario.Expect(kvltest::DialogWindow(IDD_WELCOME),
                    [](Window& w)
                    {
                        // Each click returns once its reminder is closed, so the three clicks meet
                        // the three reminder steps below in order.
                        w.Click(IDC_BRAND_LATER);
                        w.Click(IDC_BRAND_LATER);
                        w.Click(IDC_BRAND_LATER);
                    });
    scenario.Expect(kvltest::DialogWindow(IDD_REMINDER), [](Window& w) { w.Press(Key::Escape); });
    scenario.Expect(kvltest::DialogWindow(IDD_REMINDER), [](Window& w) { w.Close(); });
    // OK has to be the last answer: it closes the welcome dialog as well, and a later click would
    // have no window.
    scenario.Expect(kvltest::DialogWindow(IDD_REMINDER), [](Window& w) { w.Click(IDOK); });
    CWelcomeDlg welcome(nullptr);
    EXPECT_EQ(welcome.DoModal(), IDCANCEL);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

// The welcome dialog is answered with its buttons only; the reminder has a close box.
TEST(Welcome, NoCloseBox)
{
    kvltest::TestApplication();
    // The flags are copied out while each window is open and compared once both have closed.
    Qt::WindowFlags welcomeFlags;
    Qt::WindowFlags reminderFlags;
    kvltest::Scenario scenario;
    scenario.Expect(kvltest::DialogWindow(IDD_WELCOME),
                    [&](Window& w)
                    {
                        welcomeFlags = platform::WidgetOf(w.Handle())->windowFlags();
                        w.Click(IDC_BRAND_LATER);
                    });
    scenario.Expect(kvltest::DialogWindow(IDD_REMINDER),
                    [&](Window& w)
                    {
                        reminderFlags = platform::WidgetOf(w.Handle())->windowFlags();
                        // Acknowledging the reminder ends the welcome dialog too, so its DoModal
                        // returns without another step.
                        w.Click(IDOK);
                    });
    CWelcomeDlg welcome(nullptr);
    welcome.DoModal();
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
    EXPECT_FALSE(welcomeFlags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(welcomeFlags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(reminderFlags & Qt::WindowCloseButtonHint);
}

// Searches the children at all depths and wants the exact text; null when no label has it. It
// serves for the progress text, which has no control id of its own to look up.
QLabel* LabelWithText(QWidget* window, const QString& text)
{
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// The progress window is on screen, painted, the moment Create returns: the firmware writes
// that follow hold the thread, so no later paint could show it.
TEST(Progress, PaintedCentredWhenCreateReturns)
{
    kvltest::TestApplication();
    CProgressDlg progress(nullptr);
    // Create is used in place of DoModal because the window is modeless: the caller goes on
    // working while it shows.
    ASSERT_TRUE(progress.Create());
    // No event is processed from here on, as during the writes.
    QWidget* widget = platform::WidgetOf(progress.m_hWnd);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(progress.IsWindowVisible());

    CString caption;
    progress.GetWindowText(caption);
    EXPECT_STREQ(caption, "Please Wait");

    QLabel* text = LabelWithText(widget, "Fingerprinting taking place - Do not switch off");
    ASSERT_NE(text, nullptr);
    // The icon is found as the label that is not the text. This relies on the window having two
    // labels; with a third, the last one found would be taken.
    QLabel* icon = nullptr;
    for (QLabel* label : widget->findChildren<QLabel*>())
        if (label != text)
            icon = label;
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull()) << "the warning icon";

    QScreen* screen = widget->screen();
    ASSERT_NE(screen, nullptr);
    // The frame's centre is used, not the client area's, since a title bar would shift the two
    // apart.
    const QPoint centre = widget->frameGeometry().center();
    const QPoint screenCentre = screen->availableGeometry().center();
    // Within the frame the window system adds once the window shows.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 1)
        << "window at " << centre.x() << "," << centre.y() << ", screen centre at "
        << screenCentre.x() << "," << screenCentre.y();

    // What the screen shows now: the warning icon's yellow and the text's dark pixels.
    const QImage shown = screen->grabWindow(widget->winId()).toImage();
    // Some window systems do not let a program read the screen and give a null image; the test
    // then stops here and does not count pixels.
    ASSERT_FALSE(shown.isNull());
    // Counts the pixels of an area that meet a condition. The area is cut to the image first, so
    // that no pixel outside it is asked for; QRect's bottom and right are the last row and column
    // inside, hence the <= in the loops.
    auto count = [&shown](QRect area, auto predicate)
    {
        int n = 0;
        area = area.intersected(shown.rect());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += predicate(shown.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    // Pure yellow (255, 255, 0) passes; white fails on its blue and a grey background on its red
    // or blue.
    const int yellow = count(icon->geometry(), [](const QColor& c)
                             { return c.red() > 200 && c.green() > 180 && c.blue() < 80; });
    // Lightness runs from 0 for black to 255 for white, so below 80 takes the letters and leaves a
    // light background out. Text smoothing makes paler edge pixels, which are not counted.
    const int dark = count(text->geometry(), [](const QColor& c) { return c.lightness() < 80; });
    // The limit of 20 is far below what a drawn icon has, yet above a few stray pixels, so the
    // check does not hang on the exact picture.
    EXPECT_GT(yellow, 20) << "the icon is painted";
    EXPECT_GT(dark, 20) << "the text is painted";

    // The test created this modeless window and has to destroy it itself; no DoModal does so.
    progress.DestroyWindow();
    EXPECT_FALSE(IsWindow(progress.m_hWnd));
    // Let the window go for good before the next test opens one.
    QCoreApplication::processEvents();
}

// One row holds the expected layout of a template: its font size, its client size and one
// control's rectangle. The measures are in dialog units, not pixels.
struct TemplateCase
{
    const char* name;
    UINT id;
    int pointSize;
    int cx, cy;
    int controlId; // a control and its place in dialog units (the progress text: by its text)
    int x, y, w, h;
};

class TemplateSizes : public ::testing::TestWithParam<TemplateCase>
{
protected:
    void SetUp() override { kvltest::TestApplication(); }
};

// Every measure of a template comes out in pixels of the dialog font's base units.
TEST_P(TemplateSizes, DialogUnitsToPixels)
{
    // The expected pixels are worked out from the row and the font; the shown ones are measured on
    // the real window. The two must agree exactly.
    const TemplateCase& c = GetParam();
    const platform::BaseUnits units =
        platform::DialogBaseUnits(platform::DialogFont("MS Sans Serif", c.pointSize));
    // In a Win32 dialog a horizontal unit is a quarter of the base width and a vertical one an
    // eighth of the base height. With base units of 8 by 16, the progress text at 41, 23 would
    // stand at pixel 82, 46.
    const QRect client = platform::DialogRectToPixels(units, 0, 0, c.cx, c.cy);
    const QRect control = platform::DialogRectToPixels(units, c.x, c.y, c.w, c.h);

    QSize shownSize;
    QRect shownControl;
    // Size and geometry are copied before Escape closes the dialog, as its widgets cannot be
    // relied on afterwards. size() leaves out the window frame, which matches the client size in
    // the template.
    auto measure = [&](Window& w)
    {
        shownSize = platform::WidgetOf(w.Handle())->size();
        shownControl = w.Control(c.controlId)->geometry();
        w.Press(Key::Escape);
    };
    // The progress window is modeless and no scenario step drives it, so it is created, measured
    // and destroyed directly.
    if (c.id == IDD_PROGRESS)
    {
        CProgressDlg progress(nullptr);
        ASSERT_TRUE(progress.Create());
        QWidget* widget = platform::WidgetOf(progress.m_hWnd);
        shownSize = widget->size();
        QLabel* text = LabelWithText(widget, "Fingerprinting taking place - Do not switch off");
        ASSERT_NE(text, nullptr);
        shownControl = text->geometry();
        progress.DestroyWindow();
        QCoreApplication::processEvents();
    }
    else
    {
        kvltest::Scenario scenario;
        scenario.Expect(kvltest::DialogWindow(c.id), measure);
        // A plain CDialog is built on the template, so the measures come from the template alone
        // and not from code in the dialog's own class.
        CDialog dialog(c.id, nullptr);
        dialog.DoModal();
        EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
    }
    EXPECT_EQ(shownSize, client.size());
    EXPECT_EQ(shownControl, control);
    // The base units are those of a readable font at this size, not a degenerate one.
    EXPECT_GE(units.x, c.pointSize - 3);
    // At 8 points the base units must be at least 5 by 11, at 10 points at least 7 by 13. Without
    // this, a broken font could shrink both sides of the comparisons above and they would still
    // agree.
    EXPECT_GE(units.y, c.pointSize + 3);
}

// The progress row uses 10 points and the others 8, so two sets of base units are tried.
INSTANTIATE_TEST_SUITE_P(Templates, TemplateSizes,
                         ::testing::Values(TemplateCase{"Welcome", IDD_WELCOME, 8, 217, 181,
                                                        IDC_BRAND_LATER, 117, 154, 63, 14},
                                           TemplateCase{"Reminder", IDD_REMINDER, 8, 259, 151, IDOK,
                                                        104, 130, 50, 14},
                                           TemplateCase{"Progress", IDD_PROGRESS, 10, 195, 56,
                                                        IDC_STATIC, 41, 23, 139, 12}),
                         [](const ::testing::TestParamInfo<TemplateCase>& info)
                         { return std::string(info.param.name); });
// Every bitmap and icon has its form for screens of twice the density, drawn at twice the size;
// the layer picks it for a pixel ratio above 1, and keeps the 1x form otherwise.
TEST(Bitmaps, EveryPictureHasATwiceTheDensityFormPickedByPixelRatio)
{
    kvltest::TestApplication();
    for (const UINT id : {IDB_COLOUR_ITEM, IDB_LOGO_MASK, IDB_LOGO, IDB_BANNER})
    {
        const QImage single = platform::LoadBitmapResource(id, 1.0);
        const QImage twice = platform::LoadBitmapResource(id, 2.0);
        ASSERT_FALSE(single.isNull()) << id;
        ASSERT_FALSE(twice.isNull()) << id;
        EXPECT_EQ(single.devicePixelRatio(), 1.0) << id;
        EXPECT_EQ(twice.devicePixelRatio(), 2.0) << id;
        // Twice the pixels at a ratio of 2 take the same room on screen: a picture of 100 by 40
        // has a finer form of 200 by 80 that is still laid out as 100 by 40. Otherwise the layout
        // would change with the screen.
        EXPECT_EQ(twice.size(), single.size() * 2) << id;
        EXPECT_EQ(twice.deviceIndependentSize(), QSizeF(single.size())) << id;
        // Any ratio above 1 takes the finer form, not only a ratio of 2.
        for (const qreal ratio : {1.25, 1.5, 1.75})
            EXPECT_EQ(platform::LoadBitmapResource(id, ratio).devicePixelRatio(), 2.0)
                << id << " at " << ratio;
    }
    for (const UINT id : {IDI_PROGRAM, IDI_WARNING, IDI_STOP})
    {
        HICON icon = platform::LoadIconResource(id);
        ASSERT_NE(icon, nullptr) << id;
        // The 32 is a size in layout units; the pixmap has that times the ratio in pixels, so 32,
        // 64 and, at 1.5, 48.
        EXPECT_EQ(platform::IconPixmap(icon, 32, 1.0).size(), QSize(32, 32)) << id;
        const QPixmap twice = platform::IconPixmap(icon, 32, 2.0);
        EXPECT_EQ(twice.size(), QSize(64, 64)) << id;
        EXPECT_EQ(twice.devicePixelRatio(), 2.0) << id;
        EXPECT_EQ(platform::IconPixmap(icon, 32, 1.5).size(), QSize(48, 48)) << id << " at 1.5";
    }
}

// The program's bitmaps, read by the windows layer itself, are the pictures the toolkit reads from
// the same files.
TEST(Bitmaps, EveryBitmapLoadsAsTheToolkitReadsIt)
{
    kvltest::TestApplication();
    for (const UINT id : {IDB_COLOUR_ITEM, IDB_LOGO_MASK, IDB_LOGO, IDB_BANNER})
    {
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmap(id)) << id;
        // Both pictures are compared as plain 32-bit colour, whatever depth or palette the file
        // has.
        const QImage expected = QImage(QString::fromStdString(platform::BitmapResourcePath(id)))
                                    .convertToFormat(QImage::Format_RGB32);
        BITMAP info{};
        ASSERT_NE(bitmap.GetBitmap(&info), 0);
        ASSERT_EQ(QSize(info.bmWidth, info.bmHeight), expected.size()) << id;
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        // GetPixel reads through a device context, so the bitmap is selected into a memory one
        // first.
        CBitmap* previous = dc.SelectObject(&bitmap);
        int differing = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
            {
                // The two colour types order their bytes differently: pure red is 0xFFFF0000 as a
                // QRgb and 0x000000FF as a COLORREF. The pixel is therefore taken apart and
                // rebuilt before it is compared.
                const QRgb pixel = expected.pixel(x, y);
                if (dc.GetPixel(x, y) != RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)))
                    ++differing;
            }
        EXPECT_EQ(differing, 0) << "bitmap " << id;
        // The old bitmap goes back in before ours is destroyed, since a bitmap must not be deleted
        // while a context has it selected.
        dc.SelectObject(previous);
    }
}

// So are its icons: every image of each icon file, colours and transparency.
TEST(Icons, EveryIconLoadsAsTheToolkitReadsIt)
{
    kvltest::TestApplication();
    for (const UINT id : {IDI_PROGRAM, IDI_WARNING, IDI_STOP})
    {
        const QString path = QString::fromStdString(platform::IconResourcePath(id));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << id;
        // The images are matched with the reader's by position, so the decoder has to return them
        // in the order of the file.
        const std::vector<QImage> ours = platform::DecodeIconFile(file.readAll());
        QImageReader reader(path);
        // The counts must agree before the loop, which takes one image from the reader for each of
        // ours.
        ASSERT_EQ(static_cast<int>(ours.size()), reader.imageCount()) << "icon " << id;
        for (const QImage& image : ours)
        {
            // ARGB32 keeps colours that are not multiplied by alpha, so half-clear pixels compare
            // by their true colour. A failed read gives a null image, which the size check below
            // catches.
            const QImage expected = reader.read().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(image.size(), expected.size()) << "icon " << id;
            int differing = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                {
                    const QRgb a = image.pixel(x, y), b = expected.pixel(x, y);
                    // Where both are clear the colour underneath does not show.
                    if (qAlpha(a) != qAlpha(b) || (qAlpha(a) != 0 && a != b))
                        ++differing;
                }
            EXPECT_EQ(differing, 0) << "icon " << id << ", " << image.width() << " pixels wide";
            // Moves the reader on by hand, so that the next round reads the next image and not the
            // same one.
            reader.jumpToNextImage();
        }
        EXPECT_NE(platform::LoadIconResource(id), nullptr) << id;
    }
}

TEST(Icons, MalformedIconFilesDecodeToNothing)
{
    QFile file(QString::fromStdString(platform::IconResourcePath(IDI_PROGRAM)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    // The undamaged file has to decode; otherwise the empty results below would prove nothing
    // about the damage.
    ASSERT_FALSE(platform::DecodeIconFile(good).empty());
    // An icon file starts with a 6-byte header whose image count begins at byte 4. This keeps the
    // header alone and sets the count to zero.
    QByteArray noImages = good.left(6);
    noImages[4] = 0;
    QByteArray pastEnd = good; // the first image's offset past the file
    // The first directory entry starts at byte 6 and its image offset lies 12 bytes into it, at
    // byte 18, low byte first. FF and 7F make the lower half of the offset 0x7FFF, or 32767.
    pastEnd[18] = static_cast<char>(0xFF);
    pastEnd[19] = static_cast<char>(0x7F);
    QByteArray cursor = good; // type 2: a cursor file
    cursor[2] = 2;
    // The cut files try both ends: one byte short damages the image data at the end of the file,
    // while 30 bytes hold the header, one 16-byte entry and 8 bytes more. One bad image makes the
    // whole result empty, so no partial list comes back.
    for (const QByteArray& bad : {good.left(good.size() - 1), good.left(30), noImages, pastEnd,
                                  cursor, QByteArray("BM"), QByteArray()})
        EXPECT_TRUE(platform::DecodeIconFile(bad).empty()) << bad.size() << " bytes";
}
} // namespace
