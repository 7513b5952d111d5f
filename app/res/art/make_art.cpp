// Draws the program's bitmaps and icons and writes them in the forms the program loads:
// 256-colour BMP files (8 bits per pixel, indexed) and 16-colour ICO files (4 bits per pixel
// with a transparency mask), plus a PNG of the program icon for the desktop's icon theme.
// Each picture is drawn twice: at its size, and at twice its size for screens of twice the
// density (a pixel ratio of 2), from the same drawing, so that it is as sharp as the text beside
// it there. A bitmap's 2x form is a file of its own; an icon's is a further image in its file.
//
//   make_art OUTPUT_DIR [PREVIEW_DIR]
//
// writes OUTPUT_DIR/bitmaps/<id>.bmp and <id>@2x.bmp, OUTPUT_DIR/icons/<id>.ico and
// OUTPUT_DIR/icons/markwise-branding.png; with PREVIEW_DIR, a PNG of every image there too.
// The result depends on the installed Liberation fonts; scripts/make-art runs it.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace
{
// The 16 colours of the standard VGA palette, in the order icons index them.
const QRgb kVgaPalette[16] = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

enum Vga
{
    Black = 0,
    Maroon = 1,
    DarkGreen = 2,
    Olive = 3,
    Navy = 4,
    Purple = 5,
    Teal = 6,
    Silver = 7,
    Grey = 8,
    Red = 9,
    Lime = 10,
    Yellow = 11,
    Blue = 12,
    Fuchsia = 13,
    Aqua = 14,
    White = 15,
};

QColor vga(Vga index)
{
    return QColor(kVgaPalette[index]);
}

int distance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

int nearest(QRgb colour, const std::vector<QRgb>& palette)
{
    int best = 0;
    for (int i = 1; i < int(palette.size()); ++i)
        if (distance(colour, palette[i]) < distance(colour, palette[best]))
            best = i;
    return best;
}

void put16(QByteArray& out, unsigned v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray& out, unsigned v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putInfoHeader(QByteArray& out, int width, int height, int bits, unsigned imageSize,
                   unsigned coloursUsed)
{
    put32(out, 40);
    put32(out, unsigned(width));
    put32(out, unsigned(height));
    put16(out, 1);
    put16(out, unsigned(bits));
    put32(out, 0); // BI_RGB
    put32(out, imageSize);
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, coloursUsed);
    put32(out, 0);
}

void putPalette(QByteArray& out, const std::vector<QRgb>& palette, int entries)
{
    for (int i = 0; i < entries; ++i)
    {
        const QRgb c = i < int(palette.size()) ? palette[i] : qRgb(0, 0, 0);
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append(char(0));
    }
}

// A 256-colour palette for an opaque image: its colours when there are at most 256, else the
// 256 most frequent, the rest drawn by their nearest neighbour.
std::vector<QRgb> paletteOf(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    std::vector<std::pair<int, QRgb>> byCount;
    for (const auto& [colour, count] : counts)
        byCount.push_back({count, colour});
    std::stable_sort(byCount.begin(), byCount.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<QRgb> palette;
    for (const auto& entry : byCount)
    {
        if (palette.size() == 256)
            break;
        palette.push_back(entry.second);
    }
    return palette;
}

// A Windows bitmap file, 8 bits per pixel with a 256-entry colour table, rows bottom-up.
QByteArray bmp8(const QImage& image)
{
    const std::vector<QRgb> palette = paletteOf(image);
    const int w = image.width(), h = image.height();
    const int stride = (w + 3) & ~3;
    const unsigned bitsOffset = 14 + 40 + 256 * 4;
    const unsigned imageSize = unsigned(stride * h);

    QByteArray out;
    out.append("BM");
    put32(out, bitsOffset + imageSize);
    put32(out, 0);
    put32(out, bitsOffset);
    putInfoHeader(out, w, h, 8, imageSize, 256);
    putPalette(out, palette, 256);
    std::map<QRgb, int> index;
    for (int y = h - 1; y >= 0; --y)
    {
        for (int x = 0; x < w; ++x)
        {
            const QRgb c = image.pixel(x, y) | 0xFF000000u;
            auto it = index.find(c);
            if (it == index.end())
                it = index.emplace(c, nearest(c, palette)).first;
            out.append(char(it->second));
        }
        out.append(QByteArray(stride - w, '\0'));
    }
    return out;
}

// One image of an icon: 4 bits per pixel in the VGA palette, then the AND mask (1 where the
// background shows through). Pixels more than half transparent are transparent.
QByteArray iconImage(const QImage& image)
{
    const std::vector<QRgb> palette(std::begin(kVgaPalette), std::end(kVgaPalette));
    const int w = image.width(), h = image.height();
    const int colourStride = ((w * 4 + 31) / 32) * 4;
    const int maskStride = ((w + 31) / 32) * 4;

    QByteArray out;
    putInfoHeader(out, w, h * 2, 4, unsigned((colourStride + maskStride) * h), 16);
    putPalette(out, palette, 16);
    for (int y = h - 1; y >= 0; --y)
    {
        QByteArray row(colourStride, '\0');
        for (int x = 0; x < w; ++x)
        {
            const QRgb c = image.pixel(x, y);
            const int i = qAlpha(c) < 128 ? Black : nearest(c, palette);
            row[x / 2] = char(row[x / 2] | (x % 2 ? i : i << 4));
        }
        out.append(row);
    }
    for (int y = h - 1; y >= 0; --y)
    {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x)
            if (qAlpha(image.pixel(x, y)) < 128)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

QByteArray ico(const std::vector<QImage>& images)
{
    QByteArray out;
    put16(out, 0);
    put16(out, 1); // icon
    put16(out, unsigned(images.size()));
    std::vector<QByteArray> bodies;
    for (const QImage& image : images)
        bodies.push_back(iconImage(image));
    unsigned offset = 6 + 16 * unsigned(images.size());
    for (size_t i = 0; i < images.size(); ++i)
    {
        out.append(char(images[i].width()));
        out.append(char(images[i].height()));
        out.append(char(16)); // colours
        out.append(char(0));
        put16(out, 1); // planes
        put16(out, 4); // bits per pixel
        put32(out, unsigned(bodies[i].size()));
        put32(out, offset);
        offset += unsigned(bodies[i].size());
    }
    for (const QByteArray& body : bodies)
        out.append(body);
    return out;
}

bool write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
    {
        std::fprintf(stderr, "make_art: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

// Liberation Sans: the metric twin of the period's Arial, installed with the build tools.
QFont boldSans(int pixels, bool italic = false)
{
    QFont font("Liberation Sans");
    font.setPixelSize(pixels);
    font.setBold(true);
    font.setItalic(italic);
    return font;
}

QImage canvas(int w, int h, QColor ground)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(ground);
    return image;
}

// Icons are drawn pixel-exact in the 16 colours: no smoothing, so no colours in between. The
// drawing is in the 1x form's pixels; `scale` 2 draws the 2x form.
QPainter* iconPainter(QImage& image, int scale)
{
    auto* p = new QPainter(&image);
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::TextAntialiasing, false);
    p->scale(scale, scale);
    return p;
}

// Capital letters of a 5 x 7 pixel font, for the few words the icons carry.
void drawPixelText(QPainter& p, int x, int y, const char* text, QColor colour)
{
    static const std::map<char, std::vector<const char*>> glyphs = {
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    };
    for (const char* c = text; *c; ++c, x += 6)
    {
        const auto& rows = glyphs.at(*c);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (rows[row][col] == '#')
                    p.fillRect(x + col, y + row, 1, 1, colour);
    }
}

// 153: a red octagonal stop sign with a white rim and the word STOP.
QImage stopIcon(int scale)
{
    QImage image = canvas(32 * scale, 32 * scale, Qt::transparent);
    QPainter* p = iconPainter(image, scale);
    const QPolygon outer(
        {{10, 1}, {21, 1}, {30, 10}, {30, 21}, {21, 30}, {10, 30}, {1, 21}, {1, 10}});
    const QPolygon inner(
        {{11, 3}, {20, 3}, {28, 11}, {28, 20}, {20, 28}, {11, 28}, {3, 20}, {3, 11}});
    p->setPen(vga(Grey));
    p->setBrush(vga(White));
    p->drawPolygon(outer);
    p->setPen(Qt::NoPen);
    p->setBrush(vga(Red));
    p->drawPolygon(inner);
    if (scale == 1)
        drawPixelText(*p, 4, 12, "STOP", vga(White));
    else
    {
        // Room for real letters at twice the density.
        p->setFont(boldSans(9));
        p->setPen(vga(White));
        p->drawText(QRectF(2, 10, 28, 11), Qt::AlignCenter, "STOP");
    }
    delete p;
    return image;
}

// 144: a yellow warning triangle with a black rim and a black exclamation mark.
QImage warningIcon(int scale)
{
    QImage image = canvas(32 * scale, 32 * scale, Qt::transparent);
    QPainter* p = iconPainter(image, scale);
    const QPolygon outer({{15, 1}, {16, 1}, {31, 29}, {31, 30}, {0, 30}, {0, 29}});
    const QPolygon inner({{15, 5}, {16, 5}, {28, 28}, {3, 28}});
    p->setPen(Qt::NoPen);
    p->setBrush(vga(Black));
    p->drawPolygon(outer);
    p->setBrush(vga(Yellow));
    p->drawPolygon(inner);
    p->fillRect(14, 11, 4, 10, vga(Black)); // the stroke
    p->fillRect(15, 21, 2, 1, vga(Black));
    p->fillRect(14, 23, 4, 3, vga(Black)); // the dot
    delete p;
    return image;
}

// 128: a small monitor on its stand, showing a power-on screen: white banner lines, the
// owner's lines in colour between two separators, and a prompt.
QImage programIcon(int size, int scale = 1)
{
    QImage image = canvas(size * scale, size * scale, Qt::transparent);
    QPainter* p = iconPainter(image, scale);
    // The screen's lines of text: at twice the density, half as high, as the lines of a real
    // screen would look.
    const qreal line = 1.0 / scale;
    if (size == 32)
    {
        p->fillRect(1, 2, 30, 23, vga(Black)); // outline of the case
        p->fillRect(2, 3, 28, 21, vga(Silver));
        p->fillRect(2, 23, 28, 1, vga(Grey));
        p->fillRect(4, 5, 24, 16, vga(Grey));  // bezel
        p->fillRect(5, 6, 22, 14, vga(Black)); // screen
        p->fillRect(QRectF(6, 7, 14, line), vga(White));
        p->fillRect(QRectF(6, 9, 18, line), vga(Silver));
        p->fillRect(QRectF(6, 11, 16, line), vga(Teal));
        p->fillRect(QRectF(6, 12, 12, line), vga(Aqua));
        p->fillRect(QRectF(6, 14, 15, line), vga(Aqua));
        p->fillRect(QRectF(6, 15, 16, line), vga(Teal));
        p->fillRect(QRectF(6, 18, 10, line), vga(Silver));
        p->fillRect(24, 21, 2, 1, vga(Lime));  // power light
        p->fillRect(12, 25, 8, 2, vga(Grey));  // neck
        p->fillRect(7, 27, 18, 1, vga(Black)); // foot
        p->fillRect(8, 28, 16, 2, vga(Silver));
        p->fillRect(7, 30, 18, 1, vga(Black));
    }
    else
    {
        p->fillRect(0, 1, 16, 12, vga(Black));
        p->fillRect(1, 2, 14, 10, vga(Silver));
        p->fillRect(2, 3, 12, 7, vga(Black));
        p->fillRect(3, 4, 7, 1, vga(White));
        p->fillRect(3, 6, 8, 1, vga(Aqua));
        p->fillRect(3, 8, 5, 1, vga(Silver));
        p->fillRect(12, 10, 1, 1, vga(Lime));
        p->fillRect(6, 13, 4, 1, vga(Grey));
        p->fillRect(3, 14, 10, 2, vga(Black));
        p->fillRect(4, 14, 8, 1, vga(Silver));
    }
    delete p;
    return image;
}

// 152: the feature's name in yellow bold italic on dark cyan, with a dark shadow.
QImage banner(int scale)
{
    const QColor ground(0, 128, 128), shadow(0, 64, 64), letters(255, 255, 0);
    QImage image = canvas(300 * scale, 50 * scale, ground);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(boldSans(38, true));
    const QRect area(0, 0, 300, 48);
    p.setPen(shadow);
    p.drawText(area.translated(3, 3), Qt::AlignCenter, "Markwise");
    p.setPen(letters);
    p.drawText(area, Qt::AlignCenter, "Markwise");
    // A rule above and below, as on the maker's printed material.
    p.fillRect(0, 2, 300, 2, letters);
    p.fillRect(0, 46, 300, 2, letters);
    return image;
}

// 136: a 16 x 16 colour swatch; the colour list takes its item height from it.
QImage swatch(int scale)
{
    QImage image = canvas(16 * scale, 16 * scale, QColor(255, 255, 255));
    QPainter p(&image);
    p.scale(scale, scale);
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(0, 128, 128));
    p.drawRect(0, 0, 15, 15);
    return image;
}

// The maker's logo: a red disc bearing a white K, the name in navy, a red rule beneath.
// Drawn over the grey of a dialog page, so that its smoothed edges suit the page it stands on.
QImage logoOver(QColor page, bool alphaOnly, int scale)
{
    QImage image = canvas(309 * scale, 49 * scale, alphaOnly ? QColor(Qt::transparent) : page);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor red(204, 0, 0), navy(0, 0, 128), white(255, 255, 255);
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(QRectF(3, 2, 45, 45));
    p.setFont(boldSans(34));
    p.setPen(white);
    p.drawText(QRectF(3, 2, 45, 45), Qt::AlignCenter, "K");

    QFont name = boldSans(40);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(name);
    p.setPen(navy);
    p.drawText(QRectF(60, 0, 249, 42), Qt::AlignLeft | Qt::AlignVCenter, "KORVEL");
    const int wordWidth = p.fontMetrics().horizontalAdvance("KORVEL") - 4;
    p.fillRect(QRectF(60, 42, wordWidth, 4), red);
    return image;
}

// 148 and 149: the page is ANDed with the mask (white keeps it, black clears it), then ORed
// with the image (black keeps it). The two are cut from one drawing so they always agree.
void logo(QImage& mask, QImage& image, int scale)
{
    const QImage coverage = logoOver(Qt::transparent, true, scale);
    const QImage coloured = logoOver(QColor(192, 192, 192), false, scale);
    mask = canvas(309 * scale, 49 * scale, QColor(255, 255, 255));
    image = canvas(309 * scale, 49 * scale, QColor(0, 0, 0));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(coverage.pixel(x, y)) >= 96)
            {
                mask.setPixel(x, y, qRgb(0, 0, 0));
                QRgb c = coloured.pixel(x, y);
                // Pure black would read as "no logo here" once ORed; keep it a shade above.
                if ((c & 0xFFFFFFu) == 0)
                    c = qRgb(8, 8, 8);
                image.setPixel(x, y, c);
            }
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: make_art OUTPUT_DIR [PREVIEW_DIR]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString preview = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (!out.mkpath("bitmaps") || !out.mkpath("icons") ||
        (!preview.isEmpty() && !QDir().mkpath(preview)))
    {
        std::fprintf(stderr, "make_art: cannot make the output folders under %s\n", argv[1]);
        return 1;
    }

    bool ok = true;
    for (const int scale : {1, 2})
    {
        QImage logoMask, logoImage;
        logo(logoMask, logoImage, scale);
        const std::vector<std::pair<int, QImage>> bitmaps = {
            {136, swatch(scale)}, {148, logoMask}, {149, logoImage}, {152, banner(scale)}};
        const QString form = scale == 1 ? QString() : QString("@%1x").arg(scale);
        for (const auto& [id, image] : bitmaps)
        {
            ok &= write(out.filePath(QString("bitmaps/%1%2.bmp").arg(id).arg(form)), bmp8(image));
            if (!preview.isEmpty())
                image.save(QString("%1/bitmap-%2%3.png").arg(preview).arg(id).arg(form));
        }
    }
    // An icon's 2x forms follow its 1x images in its file; the toolkit picks by size.
    const std::vector<std::pair<int, std::vector<QImage>>> icons = {
        {128, {programIcon(32), programIcon(16), programIcon(32, 2)}},
        {144, {warningIcon(1), warningIcon(2)}},
        {153, {stopIcon(1), stopIcon(2)}}};
    for (const auto& [id, images] : icons)
    {
        ok &= write(out.filePath(QString("icons/%1.ico").arg(id)), ico(images));
        if (!preview.isEmpty())
            for (const QImage& image : images)
                image.scaled(QSize(256, 256))
                    .save(QString("%1/icon-%2-%3.png").arg(preview).arg(id).arg(image.width()));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    programIcon(32).save(&buffer, "PNG");
    ok &= write(out.filePath("icons/markwise-branding.png"), png);
    return ok ? 0 : 1;
}
