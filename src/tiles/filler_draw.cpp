/*
 * Draws the filler's physics world with Qt. FillerBodyColor picks each body's colour, and
 * PaintBody outlines polygon fixtures (filled for static bodies) and draws edge fixtures as lines.
 * PaintFillerWorld clears the exposed rectangle to white, clips to it and skips bodies whose view
 * box misses it, except bodies whose first fixture is an edge. DrawFillerWorld runs it over one
 * whole bitmap. DrawGravityIndicator reuses or reallocates its bitmap, then draws a radius toward
 * the angle and the surrounding circle.
 */
#include "tiles/filler_draw.h"

#include "tiles/filler_overlap.h"
#include "tiles/filler_world.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace tess {

unsigned FillerBodyColor(const b2Body* body)
{
    // Static bodies return here, before the overlap test, so only non-static bodies pay for it.
    if (body->GetType() == b2_staticBody)
        return kFillerStaticColor;
    if (BodyOverlapsAny(body))
        return kFillerOverlapColor;
    return body->IsAwake() ? kFillerAwakeColor : kFillerAsleepColor;
}

namespace {

// The body's box in view pixels (from its fixtures' exact boxes), grown by a pixel for the pen.
QRectF ViewBox(const b2Body* body, float s)
{
    QRectF box;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        b2AABB a;
        // A zero child index gives the fixture's first shape box, which is enough for polygon and
        // edge shapes.
        f->GetShape()->ComputeAABB(&a, body->GetTransform(), 0);
        const QPointF lo = TileFiller::WorldToView(a.lowerBound, s);
        const QPointF hi = TileFiller::WorldToView(a.upperBound, s);
        box = box.united(QRectF(lo, hi));
    }
    return box.adjusted(-2, -2, 2, 2);
}

void PaintBody(QPainter& p, const b2Body* body, float s)
{
    const QColor color = QColor::fromRgba(FillerBodyColor(body));
    const bool isStatic = body->GetType() == b2_staticBody;
    p.setPen(QPen(color, 1.0));
    p.setBrush(isStatic ? QBrush(color) : QBrush(Qt::NoBrush));
    const b2Transform& xf = body->GetTransform();
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetType() == b2Shape::e_polygon) {
            const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
            QPolygonF pts;
            for (int i = 0; i < poly->m_count; ++i)
                pts << TileFiller::WorldToView(b2Mul(xf, poly->m_vertices[i]), s);
            p.drawPolygon(pts);
        } else if (f->GetType() == b2Shape::e_edge) {
            const auto* edge = static_cast<const b2EdgeShape*>(f->GetShape());
            p.drawLine(TileFiller::WorldToView(b2Mul(xf, edge->m_vertex1), s),
                       TileFiller::WorldToView(b2Mul(xf, edge->m_vertex2), s));
        }
    }
    p.setPen(QPen(QColor::fromRgba(0xFF000000u), 1.0));
}

} // namespace

void PaintFillerWorld(QPainter& p, const TileFiller& filler, float s, const QRect& exposed)
{
    p.fillRect(exposed, QColor::fromRgba(0xFFFFFFFFu));
    // The save and restore pair brackets the clip and hints, so the caller's painter state comes
    // back unchanged.
    p.save();
    p.setClipRect(exposed);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(1.0);
    const QRectF area(exposed);
    for (const b2Body* b = filler.World()->GetBodyList(); b; b = b->GetNext()) {
        // Bodies with no fixtures have nothing to draw, and the check below reads the first
        // fixture.
        if (!b->GetFixtureList())
            continue;
        // The boundary spans the whole region; its edges are cheap lines that the clip cuts.
        if (b->GetFixtureList()->GetType() != b2Shape::e_edge && !ViewBox(b, s).intersects(area))
            continue;
        PaintBody(p, b, s);
    }
    p.restore();
}

QImage DrawFillerWorld(const TileFiller& filler, float s)
{
    const QSize size = filler.ViewSize(s);
    QImage image(size, QImage::Format_ARGB32);
    // An image too large to allocate is null and is returned unpainted.
    if (image.isNull())
        return image;
    QPainter p(&image);
    PaintFillerWorld(p, filler, s, image.rect());
    return image;
}

void DrawGravityIndicator(QImage& bitmap, float angle)
{
    if (bitmap.size() != QSize(kIndicatorSize, kIndicatorSize) || bitmap.format() != QImage::Format_ARGB32)
        bitmap = QImage(kIndicatorSize, kIndicatorSize, QImage::Format_ARGB32);
    bitmap.fill(0xFFFFFFFFu);
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(0xFF000000u), 2.0));
    const double c = kIndicatorSize / 2.0;
    // With c at half the size, the line is c long and ends on the circle. Angle 0 points right,
    // and because view y grows downward, positive angles turn clockwise on screen.
    p.drawLine(QPointF(c, c), QPointF(c + c * std::cos(double(angle)), c + c * std::sin(double(angle))));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(0, 0, kIndicatorSize, kIndicatorSize));
}

} // namespace tess
