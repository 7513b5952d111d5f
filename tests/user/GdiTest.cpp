// Raster operations between memory device contexts, sampled at the pixels that matter.
#include "platform/user/application/Afx.h"
#include "platform/user/dialogs/WidgetAccess.h"
#include "platform/user/gdi/internal/BitmapFile.h"
#include "platform/user/gdi/internal/GdiInternal.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestApplication.h"
#include "tests/user/TestTemplates.h"

#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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
    // The bitmap that was selected before is kept so that it can be put back at the end:
    // targetBits is declared after the contexts and so is destroyed first, and must not still be
    // selected then.
    CBitmap* previous = target.SelectObject(&targetBits);
    ASSERT_NE(previous, nullptr);
    mask.SelectObject(&maskBits);
    image.SelectObject(&imageBits);

    // Right and bottom edges are exclusive: left covers columns 0 and 1, right covers columns 2
    // and 3.
    const RECT all{0, 0, 4, 1}, left{0, 0, 2, 1}, right{2, 0, 4, 1};
    target.FillSolidRect(&all, RGB(10, 120, 200)); // the background
    mask.FillSolidRect(&left, RGB(255, 255, 255)); // white: background shows through
    mask.FillSolidRect(&right, RGB(0, 0, 0));      // black: the logo
    image.FillSolidRect(&all, RGB(0, 0, 0));
    image.FillSolidRect(&right, RGB(250, 200, 0));

    // AND with white keeps the background (10 & 255 = 10) and with black clears it to 0; the OR
    // that follows then adds the image, which is black outside the logo (10 | 0 = 10, 0 | 250 =
    // 250). In the other order the black half of the mask would wipe out the logo.
    EXPECT_TRUE(target.BitBlt(0, 0, 4, 1, &mask, 0, 0, SRCAND));
    EXPECT_TRUE(target.BitBlt(0, 0, 4, 1, &image, 0, 0, SRCPAINT));
    EXPECT_EQ(target.GetPixel(0, 0), RGB(10, 120, 200));
    EXPECT_EQ(target.GetPixel(3, 0), RGB(250, 200, 0));
    // Column 4 is the first one past the 4-pixel bitmap.
    EXPECT_EQ(target.GetPixel(4, 0), CLR_INVALID);

    // Out of range copies are clipped, not written past the bitmap.
    EXPECT_TRUE(target.BitBlt(3, 0, 10, 5, &image, 0, 0, SRCCOPY));
    // Source pixel (0, 0) is black, so the one pixel of the copy that fits replaces the logo's
    // colour at (3, 0).
    EXPECT_EQ(target.GetPixel(3, 0), RGB(0, 0, 0));
    EXPECT_FALSE(target.BitBlt(0, 0, 1, 1, &image, 0, 0, 0x00550009)); // PATINVERT: not offered
    target.SelectObject(previous);
}

// Coordinates are logical at every pixel ratio: a 1x source on a 2x target covers each of its
// pixels with 2 x 2 device pixels; a 2x source on a 2x target keeps its own device pixels.
TEST(Gdi, CopiesBetweenPixelRatiosAreInLogicalUnits)
{
    kvltest::TestApplication();
    const QRgb untouched = qRgb(1, 2, 3), left = qRgb(200, 0, 0), right = qRgb(0, 0, 200);
    QImage target(8, 4, QImage::Format_RGB32); // 4 x 2 logical pixels
    target.setDevicePixelRatio(2);
    target.fill(untouched);
    QImage single(2, 1, QImage::Format_RGB32);
    single.setPixel(0, 0, left);
    single.setPixel(1, 0, right);
    {
        // The block ends both contexts before the target's pixels are read.
        platform::ImageDC to(target), from(single);
        // Logical (1, 0), 2 x 1, is device columns 2 to 5 and rows 0 to 1: the left source pixel
        // fills columns 2 and 3, the right one columns 4 and 5.
        EXPECT_TRUE(to.Dc()->BitBlt(1, 0, 2, 1, from.Dc(), 0, 0, SRCCOPY));
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const QRgb expected = y < 2 && x >= 2 && x < 4   ? left
                                  : y < 2 && x >= 4 && x < 6 ? right
                                                             : untouched;
            EXPECT_EQ(target.pixel(x, y), expected) << "1x source, device pixel " << x << "," << y;
        }

    // All eight device pixels get different colours, so a copy that went through 2 x 1 logical
    // pixels and was enlarged again would lose detail and fail.
    QImage twice(4, 2, QImage::Format_RGB32); // 2 x 1 logical pixels, each device pixel its own
    twice.setDevicePixelRatio(2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            twice.setPixel(x, y, qRgb(10 + x * 40, 10 + y * 100, 7));
    target.fill(untouched);
    {
        platform::ImageDC to(target), from(twice);
        // Logical (1, 1) is device (2, 2), so the 4 x 2 device pixels land on columns 2 to 5 and
        // rows 2 to 3.
        EXPECT_TRUE(to.Dc()->BitBlt(1, 1, 2, 1, from.Dc(), 0, 0, SRCCOPY));
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool inside = y >= 2 && x >= 2 && x < 6;
            // The source is read only when inside is true; elsewhere x - 2 or y - 2 could fall
            // outside the image.
            EXPECT_EQ(target.pixel(x, y), inside ? twice.pixel(x - 2, y - 2) : untouched)
                << "2x source, device pixel " << x << "," << y;
        }
}

// Each pixel of a small source says where it came from; a copy that reaches past either edge of
// either bitmap must land exactly the pixels inside both and leave the rest of the target alone.
struct ClippedCopy
{
    // Becomes part of the test's name, so it must be unique among the cases and hold only letters,
    // digits and underscores.
    const char* name;
    // Same order as BitBlt's arguments. Origins may be negative and sizes may be zero or larger
    // than either bitmap.
    int x, y, width, height, xSource, ySource;
};

// Only carries the parameter type; the contexts and bitmaps are built in the test body, so no case
// sees another's pixels.
class GdiClippedCopy : public ::testing::TestWithParam<ClippedCopy>
{
};

// The two sizes differ in both directions, so clipping against the wrong bitmap's edge changes the
// result.
constexpr int kSourceWidth = 7, kSourceHeight = 5, kTargetWidth = 6, kTargetHeight = 4;
// Its blue is 3 while SourcePixel gives 99 throughout, so a pixel left alone can't pass for a
// copied one.
constexpr COLORREF kUntouched = RGB(1, 2, 3);

// Encodes the column in red and the row in green: (2, 1) gives RGB(70, 50, 99). Within the 7 x 5
// source the largest values are 190 and 170, so no component overflows a byte and no two pixels
// share a colour.
COLORREF SourcePixel(int sx, int sy)
{
    return RGB(10 + sx * 30, 10 + sy * 40, 99);
}

// What the copy should leave at (tx, ty) of the target: the source pixel it maps to when both
// lie inside their bitmaps and inside the copied rectangle, else what was there.
COLORREF Expected(const ClippedCopy& c, int tx, int ty)
{
    // Both offsets count from the unclipped target origin. For the case "Inside", target (3, 2) is
    // column 2, row 1 of the copy and maps to source (4, 2).
    const int col = tx - c.x, row = ty - c.y;
    const int sx = c.xSource + col, sy = c.ySource + row;
    // A zero width or height rejects every pixel here, which is what the "Empty" case relies on.
    if (col < 0 || col >= c.width || row < 0 || row >= c.height)
        return kUntouched;
    // Parts that miss the source are skipped, not closed up: with a source origin of (-3, -2),
    // target (0, 0) stays as it was and source (0, 0) lands on target (3, 2).
    if (sx < 0 || sx >= kSourceWidth || sy < 0 || sy >= kSourceHeight)
        return kUntouched;
    return SourcePixel(sx, sy);
}

TEST_P(GdiClippedCopy, CopiesOnlyWhatLiesInsideBothBitmaps)
{
    kvltest::TestApplication();
    const ClippedCopy& c = GetParam();
    CDC target, source;
    CBitmap targetBits, sourceBits;
    ASSERT_TRUE(target.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(source.CreateCompatibleDC(&target));
    ASSERT_TRUE(targetBits.CreateCompatibleBitmap(&target, kTargetWidth, kTargetHeight));
    ASSERT_TRUE(sourceBits.CreateCompatibleBitmap(&target, kSourceWidth, kSourceHeight));
    CBitmap* previousTarget = target.SelectObject(&targetBits);
    CBitmap* previousSource = source.SelectObject(&sourceBits);
    const RECT all{0, 0, kTargetWidth, kTargetHeight};
    target.FillSolidRect(&all, kUntouched);
    // Paints the source one pixel at a time through 1 x 1 rectangles, so each pixel carries its
    // own coordinates.
    for (int sy = 0; sy < kSourceHeight; ++sy)
        for (int sx = 0; sx < kSourceWidth; ++sx)
        {
            const RECT one{sx, sy, sx + 1, sy + 1};
            source.FillSolidRect(&one, SourcePixel(sx, sy));
        }

    // TRUE is expected for every case, including those where nothing at all is left to copy after
    // clipping.
    EXPECT_TRUE(target.BitBlt(c.x, c.y, c.width, c.height, &source, c.xSource, c.ySource, SRCCOPY));
    // The whole target is compared, not just the copied rectangle, so a stray write anywhere in it
    // is caught.
    for (int ty = 0; ty < kTargetHeight; ++ty)
        for (int tx = 0; tx < kTargetWidth; ++tx)
            EXPECT_EQ(target.GetPixel(tx, ty), Expected(c, tx, ty)) << "at " << tx << "," << ty;
    // The source is only read.
    EXPECT_EQ(source.GetPixel(kSourceWidth - 1, kSourceHeight - 1),
              SourcePixel(kSourceWidth - 1, kSourceHeight - 1));
    target.SelectObject(previousTarget);
    source.SelectObject(previousSource);
}

// Each case moves the rectangle over a different edge. "PastRightAndBottomOfTarget" leaves four
// pixels, (4, 2) to (5, 3), taken from source (0, 0) to (1, 1). "BothOriginsNegative" clips on
// both sides at once: target column 0 would need source column -1 and stays untouched, while
// target (1, 0) gets source (0, 1). "EntirelyBelowSource" starts at row 5, the first past the
// source.
INSTANTIATE_TEST_SUITE_P(
    Edges, GdiClippedCopy,
    ::testing::Values(ClippedCopy{"Inside", 1, 1, 3, 2, 2, 1},
                      ClippedCopy{"WholeSourceOverSmallerTarget", 0, 0, 640, 480, 0, 0},
                      ClippedCopy{"PastRightAndBottomOfTarget", 4, 2, 5, 5, 0, 0},
                      ClippedCopy{"NegativeTargetOrigin", -2, -1, 5, 4, 0, 0},
                      ClippedCopy{"NegativeSourceOrigin", 0, 0, 5, 4, -3, -2},
                      ClippedCopy{"PastRightAndBottomOfSource", 0, 0, 6, 4, 4, 3},
                      ClippedCopy{"BothOriginsNegative", -1, -2, 6, 6, -2, -1},
                      ClippedCopy{"EntirelyLeftOfTarget", -10, 0, 5, 4, 0, 0},
                      ClippedCopy{"EntirelyBelowSource", 0, 0, 5, 4, 0, 5},
                      ClippedCopy{"Empty", 1, 1, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ClippedCopy>& info) { return info.param.name; });

// Within one bitmap, overlapping source and destination: every pixel gets the value the source
// held before the copy, in whichever direction the rectangles overlap.
TEST(Gdi, OverlappingCopyWithinOneBitmapReadsTheSourceAsItWas)
{
    kvltest::TestApplication();
    struct Shift
    {
        // Distance from the source rectangle, whose origin is (2, 1), to the destination.
        int dx, dy;
    };
    // Shifting down and right needs the last pixels copied first, shifting up and left the first
    // ones, so one fixed order of copying in place would fail somewhere. All four destinations
    // overlap the 3 x 3 source and stay within the 7 x 5 bitmap, so clipping plays no part; {2, 0}
    // shares just column 4. The bitmap is rebuilt for each shift because the copy changes it.
    for (const Shift shift : {Shift{1, 1}, Shift{-1, -1}, Shift{2, 0}, Shift{0, -1}})
    {
        CDC dc;
        CBitmap bits;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(bits.CreateCompatibleBitmap(&dc, kSourceWidth, kSourceHeight));
        CBitmap* previous = dc.SelectObject(&bits);
        for (int sy = 0; sy < kSourceHeight; ++sy)
            for (int sx = 0; sx < kSourceWidth; ++sx)
            {
                const RECT one{sx, sy, sx + 1, sy + 1};
                dc.FillSolidRect(&one, SourcePixel(sx, sy));
            }
        // With shift {1, 1}, position (3, 2) is both source and destination: it is overwritten
        // with the colour of (2, 1), yet (4, 3) must still receive its old colour, RGB(100, 90,
        // 99).
        EXPECT_TRUE(dc.BitBlt(2 + shift.dx, 1 + shift.dy, 3, 3, &dc, 2, 1, SRCCOPY));
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(dc.GetPixel(2 + shift.dx + col, 1 + shift.dy + row),
                          SourcePixel(2 + col, 1 + row))
                    << "shift " << shift.dx << "," << shift.dy << " at " << col << "," << row;
        dc.SelectObject(previous);
    }
}

// A bitmap file as the period's tools wrote them: file header, 40-byte info header, palette,
// rows padded to four bytes. Pixel (x, y) holds a value that differs across the row and down.
struct BitmapFileCase
{
    const char* name;
    int width, height, bits;
    bool topDown;
    // Also written as is to the info header's colour count, where 0 has the same meaning.
    int colours; // palette entries written (0: the full palette of the depth)
};

// Writes the low byte first, as the format requires, whatever the byte order of the host.
void Put16(QByteArray& out, std::uint16_t value)
{
    out.append(static_cast<char>(value & 0xFF)).append(static_cast<char>(value >> 8));
}

// Little-endian like Put16: 54 becomes the bytes 36 00 00 00 in hexadecimal.
void Put32(QByteArray& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// Builds the whole file in memory, field after field, with no gaps. The test of malformed files
// patches bytes at fixed offsets of this layout, so a field added, dropped or resized here shifts
// what it damages.
QByteArray BitmapFile(const BitmapFileCase& c)
{
    // Depths above 8 bits store colours directly and have no palette. At 8 bits, 0 colours gives
    // 256 entries and 5 gives 5.
    const int paletteSize = c.bits <= 8 ? (c.colours != 0 ? c.colours : 1 << c.bits) : 0;
    // Rounds the row's bits up to whole 32-bit units: 13 pixels of 8 bits are 104 bits, which take
    // 4 units or 16 bytes; 19 pixels of 1 bit take 4 bytes.
    const int stride = ((c.width * c.bits + 31) / 32) * 4;
    // With the full 8-bit palette the pixels start at 14 + 40 + 1024 = 1078; with five entries, at
    // 74.
    const std::uint32_t pixelsAt = 14 + 40 + paletteSize * 4;
    QByteArray out("BM");
    Put32(out, pixelsAt + stride * c.height);
    Put32(out, 0);
    Put32(out, pixelsAt);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(c.width));
    // A negative height marks rows stored from the top down; the cast keeps its two's complement
    // bits.
    Put32(out, static_cast<std::uint32_t>(c.topDown ? -c.height : c.height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(c.bits));
    Put32(out, 0); // BI_RGB
    Put32(out, static_cast<std::uint32_t>(stride * c.height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, static_cast<std::uint32_t>(c.colours));
    Put32(out, 0);
    // Put32 stores an entry as blue, green, red, zero: entry 1 is blue 37, green 91, red 254.
    // Since 37 is odd, i * 37 % 256 repeats for no two entries, so a wrong index always shows as a
    // wrong colour.
    for (int i = 0; i < paletteSize; ++i)
        Put32(out, static_cast<std::uint32_t>((i * 37 % 256) | (i * 91 % 256) << 8 |
                                              (255 - i) % 256 << 16));
    // Turns the position in the file into a row of the picture: bottom-up with 5 rows, the first
    // row stored is y = 4.
    for (int stored = 0; stored < c.height; ++stored)
    {
        const int y = c.topDown ? stored : c.height - 1 - stored;
        // Starts as zeros, which gives the padding its value and lets the packed depths OR their
        // bits in.
        std::vector<unsigned char> row(static_cast<std::size_t>(stride), 0);
        for (int x = 0; x < c.width; ++x)
        {
            const int value = x * 7 + y * 3;
            // The remainder keeps the index within the entries written, even when the palette is
            // short.
            const int index = paletteSize > 0 ? value % paletteSize : 0;
            switch (c.bits)
            {
            // The leftmost pixel is the highest bit: x = 10 goes to bit 5 of byte 1.
            case 1:
                row[x / 8] |= static_cast<unsigned char>(index << (7 - x % 8));
                break;
            // Two pixels share a byte, the left one in the upper half.
            case 4:
                row[x / 2] |= static_cast<unsigned char>(index << (x % 2 == 0 ? 4 : 0));
                break;
            case 8:
                row[x] = static_cast<unsigned char>(index);
                break;
            // Blue, green and red get value times 5, 6 and 7, so swapped channels show up; at 32
            // bits the fourth byte gets value times 8.
            default:
                for (int byte = 0; byte < c.bits / 8; ++byte)
                    row[x * (c.bits / 8) + byte] = static_cast<unsigned char>(value * (byte + 5));
                break;
            }
        }
        // The length is passed because rows contain zero bytes, at which an append of a plain C
        // string would stop.
        out.append(reinterpret_cast<const char*>(row.data()), stride);
    }
    return out;
}

class GdiBitmapFile : public ::testing::TestWithParam<BitmapFileCase>
{
};

// The layer's reader gives, pixel for pixel, what the toolkit's own reader gives.
TEST_P(GdiBitmapFile, DecodesAsTheToolkitReadsIt)
{
    kvltest::TestApplication();
    const QByteArray file = BitmapFile(GetParam());
    // An indexed picture is turned into plain colours here, so that both sides can be compared as
    // RGB32.
    const QImage expected = QImage::fromData(file, "BMP").convertToFormat(QImage::Format_RGB32);
    // A file the toolkit rejects would leave nothing to compare with, and the pixel loop would
    // check nothing.
    ASSERT_FALSE(expected.isNull());
    const QImage decoded = platform::DecodeBitmapFile(file);
    // Equal sizes are settled first because the loop reads both images with the same coordinates.
    ASSERT_EQ(decoded.size(), expected.size());
    ASSERT_EQ(decoded.format(), QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            ASSERT_EQ(decoded.pixel(x, y), expected.pixel(x, y)) << "at " << x << "," << y;
}

// The widths are picked to end off a boundary: 13 bytes padded to 16, nine 4-bit pixels ending
// halfway through a byte, 19 one-bit pixels spread over three bytes.
INSTANTIATE_TEST_SUITE_P(
    Depths, GdiBitmapFile,
    ::testing::Values(BitmapFileCase{"EightBitsBottomUpOddWidth", 13, 5, 8, false, 0},
                      BitmapFileCase{"EightBitsShortPalette", 6, 4, 8, false, 5},
                      BitmapFileCase{"FourBitsOddWidth", 9, 3, 4, false, 0},
                      BitmapFileCase{"OneBitAcrossBytes", 19, 4, 1, false, 0},
                      BitmapFileCase{"TwentyFourBitsTopDown", 5, 3, 24, true, 0},
                      BitmapFileCase{"ThirtyTwoBits", 4, 4, 32, false, 0}),
    [](const ::testing::TestParamInfo<BitmapFileCase>& info) { return info.param.name; });

TEST(Gdi, MalformedBitmapFilesDecodeToNothing)
{
    const QByteArray good = BitmapFile({"", 13, 5, 8, false, 0});
    // The unharmed file has to decode, or the rejections below would prove nothing about the
    // damage done to each copy.
    ASSERT_FALSE(platform::DecodeBitmapFile(good).isNull());
    QByteArray compressed = good;
    compressed[14 + 16] = 1; // BI_RLE8: left to the toolkit's reader
    QByteArray notBitmap = good;
    notBitmap[0] = 'X';
    QByteArray noWidth = good;
    // The width is 13, so its other three bytes are zero already and clearing the lowest makes it
    // 0.
    noWidth[14 + 4] = 0;
    QByteArray pixelsPastEnd = good;
    // Bytes 10 and 11 are the low half of the pixel offset, which becomes 0xFFF0 = 65520, far past
    // the 1158 bytes of the file.
    pixelsPastEnd[10] = static_cast<char>(0xF0);
    pixelsPastEnd[11] = static_cast<char>(0xFF);
    // The first copy lacks just the last byte of the last row; the second ends 6 bytes into the
    // info header.
    for (const QByteArray& file : {good.left(good.size() - 1), good.left(20), compressed, notBitmap,
                                   noWidth, pixelsPastEnd, QByteArray()})
        EXPECT_TRUE(platform::DecodeBitmapFile(file).isNull()) << file.size() << " bytes";
}

// Text stands on a box of the background colour exactly as wide as its extent and as high as the
// font's cell: every pixel inside is covered, none outside takes the box's colour (only a glyph's
// ink, such as an accent above a capital, may reach past the cell).
struct TextBox
{
    const char* face;
    // Handed to CreateFont: a positive value asks for a cell height, a negative one for a
    // character height without internal leading.
    int height;
    const char* text;
};

class GdiTextBox : public ::testing::TestWithParam<TextBox>
{
};

TEST_P(GdiTextBox, CoversTheExtentAndNothingElse)
{
    kvltest::TestApplication();
    const TextBox& c = GetParam();
    CDC dc;
    CBitmap bits;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(bits.CreateCompatibleBitmap(&dc, 640, 40));
    CBitmap* previous = dc.SelectObject(&bits);
    CFont font;
    ASSERT_TRUE(font.CreateFont(c.height, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                DEFAULT_PITCH, c.face));
    CFont* previousFont = dc.SelectObject(&font);
    // Three distinct colours tell bare paper, box and glyph apart in a single pass over the
    // bitmap.
    const COLORREF paper = RGB(0, 160, 0), box = RGB(0, 0, 200), ink = RGB(250, 0, 0);
    const RECT all{0, 0, 640, 40};
    dc.FillSolidRect(&all, paper);
    // The background mode is never set, so the box depends on the context's default of opaque
    // text.
    dc.SetBkColor(box);
    dc.SetTextColor(ink);
    const int x = 5, y = 3;
    EXPECT_TRUE(dc.TextOut(x, y, c.text));
    const CSize extent = dc.GetTextExtent(c.text);
    // An empty extent would make the inside check vacuous, and one reaching column 640 would have
    // its right edge cut off by the bitmap.
    ASSERT_GT(extent.cx, 0);
    ASSERT_LT(x + extent.cx, 640);

    int inked = 0, bare = 0;
    for (int py = 0; py < 40; ++py)
        for (int px = 0; px < 640; ++px)
        {
            const COLORREF at = dc.GetPixel(px, py);
            const bool inside = px >= x && px < x + extent.cx && py >= y && py < y + extent.cy;
            if (inside)
            {
                // Counts pixels of the pure ink colour; blended glyph edges are not counted but
                // still pass as covered.
                inked += at == ink;
                EXPECT_NE(at, paper) << c.text << ": (" << px << ", " << py << ") not covered";
            }
            else if (at != paper && at != ink) // a glyph's ink may reach past its cell
            {
                ++bare;
                ADD_FAILURE() << c.text << ": (" << px << ", " << py << ") outside the box is "
                              << std::hex << at;
            }
        }
    EXPECT_EQ(bare, 0) << c.text << ": pixels outside the box touched";
    // Without this, a box drawn with no glyphs in it would pass.
    EXPECT_GT(inked, 0) << c.text;
    // Font and bitmap are deselected while they still exist, as both are destroyed before the
    // context.
    dc.SelectObject(previousFont);
    dc.SelectObject(previous);
}

// Cases are named by index because face names and texts contain spaces, which test names can't. A
// \x escape runs on through every hexadecimal digit after it, so a new text must not put a letter
// from a to f or a digit straight after one.
INSTANTIATE_TEST_SUITE_P(FacesAndTexts, GdiTextBox,
                         ::testing::Values(TextBox{"Courier New", 13, "Ada Byron"},
                                           TextBox{"Courier New", 13, "trailing spaces   "},
                                           TextBox{"Arial", 16, "WAVy fill, 1 Analytical Row"},
                                           TextBox{"Times New Roman", -20, "Mixed jQ|"},
                                           TextBox{"Arial", 13, "\xC9lan \xE0 caf\xE9 \xDF"},
                                           TextBox{"Arial", 13, "tab\there"}),
                         [](const ::testing::TestParamInfo<TextBox>& info)
                         { return "case" + std::to_string(info.index); });

TEST(Gdi, WindowRendersToPng)
{
    kvltest::RegisterTestTemplates();
    kvltest::Scenario scenario;
    const std::string path = std::string(std::getenv("HOME")) + "/window.png";
    // A picture left by an earlier run must not stand in for one this run failed to write.
    std::remove(path.c_str());
    QSize rendered;
    // Registered before DoModal, which blocks until the dialog closes; the callback works on the
    // open dialog and leaves its result in rendered.
    scenario.Expect(
        kvltest::DialogWindow(kvltest::kFormDialog),
        [&](kvltest::Window& w)
        {
            std::string error;
            EXPECT_TRUE(platform::RenderWindowToPng(w.Object(), path, &error)) << error;
            // Reading the file back yields an empty size if it is missing or can't be decoded.
            rendered = QImage(QString::fromStdString(path)).size();
            // A path that can't be written must give FALSE and an error that names it.
            EXPECT_FALSE(platform::RenderWindowToPng(w.Object(), "/nonexistent/dir/x.png", &error));
            EXPECT_NE(error.find("/nonexistent/dir/x.png"), std::string::npos);
            w.Press(kvltest::Key::Escape);
        });
    CDialog dialog(kvltest::kFormDialog);
    dialog.DoModal();
    EXPECT_FALSE(rendered.isEmpty());
}
} // namespace

// A bitmap made compatible with a window's context has the window's density: text drawn into it
// and copied to the window is the same, device pixel for device pixel, as text drawn on the
// window itself (not drawn at one device pixel a pixel and stretched), at every ratio.
class GdiCompatibleBitmap : public ::testing::TestWithParam<qreal>
{
};

TEST_P(GdiCompatibleBitmap, DrawsAtTheWindowsRatio)
{
    kvltest::TestApplication();
    const qreal ratio = GetParam();
    constexpr int kWidth = 300, kHeight = 40;
    // Both images come from here, so they have equal device sizes: at 1.25 that is 375 x 50. At
    // each ratio tested the products are whole, so rounding loses nothing.
    const auto surface = [ratio]
    {
        QImage image(qRound(kWidth * ratio), qRound(kHeight * ratio), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        return image;
    };
    CFont font;
    ASSERT_TRUE(font.CreateFont(13, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                DEFAULT_PITCH, "courier new"));
    // One routine draws both pictures, so any difference comes from the route through the bitmap.
    // It selects the font itself and puts back the previous one.
    const auto draw = [&font](CDC& dc)
    {
        CFont* previous = dc.SelectObject(&font);
        const RECT all{0, 0, kWidth, kHeight};
        dc.FillSolidRect(&all, RGB(0, 0, 0));
        dc.SetBkColor(RGB(0, 0, 0));
        dc.SetTextColor(RGB(255, 255, 255));
        dc.TextOut(0, 3, "Ada Byron, 12 St James's Square");
        dc.SetTextColor(RGB(0, 200, 90));
        dc.TextOut(0, 17, "Telephone 0171 930 1234 ~{|}");
        dc.SelectObject(previous);
    };

    QImage direct = surface();
    {
        platform::ImageDC window(direct);
        draw(*window.Dc());
    }

    QImage copied = surface();
    {
        platform::ImageDC window(copied);
        CDC memory;
        ASSERT_TRUE(memory.CreateCompatibleDC(window.Dc()));
        CBitmap bits;
        // The bitmap is made from the window's context, whose ratio it has to take on; GetBitmap
        // must nevertheless report the logical size.
        ASSERT_TRUE(bits.CreateCompatibleBitmap(window.Dc(), kWidth, kHeight));
        BITMAP info{};
        ASSERT_NE(bits.GetBitmap(&info), 0);
        EXPECT_EQ(QSize(info.bmWidth, info.bmHeight), QSize(kWidth, kHeight)) << "logical size";
        CBitmap* previous = memory.SelectObject(&bits);
        // The memory context measures as the window does.
        CFont* previousFont = memory.SelectObject(&font);
        CFont* windowFont = window.Dc()->SelectObject(&font);
        const CSize measured = memory.GetTextExtent("Ada Byron");
        const CSize expected = window.Dc()->GetTextExtent("Ada Byron");
        EXPECT_EQ(measured.cx, expected.cx);
        EXPECT_EQ(measured.cy, expected.cy);
        memory.SelectObject(previousFont);
        window.Dc()->SelectObject(windowFont);
        draw(memory);
        EXPECT_TRUE(window.Dc()->BitBlt(0, 0, kWidth, kHeight, &memory, 0, 0, SRCCOPY));
        memory.SelectObject(previous);
    }

    // Counts differences so that a mismatch gives one failure with a total instead of thousands.
    int differing = 0;
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x)
            differing += direct.pixel(x, y) != copied.pixel(x, y);
    EXPECT_EQ(differing, 0) << "of " << direct.width() * direct.height() << " device pixels";
}

// The ratio is named in hundredths, 1.25 as x125, because a test name can't contain a dot.
INSTANTIATE_TEST_SUITE_P(Ratios, GdiCompatibleBitmap, ::testing::Values(1.0, 1.25, 1.5, 1.75, 2.0),
                         [](const ::testing::TestParamInfo<qreal>& info)
                         { return "x" + std::to_string(qRound(info.param * 100)); });
