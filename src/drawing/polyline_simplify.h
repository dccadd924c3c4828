#pragma once
// Douglas-Peucker simplification of an open polyline: the fewest kept points such that every
// dropped point lies within a tolerance of the kept polyline.

#include <QPointF>

#include <vector>

namespace tess {

// Keeps the first and last points and, between them, the points needed so that every original
// point lies within `tolerance` of the segment of kept points that spans it. Consecutive equal
// points are dropped first; a polyline of one distinct point gives that point alone.
std::vector<QPointF> SimplifyPolyline(const std::vector<QPointF>& points, double tolerance);

// Distance from q to the segment a-b.
double DistanceToSegment(QPointF q, QPointF a, QPointF b);

} // namespace tess
