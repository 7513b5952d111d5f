// The pictures of every dialog at every pixel ratio a desktop offers: each stands where it stands
// at 1x, scaled by the ratio, and covers no other control. The ratio is fixed when the toolkit
// starts, so each ratio is measured by this program started again with QT_SCALE_FACTOR.
#include "app/res/Resource.h"
#include "platform/user/application/Afx.h"
#include "platform/user/dialogs/MessageBox.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "tests/support/Programs.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Every template that shows a picture.
constexpr UINT kDialogs[] = {IDD_WELCOME, IDD_REMINDER, IDD_PROGRESS, IDD_FALLBACK_PASSWORD};

// A device rectangle as (left, top, right, bottom), right and bottom past the last pixel.
struct Box
{
    int left, top, right, bottom;
};

// Where the window shows `label`'s picture, in device pixels of its client area: the pixels that
// change when the picture is taken away.
Box DrawnPicture(QWidget* client, QLabel* label)
{
    const QImage with = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPixmap picture = label->pixmap();
    label->setPixmap(QPixmap());
    const QImage without = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    label->setPixmap(picture);
    Box box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
            {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

QRect DeviceRect(const QRect& logical, qreal ratio)
{
    return QRect(QPoint(qRound(logical.left() * ratio), qRound(logical.top() * ratio)),
                 QPoint(qRound((logical.right() + 1) * ratio) - 1,
                        qRound((logical.bottom() + 1) * ratio) - 1));
}

// Prints the place of each picture of `window` ("picture ID INDEX LEFT TOP RIGHT BOTTOM", and its
// control's rectangle as "control ..."), and checks that it covers no other control: it stays off
// a group box's frame, wholly inside the box or wholly outside.
void ReportPictures(QWidget* window, unsigned id)
{
    int index = 0;
    for (QLabel* label : window->findChildren<QLabel*>())
    {
        if (label->pixmap().isNull())
            continue;
        QWidget* client = label->parentWidget();
        const qreal ratio = client->devicePixelRatioF();
        const Box drawn = DrawnPicture(client, label);
        ASSERT_LT(drawn.left, drawn.right) << id << ": picture " << index << " not drawn";
        const QRect picture(QPoint(drawn.left, drawn.top),
                            QPoint(drawn.right - 1, drawn.bottom - 1));
        const QRect control = DeviceRect(label->geometry(), ratio);
        std::printf("picture %u %d %d %d %d %d\n", id, index, drawn.left, drawn.top, drawn.right,
                    drawn.bottom);
        std::printf("control %u %d %d %d %d %d\n", id, index, control.left(), control.top(),
                    control.right() + 1, control.bottom() + 1);
        EXPECT_TRUE(control.contains(picture))
            << id << ": picture " << index << " drawn outside its control";
        for (QWidget* other : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        {
            if (other == label || !other->isVisible())
                continue;
            const QRect area = DeviceRect(other->geometry(), ratio);
            if (qobject_cast<QGroupBox*>(other) != nullptr)
            {
                // The frame is two pixels deep on each side.
                const int frame = qCeil(2 * ratio);
                const QRect inside = area.adjusted(frame, frame, -frame, -frame);
                EXPECT_TRUE(!picture.intersects(area) || inside.contains(picture))
                    << id << ": picture " << index << " crosses the group box's frame";
            }
            else
            {
                EXPECT_FALSE(picture.intersects(area))
                    << id << ": picture " << index << " covers " << other->metaObject()->className()
                    << " " << other->objectName().toStdString();
            }
        }
        ++index;
    }
    EXPECT_GT(index, 0) << id << ": no picture";
}

// Run by the test below in a process of its own, at the ratio it is started with: every dialog
// with a picture, and a message box with its icon (reported as 0).
TEST(PicturesAtThisRatio, StandClearOfTheOtherControls)
{
    if (std::getenv("KVL_PICTURES_REPORT") == nullptr)
        GTEST_SKIP() << "run by PicturesAtEveryRatio";
    kvltest::TestApplication();
    for (const UINT id : kDialogs)
    {
        CDialog dialog(id);
        ASSERT_TRUE(dialog.Create(id)) << id;
        QWidget* window = platform::WidgetOf(dialog.m_hWnd);
        ASSERT_NE(window, nullptr);
        window->show();
        QApplication::processEvents();
        ReportPictures(window, id);
        dialog.DestroyWindow();
    }
    kvltest::Scenario scenario;
    scenario.Expect(kvltest::MessageBoxWindow("Branding"),
                    [](kvltest::Window& w)
                    {
                        QWidget* window = platform::WidgetOf(w.Handle());
                        ASSERT_NE(window, nullptr);
                        ReportPictures(window, 0);
                        w.Press(kvltest::Key::Enter);
                    });
    platform::ShowMessageBox(nullptr, "Please enter the owner's name.", "Branding",
                             MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(scenario.Finish()) << scenario.Transcript();
}

std::string SelfPath()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// Each picture's drawn place and its control's rectangle, at one ratio, by dialog and index.
struct Placed
{
    Box drawn, control;
};

std::map<std::pair<unsigned, int>, Placed> PicturesAt(double ratio)
{
    std::ostringstream command;
    command << "QT_SCALE_FACTOR=" << ratio << " KVL_PICTURES_REPORT=1 "
            << kvltest::Quote(SelfPath())
            << " --gtest_filter=PicturesAtThisRatio.StandClearOfTheOtherControls 2>&1";
    const kvltest::Result result = kvltest::Run(command.str());
    EXPECT_EQ(result.status, 0) << "at " << ratio << ":\n" << result.output;
    std::map<std::pair<unsigned, int>, Placed> pictures;
    std::istringstream lines(result.output);
    std::string word;
    while (lines >> word)
    {
        if (word != "picture" && word != "control")
            continue;
        unsigned id = 0;
        int index = 0;
        Box box{};
        if (lines >> id >> index >> box.left >> box.top >> box.right >> box.bottom)
            (word == "picture" ? pictures[{id, index}].drawn : pictures[{id, index}].control) = box;
    }
    return pictures;
}

void Expect(double ratio, std::pair<unsigned, int> key, const char* what, const Box& at,
            const Box& at1, double tolerance)
{
    const auto near = [ratio, tolerance](int measured, int single)
    { return std::abs(measured - single * ratio) <= tolerance; };
    EXPECT_TRUE(near(at.left, at1.left) && near(at.top, at1.top) && near(at.right, at1.right) &&
                near(at.bottom, at1.bottom))
        << "at " << ratio << ": dialog " << key.first << " " << what << " " << key.second << " at ("
        << at.left << ", " << at.top << ")-(" << at.right << ", " << at.bottom << "), at 1x ("
        << at1.left << ", " << at1.top << ")-(" << at1.right << ", " << at1.bottom << ")";
}

TEST(PicturesAtEveryRatio, StandWhereTheyStandAtOneTimesTheRatio)
{
    const auto single = PicturesAt(1.0);
    ASSERT_FALSE(single.empty());
    for (const double ratio : {1.25, 1.5, 1.75, 2.0})
    {
        const auto scaled = PicturesAt(ratio);
        EXPECT_EQ(scaled.size(), single.size()) << "at " << ratio;
        for (const auto& [key, at1] : single)
        {
            const auto found = scaled.find(key);
            if (found == scaled.end())
            {
                ADD_FAILURE() << "at " << ratio << ": dialog " << key.first << " picture "
                              << key.second << " missing";
                continue;
            }
            // The control within a device pixel; what its picture inks within a pixel of the
            // dialog and one device pixel more (an icon's form of another size, drawn smooth,
            // has edges of its own: faint pixels where the 1x form has none).
            Expect(ratio, key, "control", found->second.control, at1.control, 1.0);
            Expect(ratio, key, "picture", found->second.drawn, at1.drawn, ratio + 1.0);
        }
    }
}
} // namespace
