#pragma once
// Small helpers shared by the line tests: lines built from point lists and pixel checks.

#include "drawing/line.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

namespace tess::test {

inline Tooline MakeLine(TLineType type, std::initializer_list<TPointF> points)
{
    Tooline line;
    line.LineType = type;
    for (TPointF p : points)
        line.AddCtrlPoint(p, kSmoothPointType);
    return line;
}

inline QImage BlankImage(int w = 400, int h = 400)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(0u);
    return img;
}

// True when every channel of got lies within tol of want.
inline ::testing::AssertionResult ColorNear(QRgb got, QRgb want, int tol = 3)
{
    for (int shift : {24, 16, 8, 0}) {
        const int a = int((got >> shift) & 0xFF), b = int((want >> shift) & 0xFF);
        if (std::abs(a - b) > tol)
            return ::testing::AssertionFailure()
                   << "pixel " << std::hex << got << " is not near " << want;
    }
    return ::testing::AssertionSuccess();
}

inline int Alpha(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)); }

} // namespace tess::test
