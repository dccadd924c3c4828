#include "imaging/photo_picture.h"

#include "imaging/bitmap_ops.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace tess {

namespace {

QString ReaderError(const QString& path, const QImageReader& reader)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("the file does not exist");
    return QStringLiteral("cannot be read as a picture (%1)").arg(reader.errorString());
}

} // namespace

void AllowLargePictures() { QImageReader::setAllocationLimit(kPictureAllocationLimitMB); }

QImage ReadPhotoPicture(const QString& path, QString& error)
{
    AllowLargePictures();
    QImageReader reader(path);
    reader.setAutoTransform(false);
    QImage img = reader.read();
    if (img.isNull()) {
        error = ReaderError(path, reader);
        return {};
    }
    return ToArgb32(img);
}

QImage ReadPhotoSquare(const QString& path, int maxSide, QString& error)
{
    AllowLargePictures();
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        // The format does not tell its size beforehand: decode all of it, then cut and reduce.
        QImage img = ReadPhotoPicture(path, error);
        if (img.isNull())
            return {};
        const int m = std::min(img.width(), img.height());
        img = img.copy((img.width() - m) / 2, (img.height() - m) / 2, m, m);
        if (maxSide > 0 && m > maxSide)
            img = img.scaled(maxSide, maxSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return ToArgb32(img);
    }
    const int m = std::min(size.width(), size.height());
    reader.setClipRect(QRect((size.width() - m) / 2, (size.height() - m) / 2, m, m));
    if (maxSide > 0 && m > maxSide)
        reader.setScaledSize(QSize(maxSide, maxSide));
    QImage img = reader.read();
    if (img.isNull()) {
        error = ReaderError(path, reader);
        return {};
    }
    return ToArgb32(img);
}

} // namespace tess
