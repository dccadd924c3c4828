/*
 * Paints a fixed sunset scene with QPainter, and makes square, turned, zoomed and tinted crops of
 * any picture from an index. DrawDemoPicture works in a 1600 x 1200 design space scaled to the
 * requested size. It paints back to front, each layer covering the earlier ones: sky, sun,
 * mountains, lake, shore and pines, then the boat. DemoPhotoVariation draws a window of the given
 * picture around a point chosen from the index and then shifts every pixel's colour, so the same
 * index always gives the same photo.
 */
#include "project/demo_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace tess {

QImage DrawDemoPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The scale is unequal when the size is not 4 : 3. At 800 x 600 both factors are 0.5, so the
    // sun's centre at (1050, 470) lands at pixel (525, 235).
    p.scale(width / 1600.0, height / 1200.0); // drawn on a 1600 x 1200 design

    // Sky: violet at the top through rose to a warm glow at the horizon.
    QLinearGradient sky(0, 0, 0, 700);
    sky.setColorAt(0.0, QColor(40, 30, 90));
    sky.setColorAt(0.45, QColor(170, 70, 120));
    sky.setColorAt(0.8, QColor(250, 150, 80));
    sky.setColorAt(1.0, QColor(255, 210, 120));
    // The gradient ends at 700, so the strip from 700 to 720 takes the last stop's colour.
    // Together with the lake rectangle from 720 down, the two fills cover the whole design.
    p.fillRect(QRectF(0, 0, 1600, 720), sky);

    // The sun with its halo.
    QRadialGradient halo(QPointF(1050, 470), 300);
    halo.setColorAt(0.0, QColor(255, 250, 210, 230));
    halo.setColorAt(0.3, QColor(255, 220, 140, 120));
    halo.setColorAt(1.0, QColor(255, 180, 100, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(QPointF(1050, 470), 300, 300);
    p.setBrush(QColor(255, 244, 200));
    p.drawEllipse(QPointF(1050, 470), 85, 85);

    // Three mountain ranges, farther ones paler.
    struct Range {
        QColor near, far;
        double base, amplitude, phase, wavelength;
    };
    const Range ranges[] = {
        {QColor(120, 80, 140), QColor(170, 110, 150), 560, 120, 0.3, 420},
        {QColor(70, 50, 100), QColor(110, 70, 120), 640, 150, 1.7, 330},
        {QColor(30, 40, 60), QColor(60, 60, 90), 720, 110, 2.9, 260},
    };
    for (const Range& r : ranges) {
        QPainterPath ridge;
        ridge.moveTo(0, 760);
        for (int x = 0; x <= 1600; x += 20) {
            // Two sines weighted 0.6 and 0.4 keep each of the 81 ridge points within base ±
            // amplitude; for the first range y stays between 440 and 680. The path closes at 760,
            // below the lake's top at 720, so the lake covers its foot.
            const double y = r.base - r.amplitude * (0.6 * std::sin(x / r.wavelength + r.phase) +
                                                     0.4 * std::sin(x / (r.wavelength * 0.37) + 2 * r.phase));
            ridge.lineTo(x, y);
        }
        ridge.lineTo(1600, 760);
        ridge.closeSubpath();
        QLinearGradient shade(0, r.base - r.amplitude, 0, 760);
        shade.setColorAt(0.0, r.far);
        shade.setColorAt(1.0, r.near);
        p.setBrush(shade);
        p.drawPath(ridge);
    }

    // The lake: the sky mirrored and darkened, with a glitter path under the sun.
    QLinearGradient water(0, 720, 0, 1200);
    water.setColorAt(0.0, QColor(230, 140, 90));
    water.setColorAt(0.35, QColor(120, 60, 110));
    water.setColorAt(1.0, QColor(20, 30, 70));
    p.setBrush(water);
    p.drawRect(QRectF(0, 720, 1600, 480));
    p.setBrush(QColor(255, 230, 170, 150));
    // Fourteen strips are centred on the sun's x of 1050, spaced 30 apart from y 740 and widening
    // by 14 from 60. i % 3 − 1 shifts them by −12, 0 and +12 in turn, so strip 0 starts at x 1008.
    for (int i = 0; i < 14; ++i) {
        const double y = 740 + i * 30.0;
        const double w = 60 + i * 14.0;
        p.drawRoundedRect(QRectF(1050 - w / 2 + (i % 3 - 1) * 12, y, w, 6), 3, 3);
    }

    // A grassy shore with a few dark pines on the left.
    QPainterPath shore;
    shore.moveTo(0, 860);
    shore.cubicTo(250, 820, 450, 900, 650, 1200);
    shore.lineTo(0, 1200);
    shore.closeSubpath();
    QLinearGradient grass(0, 820, 0, 1200);
    grass.setColorAt(0.0, QColor(60, 110, 60));
    grass.setColorAt(1.0, QColor(20, 50, 30));
    p.setBrush(grass);
    p.drawPath(shore);
    p.setBrush(QColor(15, 35, 30));
    // Each pine is {x, base y, height}: the apex is at base y − height and the base half-width is
    // 0.22 × height. {120, 880, 260} therefore spans 62.8 to 177.2 at y 880, with its apex at y
    // 620.
    const double pines[][3] = {{120, 880, 260}, {230, 860, 330}, {330, 900, 220}, {60, 930, 180}};
    for (const auto& t : pines) {
        QPainterPath pine;
        pine.moveTo(t[0], t[1] - t[2]);
        pine.lineTo(t[0] + t[2] * 0.22, t[1]);
        pine.lineTo(t[0] - t[2] * 0.22, t[1]);
        pine.closeSubpath();
        p.drawPath(pine);
    }

    // A red sailboat on the water.
    p.setBrush(QColor(190, 40, 40));
    QPainterPath hull;
    hull.moveTo(1250, 900);
    hull.lineTo(1420, 900);
    hull.lineTo(1390, 935);
    hull.lineTo(1280, 935);
    hull.closeSubpath();
    p.drawPath(hull);
    p.setBrush(QColor(245, 240, 225));
    QPainterPath sail;
    sail.moveTo(1335, 730);
    sail.lineTo(1335, 890);
    sail.lineTo(1410, 890);
    sail.closeSubpath();
    p.drawPath(sail);
    return image;
}

QImage DemoPhotoVariation(const QImage& picture, int index, int side)
{
    QImage photo(side, side, QImage::Format_ARGB32);
    // Black shows wherever the turned window falls outside the picture.
    photo.fill(Qt::black);
    QPainter p(&photo);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A different window, zoom and turn for every index, spread over the picture.
    const double zoom = 1.5 + (index % 5) * 0.8;
    const double cx = picture.width() * (0.15 + 0.7 * ((index * 37) % 100) / 100.0);
    const double cy = picture.height() * (0.15 + 0.7 * ((index * 61) % 100) / 100.0);
    const double window = std::min(picture.width(), picture.height()) / zoom;
    p.translate(side / 2.0, side / 2.0);
    p.rotate((index * 47) % 360);
    p.scale(side / window, side / window);
    // After the translate, rotate and scale, drawing at (−cx, −cy) puts picture point (cx, cy) at
    // the photo's centre, turned about it, with the shorter side / zoom filling the side.
    p.drawImage(QPointF(-cx, -cy), picture);
    p.end();
    // Tint: shift the colours a little so neighbouring variations differ.
    const int dr = (index * 29) % 61 - 30, dg = (index * 43) % 61 - 30, db = (index * 17) % 61 - 30;
    for (int y = 0; y < side; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const QRgb c = row[x];
            row[x] = qRgb(std::clamp(qRed(c) + dr, 0, 255), std::clamp(qGreen(c) + dg, 0, 255),
                          std::clamp(qBlue(c) + db, 0, 255));
        }
    }
    return photo;
}

} // namespace tess
