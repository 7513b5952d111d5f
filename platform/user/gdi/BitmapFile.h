// Device-independent bitmap files (.bmp), as the program's bitmap resources are stored.
#pragma once

class QByteArray;
class QImage;

namespace platform
{
// Decodes an uncompressed bitmap file (BI_RGB; 1, 4, 8, 24 or 32 bits per pixel; bottom-up or
// top-down) into a 32-bit image. A null image for anything else: a compressed or malformed file.
QImage DecodeBitmapFile(const QByteArray& file);
} // namespace platform
