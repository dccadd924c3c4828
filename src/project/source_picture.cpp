#include "project/source_picture.h"

#include "base/error.h"
#include "base/parallel_for.h"
#include "base/picture_file.h"
#include "imaging/edge_map.h"
#include "project/crop.h"
#include "project/document.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

namespace tess {

namespace {

QString LoadFailed(const QString& path) { return QStringLiteral("Loading bitmap failed (%1).").arg(path); }

QImage ReadPicture(QIODevice* device, const QString& path)
{
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    // Refuse an absurd size from the header before a decoder allocates for it.
    const QSize claimed = reader.size();
    if (claimed.isValid() &&
        (claimed.width() > kMaxSourceSide || claimed.height() > kMaxSourceSide ||
         qint64(claimed.width()) * claimed.height() > kMaxSourcePixels))
        throw Error(LoadFailed(path) +
                    QStringLiteral(" The picture claims %1 x %2 pixels; at most %3 million pixels and %4 pixels a side are accepted.")
                        .arg(claimed.width())
                        .arg(claimed.height())
                        .arg(kMaxSourcePixels / 1'000'000)
                        .arg(kMaxSourceSide));
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        throw Error(LoadFailed(path));
    if (image.width() > kMaxSourceSide || image.height() > kMaxSourceSide ||
        qint64(image.width()) * image.height() > kMaxSourcePixels)
        throw Error(LoadFailed(path) + QStringLiteral(" The picture is %1 x %2 pixels; at most %3 million pixels are accepted.")
                                           .arg(image.width())
                                           .arg(image.height())
                                           .arg(kMaxSourcePixels / 1'000'000));
    // The conversion of an unshared 32-bit picture happens in place, so a large photo is not held
    // twice.
    return std::move(image).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QImage LoadPictureFile(const QString& path)
{
    AllowLargePictures();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(LoadFailed(path));
    return ReadPicture(&file, path);
}

QImage DecodePictureBytes(const QByteArray& bytes, const QString& path)
{
    AllowLargePictures();

    QBuffer buffer(const_cast<QByteArray*>(&bytes)); // opened read-only: the bytes are not touched
    if (!buffer.open(QIODevice::ReadOnly))
        throw Error(LoadFailed(path));
    return ReadPicture(&buffer, path);
}

bool IsPngData(const QByteArray& bytes)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    return bytes.startsWith(QByteArrayView(signature, 8));
}

QImage EdgeLayerBitmap(const QImage& ready)
{
    QImage edges(ready.size(), QImage::Format_ARGB32);
    edges.fill(kEdgeLayerClear);
    EdgeMap(ready, edges, kEdgeThreshold);
    return edges;
}

QByteArray PngBytes(const QImage& image, const QString& fileName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(kFastPngQuality);
    if (image.isNull() || !writer.write(image))
        throw Error(QStringLiteral("%1: the picture could not be encoded as PNG").arg(fileName));
    return bytes;
}

SourcePictureFiles EncodeSourcePictures(const QImage& org, const QByteArray& orgFileBytes, const QString& orgPath,
                                        const QImage& ready, const QString& readyPath)
{
    SourcePictureFiles files;
    const bool keepOriginal = IsPngData(orgFileBytes);
    if (keepOriginal)
        files.Original = orgFileBytes;
    ParallelFor(keepOriginal ? 1 : 2, [&](int index, int) {
        if (index == 0)
            files.Ready = PngBytes(ready, readyPath);
        else
            files.Original = PngBytes(org, orgPath);
    });
    return files;
}

bool ApplyCrop(Document& doc, const CropEditor& crop, float sceneScale)
{
    if (doc.SrcOrgBitmap.isNull() || crop.CropViewBitmap.isNull() || !crop.HasUsableCrop())
        return false;
    const TRectF source = crop.SourceRect(doc.SrcOrgBitmap.width(), sceneScale);
    doc.SrcReadyBitmap = CropToProject(doc.SrcOrgBitmap, source, doc.Prjcfg.WidthPx, doc.Prjcfg.HeightPx);
    doc.ReadyHasPicture = true;
    return true;
}

} // namespace tess
