#include "project/source_picture.h"

#include "base/error.h"
#include "base/picture_gate.h"
#include "imaging/edge_map.h"
#include "project/crop.h"
#include "project/document.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace tess {

namespace {

QString LoadFailed(const QString& path) { return QStringLiteral("Loading bitmap failed (%1).").arg(path); }

} // namespace

QImage LoadPictureFile(const QString& path)
{
    try {
        return ReadCheckedPicture(path);
    } catch (const PictureError& e) {
        if (!e.Refused())
            throw Error(LoadFailed(path));
        QString reason = e.Reason();
        reason[0] = reason[0].toUpper();
        throw Error(LoadFailed(path) + QLatin1Char(' ') + reason + QLatin1Char('.'));
    }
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
    if (image.isNull() || !image.save(&buffer, "PNG"))
        throw Error(QStringLiteral("%1: the picture could not be encoded as PNG").arg(fileName));
    return bytes;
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
