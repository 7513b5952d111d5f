// The layer reads the program's bitmaps itself. Asking the toolkit's image reader would first
// look through, and load, every image format plugin installed, before the first window shows,
// to decode a few kilobytes in the one simple format the resources use.
#include "platform/user/gdi/BitmapFile.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>

namespace
{
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0; // BI_RGB
// Larger is not a bitmap resource; it also keeps every size below in range.
constexpr std::int32_t kLargestSide = 16384;

std::uint32_t Read32(const unsigned char* at)
{
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

std::uint16_t Read16(const unsigned char* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
} // namespace

namespace platform
{
QImage DecodeBitmapFile(const QByteArray& file)
{
    const auto* data = reinterpret_cast<const unsigned char*>(file.constData());
    const std::size_t size = static_cast<std::size_t>(file.size());
    if (size < kFileHeaderSize + kInfoHeaderSize || data[0] != 'B' || data[1] != 'M')
        return {};
    const std::uint32_t pixelsAt = Read32(data + 10);
    const unsigned char* info = data + kFileHeaderSize;
    const std::uint32_t infoSize = Read32(info);
    const auto width = static_cast<std::int32_t>(Read32(info + 4));
    const auto signedHeight = static_cast<std::int32_t>(Read32(info + 8));
    const std::uint16_t bits = Read16(info + 14);
    const std::uint32_t compression = Read32(info + 16);
    std::uint32_t colours = Read32(info + 32);
    if (infoSize < kInfoHeaderSize || Read16(info + 12) != 1 || compression != kUncompressed)
        return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return {};
    // A negative height is a top-down bitmap.
    const bool topDown = signedHeight < 0;
    const std::int32_t height = topDown ? -signedHeight : signedHeight;
    if (width <= 0 || width > kLargestSide || height <= 0 || height > kLargestSide)
        return {};

    const std::uint32_t paletteMax = bits <= 8 ? 1u << bits : 0;
    if (colours == 0 || colours > paletteMax)
        colours = paletteMax;
    const std::size_t paletteAt = kFileHeaderSize + infoSize;
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    if (paletteAt + colours * 4u > size || pixelsAt > size ||
        stride * static_cast<std::size_t>(height) > size - pixelsAt)
        return {};
    QRgb palette[256] = {};
    for (std::uint32_t i = 0; i < colours; ++i)
    {
        const unsigned char* entry = data + paletteAt + i * 4;
        palette[i] = qRgb(entry[2], entry[1], entry[0]);
    }
    // An index past the palette shows black, as the entries a short palette leaves out are.
    for (std::uint32_t i = colours; i < 256; ++i)
        palette[i] = qRgb(0, 0, 0);

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (std::int32_t y = 0; y < height; ++y)
    {
        const unsigned char* row = data + pixelsAt + stride * (topDown ? y : height - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (std::int32_t x = 0; x < width; ++x)
        {
            switch (bits)
            {
            case 1:
                out[x] = palette[(row[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                out[x] = palette[(row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F];
                break;
            case 8:
                out[x] = palette[row[x]];
                break;
            case 24:
                out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                break;
            default:
                out[x] = qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
                break;
            }
        }
    }
    return image;
}
} // namespace platform
