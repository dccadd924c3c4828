#include "imaging/photo_picture.h"

#include "base/picture_gate.h"
#include "imaging/bitmap_ops.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace tess {

namespace {

QString ReaderError(const QString& path, const PictureError& e)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("the file does not exist");
    return e.Refused() ? e.Reason() : QStringLiteral("cannot be read as a picture (%1)").arg(e.Reason());
}

} // namespace

void AllowLargePictures() { QImageReader::setAllocationLimit(kPictureAllocationLimitMB); }

QImage ReadPhotoPicture(const QString& path, QString& error)
{
    try {
        return ReadCheckedPicture(path);
    } catch (const PictureError& e) {
        error = ReaderError(path, e);
        return {};
    }
}

QImage ReadPhotoSquare(const QString& path, int maxSide, QString& error)
{
    // The centre square, reduced while it is decoded: a large photo is never held whole.
    const auto square = [maxSide](QImageReader& reader, QSize size) {
        const int m = std::min(size.width(), size.height());
        reader.setClipRect(QRect((size.width() - m) / 2, (size.height() - m) / 2, m, m));
        if (maxSide > 0 && m > maxSide)
            reader.setScaledSize(QSize(maxSide, maxSide));
    };
    try {
        return ToArgb32(ReadCheckedPicture(path, square));
    } catch (const PictureError& e) {
        error = ReaderError(path, e);
        return {};
    }
}

} // namespace tess
