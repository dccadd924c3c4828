#pragma once
// From pieces to crack lines: the borders between pieces traced along the pixel edges, split where
// three or more pieces meet (or a border reaches the frame or a line already drawn), smoothed and
// simplified into polylines that stay within a given distance of the traced border and never
// cross or touch one another away from their ends.

#include "base/geometry.h"
#include "segment/label_map.h"

#include <functional>
#include <vector>

namespace tess {

// A straight piece of a line already in the network (the frame, kept lines): borders that reach it
// end exactly on it and otherwise keep clear of it.
struct BorderObstacle {
    TPointF A;
    TPointF B;
};

struct BorderShapeParams {
    // Largest distance of a shaped border from the traced one, in pixels (0: the pixel staircase
    // itself, with straight runs joined).
    float Smooth = 2.0f;
    // Largest number of points of one polyline; longer borders are split into several.
    int MaxPoints = 199;
};

// How the label map lies in the picture: pixel (x, y) of the map covers
// [Origin.x + x, Origin.x + x + 1) x [Origin.y + y, Origin.y + y + 1). Borders reaching the map's
// edge end on Frame (moved onto it when the map is a little smaller than the frame).
struct BorderPlacement {
    TPointF Origin;
    TRectF Frame;
};

// One border between pieces as traced: lattice corners in picture pixels, in order.
struct TracedBorder {
    std::vector<TPointF> Points;
    bool StartOnLine = false; // the start lies on the frame or a drawn line (not a junction)
    bool EndOnLine = false;
};

// Traces every border between two pieces of the same zone. Borders between zones are left to the
// lines that made the zones; a border that reaches one ends on the nearest obstacle point.
template <class T>
std::vector<TracedBorder> TraceBorders(const BasicLabelMap<T>& map, ZoneView zones, const BorderPlacement& place,
                                       const std::vector<BorderObstacle>& obstacles);

// Smooths and simplifies the traced borders, makes sure no two of them (nor a border and an
// obstacle) cross or touch except at shared ends, and splits them into polylines of at most
// MaxPoints points. `stop` is asked now and then; true ends the work with an empty result.
std::vector<std::vector<TPointF>> ShapeBorders(const std::vector<TracedBorder>& borders,
                                               const std::vector<BorderObstacle>& obstacles,
                                               const BorderShapeParams& params, const std::function<bool()>& stop = {});

// Largest distance from a point of `traced` to the polyline `shaped` and from a point of `shaped`
// to `traced` (both ways of the Hausdorff distance over the vertices), for tests.
double BorderDeviation(const std::vector<TPointF>& traced, const std::vector<TPointF>& shaped);

} // namespace tess
