// Device-independent bitmap files (.bmp) and icon files (.ico), as the program's bitmap and icon
// resources are stored.
#pragma once

#include <vector>

class QByteArray;
class QImage;

namespace platform
{
// Decodes an uncompressed bitmap file (BI_RGB; 1, 4, 8, 24 or 32 bits per pixel; bottom-up or
// top-down) into a 32-bit image. A null image for anything else: a compressed or malformed file.
QImage DecodeBitmapFile(const QByteArray& file);
// Decodes every image of an icon file whose images are such bitmaps (with their AND masks) into
// 32-bit images with alpha: clear where the mask shows the screen through (a 32-bit image's own
// alpha elsewhere). Nothing for anything else: a PNG-compressed image, a malformed file.
std::vector<QImage> DecodeIconFile(const QByteArray& file);
} // namespace platform
