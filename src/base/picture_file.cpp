/*
 * Encodes QImage pictures with QImageWriter, either into a byte array or straight into a staged
 * file through an adapter device, and saves picture files atomically. The format comes from the
 * lower-cased file extension, PNG output uses the fast quality, and every error names the file.
 */
#include "base/picture_file.h"

#include "base/atomic_file.h"
#include "base/binary_io.h"
#include "base/error.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QIODevice>

#include <exception>

namespace tess {

QByteArray PictureFormatOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    // Lower-cased, so "photo.JPG" asks the writer for "jpg"; a name without an extension gives an
    // empty format and is refused.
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
    // The buffer grows the byte array as the writer writes, so the whole encoded file is held in
    // memory.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "png")
        writer.setQuality(kFastPngQuality);
    if (!writer.write(image))
        throw Error(QStringLiteral("%1: the picture could not be encoded (%2)").arg(fileName, writer.errorString()));
    return bytes;
}

namespace {

// A write-only device that hands every write to a staged file. The staged file's errors are kept
// and rethrown once the encoder returns (an exception must not cross the encoder's C code).
class StagedFileDevice : public QIODevice {
public:
    explicit StagedFileDevice(StagedFile& file) : file_(file) { open(QIODevice::WriteOnly); }
    void RethrowFailure()
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }
    // Sequential tells the writer that it cannot seek back over what it has already written.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 n) override
    {
        // After one failed write every later write fails too, so the encoder stops and only the
        // first exception is kept.
        if (failure_)
            return -1;
        try {
            file_.Write(data, n);
        } catch (...) {
            failure_ = std::current_exception();
            return -1;
        }
        return n;
    }

private:
    StagedFile& file_;
    std::exception_ptr failure_;
};

} // namespace

void WritePictureTo(StagedFile& file, const QImage& image, const QByteArray& format, const QString& fileName)
{
    if (image.isNull())
        throw Error(QStringLiteral("%1: there is no picture to write").arg(fileName));
    StagedFileDevice device(file);
    QImageWriter writer(&device, format);
    if (format == "png")
        writer.setQuality(kFastPngQuality);
    const bool written = writer.write(image);
    device.RethrowFailure(); // the system's reason for a failed write comes first
    if (!written)
        throw Error(QStringLiteral("%1: the picture could not be encoded (%2)").arg(fileName, writer.errorString()));
}

void SavePictureFile(const QImage& image, const QString& fileName)
{
    const QByteArray format = PictureFormatOf(fileName);
    // Both checks run before WriteFileAtomicWith is called, so a bad extension or an empty picture
    // stages nothing.
    if (image.isNull())
        throw Error(QStringLiteral("%1: there is no picture to write").arg(fileName));
    // An Error thrown while encoding leaves the fill and makes the save fail.
    WriteFileAtomicWith(fileName, [&](StagedFile& file) { WritePictureTo(file, image, format, fileName); });
}

} // namespace tess
