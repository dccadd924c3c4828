#pragma once
// Reading photo files for the photo library and the photo mosaic, the same way for both: the
// picture as stored (no orientation tag applied), as Format_ARGB32.

#include <QImage>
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

} // namespace tess
