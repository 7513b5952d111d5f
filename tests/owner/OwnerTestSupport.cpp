/*
 * Puts the emulated firmware into a known state, runs a property sheet under a scenario, and turns
 * windows or device contexts into images. Render and Canvas::Image both deliver RGB32 images, so
 * the search functions read either kind through PixelOf. Those functions clamp their row band to
 * the image and scan pixel by pixel for an exact colour match.
 */
#include "tests/owner/OwnerTestSupport.h"

#include "app/firmware/Requests.h"
#include "app/owner/Branding.h"
#include "app/res/Resource.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>

#include "platform/user/dialogs/WidgetAccess.h"

#include <sstream>

namespace ownertest
{
void RunSheet(CBranding& page, const std::function<void(kvltest::Window&)>& steps,
              const std::function<void(kvltest::Scenario&)>& more)
{
    CPropertySheet sheet("Korvel Markwise");
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.AddPage(&page);
    kvltest::Scenario scenario;
    scenario.AllowModeless(IDD_PREVIEW);
    // Expectations go in before DoModal, which blocks until the sheet closes; the steps run from
    // inside that call.
    scenario.Expect(kvltest::SheetWindow(""),
                    [&](kvltest::Window& w)
                    {
                        steps(w);
                        // Steps may close the sheet themselves, so Cancel is clicked just when it
                        // is still up; otherwise DoModal would not return.
                        if (w.StillOpen())
                            w.Click(IDCANCEL);
                    });
    if (more)
        more(scenario);
    sheet.DoModal();
    scenario.Finish();
}

void StoreRecord(const CString& record)
{
    SMIDEV_BLOCK* block = AllocRequestBlock();
    ASSERT_NE(block, nullptr);
    // Before the first branding the firmware takes any password.
    EXPECT_TRUE(WriteBrandingText(nullptr, block, "", record));
    FreeRequestBlock(block);
    Machine("set status 1");
}

QImage Render(CWnd* wnd)
{
    QWidget* widget = platform::WidgetOf(wnd != nullptr ? wnd->m_hWnd : nullptr);
    if (widget == nullptr)
    {
        ADD_FAILURE() << "no window to render";
        return {};
    }
    // RGB32 carries no transparency, so images can be compared by colour alone.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int FirstRowOf(const QImage& image, COLORREF colour, int top, int bottom, int left, int right)
{
    if (right < 0 || right > image.width())
        right = image.width();
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
        for (int x = std::max(left, 0); x < right; ++x)
            if (PixelOf(image, x, y) == colour)
                return y;
    return -1;
}

int LastColumnOf(const QImage& image, COLORREF colour, int top, int bottom, int left, int right)
{
    if (right < 0 || right > image.width())
        right = image.width();
    // Columns are walked from the right, so the first hit is the last column holding the colour.
    for (int x = right - 1; x >= std::max(left, 0); --x)
        for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
            if (PixelOf(image, x, y) == colour)
                return x;
    return -1;
}

std::string ForeignPixels(const QImage& image, int top, int bottom,
                          std::initializer_list<COLORREF> allowed)
{
    std::ostringstream found;
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const COLORREF colour = PixelOf(image, x, y);
            if (std::find(allowed.begin(), allowed.end(), colour) != allowed.end())
                continue;
            // The count runs on, but the text stops after five pixels; an empty string means the
            // band held allowed colours alone.
            if (count++ < 5)
                found << x << "," << y << ": " << int(GetRValue(colour)) << ","
                      << int(GetGValue(colour)) << "," << int(GetBValue(colour)) << "; ";
        }
    return found.str();
}

Canvas::Canvas(int width, int height, COLORREF fill) : width(width), height(height)
{
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    // The bitmap must be selected before the fill, or the colour would not land in it.
    dc.SelectObject(&bitmap);
    const RECT all{0, 0, width, height};
    dc.FillSolidRect(&all, fill);
}

QImage Canvas::Image() const
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const COLORREF colour = dc.GetPixel(x, y);
            // COLORREF keeps red in its low byte and QRgb keeps blue there, so the channels are
            // taken apart and reassembled.
            image.setPixel(x, y, qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        }
    return image;
}
} // namespace ownertest
