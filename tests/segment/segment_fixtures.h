// Generated pictures for the segmentation tests and the benchmark: a gradient background with
// random ellipses, rectangles and triangles, some filled flat and some with gradients.
#pragma once

#include "base/random.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <cstdint>

namespace tess {

// All randomness comes from one Random seeded with `seed`, drawn in a fixed order: background
// first, then per shape the centre, radii, fill kind, colours and shape kind. Changing the order
// of any draw changes every picture that follows.
inline QImage ShapesPicture(int width, int height, std::uint64_t seed, int shapes = 40)
{
    QImage image(width, height, QImage::Format_ARGB32);
    Random rng(seed);
    // Each call takes three values from rng, one per channel, so a gradient fill uses six draws
    // and a flat fill uses three.
    const auto colour = [&] { return QColor(int(rng.Below(256)), int(rng.Below(256)), int(rng.Below(256))); };
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient background(0, 0, width, height);
    background.setColorAt(0, QColor(30, 60, 140));
    background.setColorAt(1, QColor(230, 170, 60));
    p.fillRect(image.rect(), background);
    // With no pen the shapes have no outline, and their edges come only from the antialiased brush
    // fill.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < shapes; ++i) {
        const double cx = rng.Uniform(0, width), cy = rng.Uniform(0, height);
        // Radii are 3% to 15% of the picture's size on each axis. For example, a 400-pixel-wide
        // picture gives rx between 12 and 60.
        const double rx = rng.Uniform(0.03, 0.15) * width, ry = rng.Uniform(0.03, 0.15) * height;
        if (rng.Below(3) == 0) {
            // The gradient runs along the diagonal of the shape's bounding box, from its top-left
            // to its bottom-right corner.
            QLinearGradient g(cx - rx, cy - ry, cx + rx, cy + ry);
            g.setColorAt(0, colour());
            g.setColorAt(1, colour());
            p.setBrush(g);
        } else {
            p.setBrush(colour());
        }
        switch (rng.Below(3)) {
        case 0:
            p.drawEllipse(QPointF(cx, cy), rx, ry);
            break;
        case 1:
            p.drawRect(QRectF(cx - rx, cy - ry, 2 * rx, 2 * ry));
            break;
        default:
            // The triangle has its apex at the top centre of the box and its base along the box's
            // bottom edge.
            p.drawPolygon(QPolygonF({QPointF(cx, cy - ry), QPointF(cx + rx, cy + ry), QPointF(cx - rx, cy + ry)}));
            break;
        }
    }
    return image;
}

} // namespace tess
