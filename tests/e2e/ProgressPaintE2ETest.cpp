// The progress window on a real X server: what the screen shows while the thread is held (as by
// the firmware writes) right after Create returns, taken by another process.
#include "app/shell/ProgressDlg.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "tests/e2e/XServer.h"
#include "tests/support/TestApplication.h"

#include <QImage>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
TEST(ProgressOnXServer, ShownPaintedBeforeTheWrites)
{
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!e2e::Installed(tool))
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
    e2e::XServer server;
    ASSERT_FALSE(server.Display().empty()) << server.Error();
    // This process's windows go to that server.
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    kvltest::TestApplication();

    CProgressDlg progress(nullptr);
    ASSERT_TRUE(progress.Create());
    // From here on this process handles no event: the screen is taken by another process.
    const std::string picture = std::filesystem::temp_directory_path() /
                                ("kvl-progress-" + std::to_string(getpid()) + ".png");
    const e2e::Result taken =
        e2e::Run(server.Display(), std::string(KVL_SOURCE_DIR) + "/scripts/screenshot-x " +
                                       server.Display() + " " + picture + " 2>&1");
    ASSERT_EQ(taken.status, 0) << taken.output;
    const QImage screen(QString::fromStdString(picture));
    std::filesystem::remove(picture);
    ASSERT_FALSE(screen.isNull());

    QWidget* widget = platform::WidgetOf(progress.m_hWnd);
    ASSERT_NE(widget, nullptr);
    QLabel* icon = nullptr;
    QLabel* text = nullptr;
    for (QLabel* label : widget->findChildren<QLabel*>())
        (label->text().isEmpty() ? icon : text) = label;
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(text, nullptr);
    auto count = [&](const QLabel* label, auto predicate)
    {
        const QRect area(label->mapToGlobal(QPoint(0, 0)), label->size());
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (screen.rect().contains(x, y))
                    n += predicate(screen.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(count(icon, [](const QColor& c)
                    { return c.red() > 200 && c.green() > 180 && c.blue() < 80; }),
              20)
        << "the warning icon is on the screen";
    EXPECT_GT(count(text, [](const QColor& c) { return c.lightness() < 80; }), 20)
        << "the text is on the screen";
    progress.DestroyWindow();
}
} // namespace
