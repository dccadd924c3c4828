#pragma once
// Polygon clipping, offsetting and convex splitting in double precision: the one place that wraps
// Clipper (which works on integer coordinates; values are scaled by kClipScale and rounded, so
// results are exact to about 1.5e-5 units).
//
// A Polygon is a closed loop without a repeated end point. A Polygons value is a set of loops
// filled by the non-zero rule; every result of this file is oriented as Clipper gives it: outer
// loops with positive SignedArea, holes with negative, so Area() of a result is its true area and
// the filled side always lies to the left of the walk ((-dy, dx) of an edge points inward).

#include <vector>

namespace tess {

struct PointD {
    double x = 0.0;
    double y = 0.0;
};

using Polygon = std::vector<PointD>;
using Polygons = std::vector<Polygon>;

inline constexpr double kClipScale = 65536.0; // integer steps per unit

// Shoelace area, positive for a counter-clockwise loop in x-right, y-up terms.
double SignedArea(const Polygon& p);
// Sum of the signed areas: the filled area of a result of this file.
double Area(const Polygons& p);

// a ∩ b, a − b and the union of the loops of a (non-zero fill for the inputs).
Polygons Intersect(const Polygons& a, const Polygons& b);
Polygons Subtract(const Polygons& a, const Polygons& b);
Polygons Unite(const Polygons& a);

// Every point within |delta| of the set added (delta > 0) or taken away (delta < 0): round joins,
// the arcs flattened to within `arcTolerance` units of the exact offset.
Polygons Offset(const Polygons& a, double delta, double arcTolerance = 0.02);

// Offset with mitred corners (squared off beyond twice delta): grown (delta > 0), it holds every
// point within delta of the set, and along straight edges it lies exactly delta out, so a gap
// grown from one side meets the next edge exactly.
Polygons OffsetMitred(const Polygons& a, double delta);

// A convex polygon cut to the half plane where (q - at) . normal >= 0 (exact, no rounding).
Polygon CutByHalfPlane(const Polygon& convex, PointD at, PointD normal);

// The connected parts of a set: each outer loop with the holes lying directly in it.
std::vector<Polygons> Components(const Polygons& a);

// Splits a set (holes allowed) into convex polygons of at most `maxVertices` (>= 3) vertices that
// together are the set: concave parts are cut along the line of an edge meeting at a reflex
// corner, holes are cut open, and convex polygons with too many corners are cut along a chord
// (corners that add less than `dropArea` of area are dropped instead: the piece then lies inside
// the set). Vertices closer than `minEdge` to the previous one and corners that turn by less than
// a hair are dropped too, which only ever takes area away from a convex polygon. Every piece is
// counter-clockwise.
std::vector<Polygon> ConvexPieces(const Polygons& a, int maxVertices, double minEdge = 0.0, double dropArea = 0.0);

// True when the loop turns left (or goes straight) at every corner.
bool IsConvex(const Polygon& p);

} // namespace tess
