/*
 * Draws the composition guide with one dashed pen: three quarter lines each way, four nested
 * ellipses inset by eighths, and sixteen rays 22.5 degrees apart.
 */
#include "app/guide.h"

#include "base/geometry.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tess {

void DrawGuide(QPainter& canvas, int W, int H)
{
    QPen pen(QColor::fromRgba(kGuideColor), 1.0, Qt::DashLine);
    canvas.setPen(pen);
    const double saved = canvas.opacity();
    // The translucency comes from the colour's own alpha alone; the caller's opacity is restored
    // at the end.
    canvas.setOpacity(1.0);
    // The products are taken in integers before dividing, so the lines fall on the same
    // positions for every picture size.
    for (int i = 1; i <= 3; ++i) {
        const double x = double(i * W) / 4.0;
        canvas.drawLine(QPointF(x, 0), QPointF(x, H));
    }
    for (int i = 1; i <= 3; ++i) {
        const double y = double(i * H) / 4.0;
        canvas.drawLine(QPointF(0, y), QPointF(W, y));
    }
    for (int i = 0; i <= 3; ++i) {
        QPainterPath path;
        path.addEllipse(QRectF(QPointF(double(i * W) / 8.0, double(i * H) / 8.0),
                               QPointF(double((8 - i) * W) / 8.0, double((8 - i) * H) / 8.0)));
        canvas.strokePath(path, pen);
    }
    const QPointF centre(W / 2.0, H / 2.0);
    // Rays as long as the larger side always reach past the picture's edge from its centre.
    const double L = std::max(W, H);
    for (int i = 0; i < 16; ++i) {
        const double a = 2.0 * kPi * i / 16.0;
        canvas.drawLine(centre, centre + QPointF(L * std::cos(a), L * std::sin(a)));
    }
    pen.setStyle(Qt::SolidLine);
    canvas.setPen(pen);
    canvas.setOpacity(saved);
}

} // namespace tess
