#pragma once
// Inserting a path into the crack network so that every crossing becomes a shared end point: the
// new path and every path it crosses or touches are cut there.

#include "crack/crack_network.h"

#include <optional>
#include <vector>

namespace tess {

// One crossing found by FindIntersections.
struct Ticr {
    std::int32_t cpid1 = 0; // the path whose segment was tested (the inserted path)
    std::int32_t i1 = 0;    // first point index of that segment
    std::int32_t j1 = 0;    // i1 + 1
    std::int32_t cpid2 = 0; // the crossed path
    std::int32_t i2 = 0;    // first point index of the crossed segment
    std::int32_t j2 = 0;    // i2 + 1
    TPointF P;              // the crossing point
    float d1 = 0.0f;        // distance from point i1 of the inserted path to P
    float d2 = 0.0f;        // distance from point i2 of the crossed path to P
};
static_assert(sizeof(Ticr) == 40);

// Crossing of segment AB with segment CD, computed in B's frame with the single-precision
// rounding steps of the network's own geometry. No hit for a degenerate segment, for segments
// sharing an end point (exact equality) or when any step is not finite.
std::optional<TPointF> SegmentIntersection(TPointF a, TPointF b, TPointF c, TPointF d);

// Every crossing of segment (q.pn[i], q.pn[j]) with the segments of r, in r's segment order.
// Throws Error when i or j is not a point of q.
std::vector<Ticr> FindIntersections(const TcrackPathA& q, const TcrackPathA& r, int i, int j);

// Cuts path `index` at x, a point of its segment k..k+1: the tail from x is appended to the table
// and the path ends at x; both pieces are one Level up. Throws Error (changing nothing) when the
// table is full or k is not a segment of the path.
void SplitPathAt(CrackNetwork& net, int index, int k, TPointF x);

// Adds q (as a drawn path: Level 0, not a border) and cuts it and every path it meets at the
// meeting points. Besides proper crossings, a point of one path lying on a segment of the other
// (within a few millionths of the coordinates) cuts there, a meeting point at an existing point
// cuts at that point once, and no path is cut at its own end. A self-crossing cuts the path at the
// same point on both segments. Throws Error and leaves the network unchanged when q has fewer than
// 2 or more than 199 points or when the pieces would not fit in the table.
// Only paths whose BoundEx lies near q are searched.
void InsertWithCrossings(CrackNetwork& net, const TcrackPathA& q);

// The same insertion testing every segment of every path (the straightforward reference); gives
// exactly the same network as InsertWithCrossings.
void InsertWithCrossingsReference(CrackNetwork& net, const TcrackPathA& q);

// Inserts several paths one after the other with crossings; all or nothing: when one of them
// cannot be inserted the network is restored to its state before the first and the Error is
// rethrown.
void InsertPathsWithCrossings(CrackNetwork& net, const std::vector<TcrackPathA>& paths);

} // namespace tess
