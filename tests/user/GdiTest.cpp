// Raster operations between memory device contexts, sampled at the pixels that matter.
#include "platform/user/application/Afx.h"
#include "platform/user/dialogs/QtBridge.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"
#include "tests/user/TestTemplates.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
TEST(Gdi, MaskThenImageGivesTheLogoOnTheBackground)
{
    kvltest::TestApplication();
    CDC target, mask, image;
    CBitmap targetBits, maskBits, imageBits;
    ASSERT_TRUE(target.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(mask.CreateCompatibleDC(&target));
    ASSERT_TRUE(image.CreateCompatibleDC(&target));
    ASSERT_TRUE(targetBits.CreateCompatibleBitmap(&target, 4, 1));
    ASSERT_TRUE(maskBits.CreateCompatibleBitmap(&target, 4, 1));
    ASSERT_TRUE(imageBits.CreateCompatibleBitmap(&target, 4, 1));
    CBitmap* previous = target.SelectObject(&targetBits);
    ASSERT_NE(previous, nullptr);
    mask.SelectObject(&maskBits);
    image.SelectObject(&imageBits);

    const RECT all{0, 0, 4, 1}, left{0, 0, 2, 1}, right{2, 0, 4, 1};
    target.FillSolidRect(&all, RGB(10, 120, 200)); // the background
    mask.FillSolidRect(&left, RGB(255, 255, 255)); // white: background shows through
    mask.FillSolidRect(&right, RGB(0, 0, 0));      // black: the logo
    image.FillSolidRect(&all, RGB(0, 0, 0));
    image.FillSolidRect(&right, RGB(250, 200, 0));

    EXPECT_TRUE(target.BitBlt(0, 0, 4, 1, &mask, 0, 0, SRCAND));
    EXPECT_TRUE(target.BitBlt(0, 0, 4, 1, &image, 0, 0, SRCPAINT));
    EXPECT_EQ(target.GetPixel(0, 0), RGB(10, 120, 200));
    EXPECT_EQ(target.GetPixel(3, 0), RGB(250, 200, 0));
    EXPECT_EQ(target.GetPixel(4, 0), CLR_INVALID);

    // Out of range copies are clipped, not written past the bitmap.
    EXPECT_TRUE(target.BitBlt(3, 0, 10, 5, &image, 0, 0, SRCCOPY));
    EXPECT_EQ(target.GetPixel(3, 0), RGB(0, 0, 0));
    EXPECT_FALSE(target.BitBlt(0, 0, 1, 1, &image, 0, 0, 0x00550009)); // PATINVERT: not offered
    target.SelectObject(previous);
}

TEST(Gdi, WindowRendersToPng)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    const std::string path = std::string(std::getenv("HOME")) + "/window.png";
    std::remove(path.c_str());
    QSize rendered;
    scenario.Expect(
        kvltest::DialogWindow(kvltest::kFormDialog),
        [&](kvltest::Window& w)
        {
            std::string error;
            EXPECT_TRUE(platform::RenderWindowToPng(w.Object(), path, &error)) << error;
            rendered = QImage(QString::fromStdString(path)).size();
            EXPECT_FALSE(platform::RenderWindowToPng(w.Object(), "/nonexistent/dir/x.png", &error));
            EXPECT_NE(error.find("/nonexistent/dir/x.png"), std::string::npos);
            w.Press(kvltest::Key::Escape);
        });
    CDialog dialog(kvltest::kFormDialog);
    dialog.DoModal();
    EXPECT_FALSE(rendered.isEmpty());
}
} // namespace
