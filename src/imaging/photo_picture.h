#pragma once
// Reading photo files for the photo library and the photo mosaic, the same way for both: the
// picture as stored (no orientation tag applied), as Format_ARGB32.

#include <QImage>
#include <QRectF>
#include <QString>

namespace tess {

// Qt's decoders refuse pictures above an allocation limit, 128 MB by default: less than one
// 48-megapixel photo needs. Every reader of pictures the user chose (source pictures, photos)
// raises it to this, enough for 150 million pixels at 8 bytes a pixel.
inline constexpr int kPictureAllocationLimitMB = int(150'000'000LL * 8 / (1024 * 1024)) + 1;

// Sets that limit, process-wide and the same on every call, so what a reader accepts does not
// depend on which reader ran first.
void AllowLargePictures();

// The whole picture; a null image and `error` set when the file cannot be read.
QImage ReadPhotoPicture(const QString& path, QString& error);

// The photo's centre square (the part its sample was taken from), decoded at no more than
// maxSide x maxSide pixels: a large photo is reduced while it is decoded, so a small region never
// holds the whole photo in memory. maxSide <= 0 keeps the full resolution. A null image and
// `error` set when the file cannot be read.
QImage ReadPhotoSquare(const QString& path, int maxSide, QString& error);

// The part `area` of the photo's centre square, that square taken as side A, at no finer
// resolution than a square of side A: only that part is kept while decoding (reduced while it is
// decoded where the format allows). `covered` is the part of the square the picture shows (a
// little more than `area`, empty with a 1 x 1 picture when nothing of the photo shows). Read
// through the picture checks like every picture; a null image and `error` set when the file cannot
// be read or is refused.
QImage ReadPhotoArea(const QString& path, double A, const QRectF& area, QRectF& covered, QString& error);

} // namespace tess
