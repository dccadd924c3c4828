#pragma once
// Photos for the photo library and photo mosaic tests, painted with QPainter: soft gradients with a
// few large shapes, so that a photo resampled a little still looks like itself and unlike the
// others.

#include "base/random.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPointF>
#include <QRadialGradient>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

namespace tess::testing {

inline QColor RandomColour(Random& rnd)
{
    return QColor(int(rnd.Below(256)), int(rnd.Below(256)), int(rnd.Below(256)));
}

// A photo of w x h pixels drawn from `seed`.
inline QImage PaintedPhoto(std::uint64_t seed, int w, int h)
{
    Random rnd(seed);
    QImage img(w, h, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient grad(0, 0, w, h * rnd.Uniform(0.2, 1.0));
    grad.setColorAt(0, RandomColour(rnd));
    grad.setColorAt(1, RandomColour(rnd));
    p.fillRect(img.rect(), grad);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        const QPointF c(rnd.Uniform(0, w), rnd.Uniform(0, h));
        const double r = rnd.Uniform(0.1, 0.3) * std::min(w, h);
        QRadialGradient blob(c, r);
        blob.setColorAt(0, RandomColour(rnd));
        blob.setColorAt(1, RandomColour(rnd));
        p.setBrush(blob);
        p.drawEllipse(c, r, r * rnd.Uniform(0.6, 1.4));
    }
    return img;
}

// Writes photos seed0, seed0 + 1, ... as PNG files into `dir` and returns their paths.
inline QStringList WritePhotos(const QTemporaryDir& dir, int count, std::uint64_t seed0, int w = 120, int h = 90)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("photo%1.png").arg(i));
        PaintedPhoto(seed0 + std::uint64_t(i), w, h).save(path);
        paths << path;
    }
    return paths;
}

} // namespace tess::testing
