#include "app/layer_paint.h"

#include <QPainter>

#include <cmath>

namespace tess {

namespace {

// Picture pixels read beyond the exposed part: bilinear resampling reads the neighbours of the
// pixels under the exposed part, which must be the picture's own, as when the whole is drawn.
constexpr int kResampleMargin = 2;

// The picture pixels whose logical area meets `r`, with the margin, within the picture.
QRect SourceRect(const QRect& r, double scale, QSize picture)
{
    const int left = int(std::floor(r.left() / scale)) - kResampleMargin;
    const int top = int(std::floor(r.top() / scale)) - kResampleMargin;
    const int right = int(std::ceil((r.right() + 1) / scale)) + kResampleMargin;
    const int bottom = int(std::ceil((r.bottom() + 1) / scale)) + kResampleMargin;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(QRect(QPoint(0, 0), picture));
}

} // namespace

void PaintLayerPart(QPainter& painter, const QImage& picture, const QRegion& exposed, double scale, bool smooth)
{
    if (picture.isNull() || exposed.isEmpty() || !(scale > 0.0))
        return;
    for (const QRect& r : exposed) {
        const QRect source = SourceRect(r, scale, picture.size());
        if (source.isEmpty())
            continue;
        // Each rectangle under its own clip: the margin drawn past it must not land on a
        // neighbouring rectangle of the region a second time.
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.scale(scale, scale);
        painter.drawImage(QPointF(source.topLeft()), picture, QRectF(source));
        painter.restore();
    }
}

void PaintClearLayerPart(QPainter& painter, QRgb colour, QSize size, const QRegion& exposed, double scale, bool smooth)
{
    if (qAlpha(colour) == 0 || size.isEmpty() || exposed.isEmpty() || !(scale > 0.0))
        return;
    // A small picture of the colour stretched over the layer: the same blending as a layer picture
    // of that colour, with nothing of layer size made.
    QImage swatch(16, 16, QImage::Format_ARGB32_Premultiplied);
    swatch.fill(QColor::fromRgba(colour));
    painter.save();
    painter.setClipRegion(exposed, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.scale(scale, scale);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), swatch);
    painter.restore();
}

void PaintLayerReference(QPainter& painter, const QImage& picture, const QRegion& exposed, double scale, bool smooth)
{
    painter.save();
    painter.setClipRegion(exposed, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.scale(scale, scale);
    painter.drawImage(QPointF(0, 0), picture);
    painter.restore();
}

QImage IndexedIfFewColours(const QImage& picture)
{
    if (picture.format() != QImage::Format_ARGB32)
        return picture;
    QList<QRgb> table;
    QImage indexed(picture.size(), QImage::Format_Indexed8);
    if (indexed.isNull())
        return picture;
    QRgb last = 0;
    int lastIndex = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            if (lastIndex < 0 || in[x] != last) {
                last = in[x];
                lastIndex = int(table.indexOf(last));
                if (lastIndex < 0) {
                    if (table.size() == 256)
                        return picture;
                    lastIndex = int(table.size());
                    table.append(last);
                }
            }
            out[x] = uchar(lastIndex);
        }
    }
    indexed.setColorTable(table);
    return indexed;
}

} // namespace tess
