#pragma once
// A plotter (HPGL) drawing of a few hundred commands for the line-service GUI tests, with where its
// strokes land in the default 2000 x 2000 project.
//
// In plotter units the drawing spans 8000 x 4000: two short ticks mark the corners (0,0) and
// (8000,4000), a circle of radius 1600 sits around (4000,2000) (one pen-down run of 240 steps) and
// a hatch of 100 short vertical strokes runs below it. Fitted into 2000 x 2000 the scale is 0.25
// and the drawing is centred vertically: plotter (x, y) lands on picture (x / 4, 500 + y / 4).

#include "base/geometry.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cmath>

namespace tess::testing {

inline constexpr int kPlotterCircleSteps = 240;
inline constexpr int kPlotterHatchCount = 100;
// Lines of the imported painting: two ticks, the circle run split into 100 + 100 + 43 control
// points, and the hatch strokes.
inline constexpr int kPlotterLineCount = 2 + 3 + kPlotterHatchCount;

// Picture positions of the fitted drawing.
inline constexpr TPointF kFittedCircleCentre{1000.0f, 1000.0f};
inline constexpr float kFittedCircleRadius = 400.0f;
inline TPointF FittedHatchMiddle(int i) { return TPointF{100.0f + 18.0f * float(i), 1450.0f}; }

inline QStringList PlotterDrawingLines()
{
    QStringList t;
    t << QStringLiteral("IN;") << QStringLiteral("SP1;");
    t << QStringLiteral("PU0 0;") << QStringLiteral("PD400 0;");
    t << QStringLiteral("PU8000 4000;") << QStringLiteral("PD7600 4000;");
    for (int i = 0; i <= kPlotterCircleSteps; ++i) {
        const double a = 2.0 * kPi * i / kPlotterCircleSteps;
        const long x = std::lround(4000.0 + 1600.0 * std::cos(a));
        const long y = std::lround(2000.0 + 1600.0 * std::sin(a));
        t << QStringLiteral("%1%2 %3;").arg(i == 0 ? QStringLiteral("PU") : QStringLiteral("PD")).arg(x).arg(y);
    }
    for (int i = 0; i < kPlotterHatchCount; ++i) {
        const int x = 400 + 72 * i;
        t << QStringLiteral("pu%1 3700;").arg(x) << QStringLiteral("pd%1 3900;").arg(x);
    }
    t << QStringLiteral("SP0;");
    return t;
}

inline bool WriteText(const QString& path, const QStringList& lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
    return f.write(bytes) == bytes.size();
}

} // namespace tess::testing
