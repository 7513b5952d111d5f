// The layer reads the program's bitmaps itself. Asking the toolkit's image reader would first
// look through, and load, every image format plugin installed, before the first window shows,
// to decode a few kilobytes in the one simple format the resources use.
#include "platform/user/gdi/internal/BitmapFile.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <vector>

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

// The device-independent bitmap whose info header is at `infoAt` and whose pixels are at
// `pixelsAt` (bottom-up unless the height is negative). `rows` overrides the header's height (an
// icon's header counts its image and its mask together); `maskAt`, where given, receives the
// offset just past the pixels.
QImage DecodeDib(const unsigned char* data, std::size_t size, std::size_t infoAt,
                 std::size_t pixelsAt, std::int32_t rows = 0, std::size_t* maskAt = nullptr)
{
    if (infoAt > size || size - infoAt < kInfoHeaderSize)
        return {};
    const unsigned char* info = data + infoAt;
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
    const std::int32_t height = rows != 0 ? rows : topDown ? -signedHeight : signedHeight;
    if (width <= 0 || width > kLargestSide || height <= 0 || height > kLargestSide)
        return {};

    const std::uint32_t paletteMax = bits <= 8 ? 1u << bits : 0;
    if (colours == 0 || colours > paletteMax)
        colours = paletteMax;
    if (infoSize > size - infoAt)
        return {};
    const std::size_t paletteAt = infoAt + infoSize;
    if (pixelsAt == 0)
        pixelsAt = paletteAt + colours * 4u;
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    if (paletteAt + colours * 4u > size || pixelsAt > size ||
        stride * static_cast<std::size_t>(height) > size - pixelsAt)
        return {};
    if (maskAt != nullptr)
        *maskAt = pixelsAt + stride * static_cast<std::size_t>(height);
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

constexpr std::size_t kIconDirSize = 6;
constexpr std::size_t kIconEntrySize = 16;
} // namespace

namespace platform
{
QImage DecodeBitmapFile(const QByteArray& file)
{
    const auto* data = reinterpret_cast<const unsigned char*>(file.constData());
    const std::size_t size = static_cast<std::size_t>(file.size());
    if (size < kFileHeaderSize + kInfoHeaderSize || data[0] != 'B' || data[1] != 'M')
        return {};
    return DecodeDib(data, size, kFileHeaderSize, Read32(data + 10));
}

std::vector<QImage> DecodeIconFile(const QByteArray& file)
{
    const auto* data = reinterpret_cast<const unsigned char*>(file.constData());
    const std::size_t size = static_cast<std::size_t>(file.size());
    if (size < kIconDirSize || Read16(data) != 0 || Read16(data + 2) != 1)
        return {};
    const std::size_t count = Read16(data + 4);
    if (count == 0 || count * kIconEntrySize > size - kIconDirSize)
        return {};
    std::vector<QImage> images;
    for (std::size_t i = 0; i < count; ++i)
    {
        const unsigned char* entry = data + kIconDirSize + i * kIconEntrySize;
        const std::size_t length = Read32(entry + 8);
        const std::size_t at = Read32(entry + 12);
        if (at > size || length > size - at || length < kInfoHeaderSize)
            return {};
        // The image's own bytes only: a header pointing past them is malformed.
        const auto* image = data + at;
        const std::int32_t rows = static_cast<std::int32_t>(Read32(image + 8)) / 2;
        if (rows <= 0)
            return {};
        std::size_t maskAt = 0;
        const QImage colour = DecodeDib(image, length, 0, 0, rows, &maskAt);
        if (colour.isNull())
            return {};
        // The AND mask, one bit per pixel, bottom-up: 1 where the screen shows through.
        const int width = colour.width();
        const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
        if (maskAt > length || maskStride * static_cast<std::size_t>(rows) > length - maskAt)
            return {};
        QImage out = colour.convertToFormat(QImage::Format_ARGB32);
        const bool ownAlpha = Read16(image + 14) == 32;
        for (int y = 0; y < rows; ++y)
        {
            const unsigned char* mask = image + maskAt + maskStride * (rows - 1 - y);
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            const unsigned char* pixels = nullptr;
            if (ownAlpha) // a 32-bit image carries its alpha in the fourth byte
                pixels =
                    image + Read32(image) +
                    4u * static_cast<std::size_t>(width) * static_cast<std::size_t>(rows - 1 - y);
            for (int x = 0; x < width; ++x)
            {
                const bool clear = ((mask[x / 8] >> (7 - x % 8)) & 1) != 0;
                const int alpha = clear ? 0 : ownAlpha ? pixels[x * 4 + 3] : 255;
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
            }
        }
        images.push_back(out);
    }
    return images;
}
} // namespace platform
