#pragma once
// Pictures written by the program ("Save Pic", previews, mosaics): the format is the one the file
// name's extension names (png, jpg, bmp, ...), and files are written atomically.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tess {

// The writer format of `fileName`'s extension; an Error naming the file when none is supported.
QByteArray PictureFormatOf(const QString& fileName);

// PNG files are written at zlib level 1: several times faster than the default level for a few
// per cent more bytes. Qt maps a writer quality q of 0..100 to the level (100 - q) * 9 / 91.
inline constexpr int kFastPngQuality = 85;

// The picture encoded in the format of `fileName`'s extension; an Error when it cannot be encoded.
QByteArray EncodePicture(const QImage& image, const QString& fileName);

// The picture encoded in `format` ("png", "jpg", ...); PNG at the fast level above. `fileName`
// names the file in the error when it cannot be encoded.
QByteArray EncodePictureAs(const QImage& image, const QByteArray& format, const QString& fileName);

class StagedFile;

// Encodes the picture in `format` straight into `file` as the encoder makes the bytes (no copy of
// the encoded file in memory); PNG at the fast level. `fileName` names the file in the errors.
void WritePictureTo(StagedFile& file, const QImage& image, const QByteArray& format, const QString& fileName);

// Writes the picture in the format of the file name's extension, atomically, encoding straight into
// the temporary file: a failed save leaves any earlier file as it was.
void SavePictureFile(const QImage& image, const QString& fileName);

} // namespace tess
