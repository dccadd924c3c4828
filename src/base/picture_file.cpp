#include "base/picture_file.h"

#include "base/binary_io.h"
#include "base/error.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

namespace tess {

QByteArray PictureFormatOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    const QByteArray format = suffix.toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        throw Error(QStringLiteral("%1: no picture format can be written for the extension \"%2\" (use .png, .jpg or .bmp)")
                        .arg(fileName, suffix));
    return format;
}

QByteArray EncodePicture(const QImage& image, const QString& fileName)
{
    return EncodePictureAs(image, PictureFormatOf(fileName), fileName);
}

QByteArray EncodePictureAs(const QImage& image, const QByteArray& format, const QString& fileName)
{
    if (image.isNull())
        throw Error(QStringLiteral("%1: there is no picture to write").arg(fileName));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "png")
        writer.setQuality(kFastPngQuality);
    if (!writer.write(image))
        throw Error(QStringLiteral("%1: the picture could not be encoded (%2)").arg(fileName, writer.errorString()));
    return bytes;
}

void SavePictureFile(const QImage& image, const QString& fileName)
{
    WriteFileAtomic(fileName, EncodePicture(image, fileName));
}

} // namespace tess
