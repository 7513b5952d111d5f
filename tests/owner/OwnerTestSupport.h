// What the owner tests share: the emulated machine driven through kvlmachine, the firmware
// record put in place, and pixels read back from windows and device contexts.
#pragma once

#include "platform/user/application/Afx.h"
#include "tests/support/Programs.h"
#include "tests/support/Scenario.h"

#include <QImage>

#include <functional>
#include <string>

class CBranding;

namespace ownertest
{
// kvlmachine on the test's image, a factory-fresh image: tests/support/Programs.h.
using kvltest::FreshMachine;
using kvltest::Machine;
// Stores `record` as the owner details record, as a first branding writes it.
void StoreRecord(const CString& record);

// Runs a sheet ("Korvel Markwise", no Apply) with `page`; `steps` run while it shows, then the
// sheet is cancelled unless the steps closed it. More windows may be expected on the scenario
// first (`more`); previews may open.
void RunSheet(CBranding& page, const std::function<void(kvltest::Window&)>& steps,
              const std::function<void(kvltest::Scenario&)>& more = nullptr);

// A window as it shows, rendered off-screen.
QImage Render(CWnd* wnd);
inline COLORREF PixelOf(const QImage& image, int x, int y)
{
    const QRgb value = image.pixel(x, y);
    return RGB(qRed(value), qGreen(value), qBlue(value));
}
// The first row in [top, bottom) holding a pixel of `colour` between x = left and right; -1 when
// none does.
int FirstRowOf(const QImage& image, COLORREF colour, int top, int bottom, int left = 0,
               int right = -1);
// The last column in [left, right) holding a pixel of `colour` between y = top and bottom; -1.
int LastColumnOf(const QImage& image, COLORREF colour, int top, int bottom, int left = 0,
                 int right = -1);
// The colours other than `allowed` found in a band of rows, as "x,y: r,g,b" (first few).
std::string ForeignPixels(const QImage& image, int top, int bottom,
                          std::initializer_list<COLORREF> allowed);

// A memory device context over a bitmap of its own, for drawing calls made directly.
class Canvas
{
public:
    Canvas(int width, int height, COLORREF fill);
    CDC dc;
    CBitmap bitmap;
    int width, height;
    QImage Image() const;
};
} // namespace ownertest
