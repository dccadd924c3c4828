/*
 * Draws the crack network with QPainter. Paths are stroked in a colour chosen from their flags,
 * with an optional ID label and circles at both ends, and selected regions get a thick translucent
 * outline. The region preview fills each region with a random opaque colour, cutting holes with an
 * odd-even painter path. It can first shade and hatch the frame box so that areas no region covers
 * stay visible, and then draws the paths returned by BlockingPaths over the regions. Map places
 * picture points on the target by adding the offset and then scaling.
 */
#include "crack/crack_render.h"

#include "base/error.h"
#include "crack/region_coverage.h"

#include <QFont>
#include <QPolygonF>

#include <algorithm>

namespace tess {

namespace {

// The offset is added before scaling: p = (10,20), o = (5,5) and s = 2 give (30,50).
QPointF Map(TPointF p, float s, TPointF o) { return {(double(p.x) + o.x) * s, (double(p.y) + o.y) * s}; }

QColor Colour(AlphaColor c) { return QColor::fromRgba(c); }

// Later rules win: a selected path shows as selected even when it is a border path.
AlphaColor PathColour(const TcrackPathA& path, const TDisplayOption& option)
{
    // A selected border path gets LineSelectedColor; an IsSingle border path that is not selected
    // gets LineBorderColor.
    AlphaColor c = option.LineColor;
    if (path.IsSingle)
        c = option.LineSingleHeadColor;
    if (path.IsBorder)
        c = option.LineBorderColor;
    if (path.Selected)
        c = option.LineSelectedColor;
    return c;
}

QPolygonF MappedOutline(const TcrackRegion& region, float s, TPointF o)
{
    // The count is clamped to the stored points, so a larger ct never reads past the vector.
    const int ct = std::clamp(region.ct, 0, int(region.pn.size()));
    QPolygonF polygon;
    polygon.reserve(ct);
    for (int i = 0; i < ct; ++i)
        polygon.append(Map(region.pn[i], s, o));
    return polygon;
}

void CheckBitmap(const QImage& bitmap, const char* what)
{
    if (bitmap.isNull())
        throw Error(QStringLiteral("%1: the target bitmap is empty").arg(QLatin1String(what)));
}

} // namespace

void DrawCrackPath(QPainter& painter, const TcrackPathA& path, float s, TPointF o, const TDisplayOption& option)
{
    const int ct = std::clamp(path.ct, 0, kMaxPathPoints);
    if (ct < 1)
        return;
    // The label sits at the middle point when there are more than two points (ct = 5 uses pn[2]),
    // and otherwise at the midpoint of the two ends; for a one-point path that is the point
    // itself.
    const TPointF anchor = ct > 2 ? path.pn[ct / 2].P
                                  : TPointF{(path.pn[0].P.x + path.pn[ct - 1].P.x) / 2.0f,
                                            (path.pn[0].P.y + path.pn[ct - 1].P.y) / 2.0f};
    const QPointF a = Map(anchor, s, o);
    // The 40 x 20 label box is centred on the anchor in target pixels and does not scale.
    const QRectF labelBox(a.x() - 20.0, a.y() - 10.0, 40.0, 20.0);

    const QColor colour = Colour(PathColour(path, option));
    // The line width is not multiplied by s, so strokes keep their width at every zoom.
    QPen pen(colour, option.BaseLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setOpacity(1.0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (int k = 0; k + 1 < ct; ++k)
        painter.drawLine(Map(path.pn[k].P, s, o), Map(path.pn[k + 1].P, s, o));

    if (option.ShowLineID) {
        QFont font = painter.font();
        font.setPixelSize(20);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(0xFF000000));
        painter.drawText(labelBox, Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine,
                         QString::number(path.cpid));
    }

    // The label switched the pen to black, so the path's pen is set again, at half width, for the
    // end circles.
    pen.setWidthF(option.BaseLineWidth / 2.0);
    painter.setPen(pen);
    for (const TPointF end : {path.pn[0].P, path.pn[ct - 1].P}) {
        const QPointF c = Map(end, s, o);
        // Each end gets a circle of radius 5 target pixels; a one-point path gets the same circle
        // twice.
        painter.drawEllipse(QRectF(c.x() - 5.0, c.y() - 5.0, 10.0, 10.0));
    }
}

void DrawCrackPath(QImage& bitmap, const TcrackPathA& path, float s, TPointF o, const TDisplayOption& option)
{
    // The QImage overloads reject a null image before painting; the QPainter overload does no such
    // check.
    CheckBitmap(bitmap, "DrawCrackPath");
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawCrackPath(painter, path, s, o, option);
}

void DrawCrackPaths(QImage& bitmap, const CrackNetwork& net, float s, TPointF o, const TDisplayOption& option)
{
    CheckBitmap(bitmap, "DrawCrackPaths");
    // The image is cleared to transparent first, so it ends up holding only the paths.
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const TcrackPathA& path : net.CrackPaths)
        DrawCrackPath(painter, path, s, o, option);
}

void DrawSelectedRegions(QPainter& painter, const CrackNetwork& net, float s, TPointF o, const TDisplayOption& option)
{
    for (const TcrackRegion& region : net.CrackRegions) {
        if (region.Selected == 1)
            DrawRegionOutline(painter, region, s, o, option);
    }
}

void DrawRegionOutline(QPainter& painter, const TcrackRegion& region, float s, TPointF o,
                       const TDisplayOption& option)
{
    // The pen width, brush, opacity and antialiasing are restored afterwards; the pen keeps the
    // selection colour and solid style.
    const qreal oldWidth = painter.pen().widthF();
    const QBrush oldBrush = painter.brush();
    const qreal oldOpacity = painter.opacity();
    const bool oldAntialias = painter.testRenderHint(QPainter::Antialiasing);

    QPen pen = painter.pen();
    pen.setStyle(Qt::SolidLine);
    pen.setWidthF(5.0);
    pen.setColor(Colour(option.RegionSelectedColor));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setOpacity(0.75);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPolygon(MappedOutline(region, s, o));

    pen.setWidthF(oldWidth);
    painter.setPen(pen);
    painter.setBrush(oldBrush);
    painter.setOpacity(oldOpacity);
    painter.setRenderHint(QPainter::Antialiasing, oldAntialias);
}

QPainterPath RegionPainterPath(const TcrackRegion& region, float s, TPointF o)
{
    QPainterPath path;
    // With odd-even filling and each hole added as its own closed subpath, the areas inside the
    // holes stay unfilled.
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(MappedOutline(region, s, o));
    path.closeSubpath();
    for (const std::vector<TPointF>& hole : region.Holes) {
        QPolygonF ring;
        ring.reserve(qsizetype(hole.size()));
        for (const TPointF p : hole)
            ring.append(Map(p, s, o));
        path.addPolygon(ring);
        path.closeSubpath();
    }
    return path;
}

void DrawRegionPreview(QImage& bitmap, const CrackNetwork& net, int width, int height, Random& random,
                       bool markUnassigned)
{
    if (width <= 0 || height <= 0)
        throw Error(QStringLiteral("region preview: a picture of %1 x %2 pixels cannot be made").arg(width).arg(height));
    // The bitmap is reused only when its size and format already match; otherwise it is
    // reallocated.
    if (bitmap.width() != width || bitmap.height() != height || bitmap.format() != QImage::Format_ARGB32)
        bitmap = QImage(width, height, QImage::Format_ARGB32);
    if (bitmap.isNull())
        throw Error(QStringLiteral("region preview: no memory for a picture of %1 x %2 pixels").arg(width).arg(height));
    bitmap.fill(QColor::fromRgba(0xFFFFFFFF));
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (markUnassigned) {
        // The frame is shaded and hatched before the regions are filled, so only the frame area no
        // region covers keeps the mark.
        if (const std::optional<TRectF> frame = FrameBounds(net)) {
            const QRectF box(frame->Left, frame->Top, double(frame->Right) - frame->Left,
                             double(frame->Bottom) - frame->Top);
            painter.fillRect(box, Colour(kUnassignedShade));
            painter.fillRect(box, QBrush(Colour(kUnassignedHatch), Qt::BDiagPattern));
        }
    }
    for (const TcrackRegion& region : net.CrackRegions) {
        // One random draw per region, in table order: the same Random state gives the same
        // colours. Alpha is always opaque.
        const AlphaColor colour = 0xFF000000u + AlphaColor(random.Below(0xFFFFFF));
        painter.setBrush(Colour(colour));
        // Regions are drawn at scale 1 with no offset, in picture pixels, the same coordinates the
        // frame box uses.
        if (region.Holes.empty())
            painter.drawPolygon(MappedOutline(region, 1.0f, {}), Qt::OddEvenFill);
        else
            painter.drawPath(RegionPainterPath(region));
    }
    if (markUnassigned) {
        // The paths returned by BlockingPaths are drawn last, over the regions, as 4-pixel
        // polylines with round caps and joins.
        const std::vector<int> blocking = BlockingPaths(net);
        QPen pen(Colour(kBlockingPathColor), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        for (const int i : blocking) {
            const TcrackPathA& p = net.CrackPaths[std::size_t(i)];
            const int ct = std::clamp(p.ct, 0, kMaxPathPoints);
            QPolygonF line;
            for (int k = 0; k < ct; ++k)
                line.append(Map(p.pn[k].P, 1.0f, {}));
            painter.drawPolyline(line);
        }
    }
}

} // namespace tess
