#include "project/source_picture.h"

#include "base/error.h"
#include "base/parallel_for.h"
#include "base/picture_file.h"
#include "base/picture_gate.h"
#include "imaging/edge_map.h"
#include "project/crop.h"
#include "project/document.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <functional>

namespace tess {

namespace {

QString LoadFailed(const QString& path) { return QStringLiteral("Loading bitmap failed (%1).").arg(path); }

// Runs a checked read, turning the gate's refusal into the loader's message.
QImage ReadPicture(const std::function<QImage()>& read, const QString& path)
{
    try {
        return read();
    } catch (const PictureError& e) {
        if (!e.Refused())
            throw Error(LoadFailed(path));
        QString reason = e.Reason();
        reason[0] = reason[0].toUpper();
        throw Error(LoadFailed(path) + QLatin1Char(' ') + reason + QLatin1Char('.'));
    }
}

} // namespace

QImage LoadPictureFile(const QString& path)
{
    return ReadPicture([&] { return ReadCheckedPicture(path); }, path);
}

QImage DecodePictureBytes(const QByteArray& bytes, const QString& path)
{
    return ReadPicture([&] { return DecodeCheckedPicture(bytes, path); }, path);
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
