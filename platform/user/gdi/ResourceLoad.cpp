/*
 * Finds the program's embedded icons and bitmaps by number and turns them into Qt pictures, trying
 * the layer's own decoders first and Qt's readers second. Icon handles point to records owned by a
 * cache that lasts as long as the process, so callers must not delete them. Bitmaps are decoded
 * again at each call and returned by value.
 */
#include "platform/user/gdi/ResourceLoad.h"

#include "platform/user/gdi/internal/BitmapFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <map>
#include <memory>

struct HICON__
{
    QIcon icon;
};

namespace platform
{
std::string BitmapResourcePath(UINT id, int scale)
{
    return ":/res/bitmap/" + std::to_string(id) + (scale > 1 ? "@2x" : "") + ".bmp";
}

std::string IconResourcePath(UINT id)
{
    return ":/res/icon/" + std::to_string(id) + ".ico";
}

HICON LoadIconResource(UINT id)
{
    static std::map<UINT, std::unique_ptr<HICON__>> icons;
    auto found = icons.find(id);
    if (found != icons.end())
        return found->second.get();
    // The program's icons are read here, as its bitmaps are (internal/BitmapFile.h): the toolkit's
    // icon reader would load its image format plugins first. Anything else goes to the toolkit.
    const QString path = QString::fromStdString(IconResourcePath(id));
    QIcon icon;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        for (const QImage& image : DecodeIconFile(file.readAll()))
            icon.addPixmap(QPixmap::fromImage(image));
    if (icon.isNull())
        icon = QIcon(path);
    // This is the real test for a missing icon, as a QIcon made from a path need not be null when
    // the file cannot be read. Failures are not cached.
    if (icon.availableSizes().isEmpty())
        return nullptr;
    auto record = std::make_unique<HICON__>();
    record->icon = icon;
    // The map owns the record through a pointer, so the handle stays valid as more icons are
    // added.
    return (icons[id] = std::move(record)).get();
}

HICON ProgramIcon()
{
    static HICON program = []() -> HICON
    {
        UINT lowest = 0;
        for (const QString& name : QDir(QStringLiteral(":/res/icon")).entryList(QDir::Files))
        {
            bool number = false;
            const UINT id = QFileInfo(name).completeBaseName().toUInt(&number);
            // Numbers are compared, not names, so 2 comes before 10. Zero is skipped because it
            // stands for "none found yet".
            if (number && id != 0 && (lowest == 0 || id < lowest))
                lowest = id;
        }
        return lowest != 0 ? LoadIconResource(lowest) : nullptr;
    }();
    return program;
}

QIcon IconOfHandle(HICON icon)
{
    return icon != nullptr ? icon->icon : QIcon();
}

QPixmap IconPixmap(HICON icon, int size, qreal ratio)
{
    return icon != nullptr ? icon->icon.pixmap(QSize(size, size), ratio) : QPixmap();
}

qreal ScreenPixelRatio()
{
    return qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
}

QImage LoadBitmapResource(UINT id, qreal ratio)
{
    // A ratio of 1.5 tries the 2x form and then the plain one.
    for (const int scale : {ratio > 1.0 ? 2 : 1, 1})
    {
        const QString path = QString::fromStdString(BitmapResourcePath(id, scale));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QImage image = DecodeBitmapFile(file.readAll());
        // A form the layer does not read itself (a compressed bitmap): the toolkit's reader.
        if (image.isNull())
            image = QImage(path).convertToFormat(QImage::Format_RGB32);
        if (image.isNull())
            continue;
        // Tags the image with the form found, not the ratio asked for: a 2x bitmap 64 pixels wide
        // counts as 32 logical pixels.
        image.setDevicePixelRatio(scale);
        return image;
    }
    return QImage();
}
} // namespace platform
