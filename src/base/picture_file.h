#pragma once
// Pictures written by the program ("Save Pic", previews, mosaics): the format is the one the file
// name's extension names (png, jpg, bmp, ...), and files are written atomically.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tess {

// The writer format of `fileName`'s extension; an Error naming the file when none is supported.
QByteArray PictureFormatOf(const QString& fileName);

// The picture encoded in the format of `fileName`'s extension; an Error when it cannot be encoded.
QByteArray EncodePicture(const QImage& image, const QString& fileName);

// EncodePicture, then WriteFileAtomic: a failed save leaves any earlier file as it was.
void SavePictureFile(const QImage& image, const QString& fileName);

} // namespace tess
