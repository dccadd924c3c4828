#pragma once
// Smoothed points of a spline line: fixed-size samples of its curve with a tapered stroke width and
// a heading per point. The records are large, so callers own them and the line fills them in place.

#include "drawing/line.h"

namespace tess {

inline constexpr int kSmoothPoints = 200;
inline constexpr int kSmoothPoints1k = 1000;

struct Tcp200 {
    Tcpoint p[kSmoothPoints];
    float Length = 0.0f; // curve length in pixels
};

struct Tcp1k {
    Tcpoint p[kSmoothPoints1k];
    float Length = 0.0f;
};

// Stroke width (millimetres) at distance s from the start of a line of length lineLength whose head
// taper is fullHL long and tail taper fullTL long. The tail wins where the two overlap; a length of
// 0 means no taper at that end. The tail start is held in single precision, as the line length is.
double TaperWidth(double s, double baseWidth, float lineLength, double fullHL, double fullTL);

} // namespace tess
