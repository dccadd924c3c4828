#pragma once
// What drawing a line needs beyond the painter, and the flattened ellipse outline shared by the
// drawing of ellipse lines and their conversion into crack paths.

#include "base/geometry.h"

#include <vector>

namespace tess {

// Colour of a selected line, whatever its own colour.
inline constexpr AlphaColor kSelectedLineColor = 0x8080FF80;
// Colour of the heading ticks.
inline constexpr AlphaColor kHeadingTickColor = 0xFF00FF00;
// Fill colour set after the control-point markers (the colour of the ellipse point-count text).
inline constexpr AlphaColor kMarkerTextColor = 0xFF008888;

// The project-wide values a line needs for drawing: array copies turn about the project centre and
// stroke widths in millimetres become pixels at the drawing resolution.
struct LineDrawContext {
    int ProjectWidthPx = 0;
    int ProjectHeightPx = 0;
    float DrawingPPI = 50.8f;
};

// Flattened outline of the ellipse with centre M, a half-axis |U - M| across the direction from M
// to V and a half-axis |V - M| along it (so the outline passes through V). The points lie on the
// ellipse at equal parameter steps, starting at the end of the first half-axis, as many (a multiple
// of four steps) as keep every chord within 0.25 pixels of the ellipse: up to a larger half-axis of
// about 1900 pixels; beyond that the point limit rules. The last point repeats the first, so the
// outline is a closed loop; it never has more than kMaxEllipsePoints points.
std::vector<TPointF> EllipseOutline(TPointF M, TPointF U, TPointF V);

// A crack path stores at most 200 points and its file keeps one slot beyond the count.
inline constexpr int kMaxEllipsePoints = 199;

} // namespace tess
