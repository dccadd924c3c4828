/*
 * Reads photo files through ReadCheckedPicture, which throws PictureError when a file fails. Each
 * reader catches that error and returns a null image with a reason in `error`. ReadPhotoSquare and
 * ReadPhotoArea hand it a callback that sets the reader's clip and scaled size from the picture's
 * size, so only the needed part is decoded.
 */
#include "imaging/photo_picture.h"

#include "base/picture_gate.h"
#include "imaging/bitmap_ops.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace tess {

namespace {

// A missing file is reported as such first. A refusal by the picture checks keeps its own reason,
// and any other failure is wrapped as unreadable.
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
        // The side m is the shorter side: a 4000 x 3000 photo clips to columns 500..3499 and all
        // 3000 rows.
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

QImage ReadPhotoArea(const QString& path, double A, const QRectF& area, QRectF& covered, QString& error)
{
    covered = QRectF();
    bool nothing = false;
    const auto part = [&](QImageReader& reader, QSize size) {
        const int m = std::min(size.width(), size.height());
        const QPoint origin((size.width() - m) / 2, (size.height() - m) / 2);
        const double k = m / A; // photo pixels per square pixel
        // Two photo pixels of margin keep the smooth resampling at the piece's edges fed.
        QRect clip = QRectF(area.left() * k, area.top() * k, area.width() * k, area.height() * k).toAlignedRect().adjusted(-2, -2, 2, 2);
        // With m = 3000 and A = 300, k = 10: area (10, 10, 20 x 20) becomes photo pixels (98, 98,
        // 204 x 204) once the margin is added, so covered is (9.8, 9.8, 20.4 x 20.4).
        clip = clip.intersected(QRect(0, 0, m, m));
        if (clip.isEmpty()) {
            nothing = true; // nothing of the photo shows: one pixel is read, and not used
            reader.setClipRect(QRect(origin, QSize(1, 1)));
            return;
        }
        covered = QRectF(clip.left() / k, clip.top() / k, clip.width() / k, clip.height() / k);
        reader.setClipRect(clip.translated(origin));
        // Reduced only when the photo is finer than the square, here to ceil(20.4) = 21 pixels; a
        // coarser photo is never enlarged.
        if (k > 1)
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(clip.width() / k))), std::max(1, int(std::ceil(clip.height() / k)))));
    };
    try {
        QImage picture = ToArgb32(ReadCheckedPicture(path, part));
        // `nothing` is set inside the callback during the read, so it can only be tested once the
        // read returns.
        if (nothing) {
            covered = QRectF();
            return QImage(1, 1, QImage::Format_ARGB32);
        }
        return picture;
    } catch (const PictureError& e) {
        covered = QRectF();
        error = ReaderError(path, e);
        return {};
    }
}

} // namespace tess
