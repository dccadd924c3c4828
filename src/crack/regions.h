#pragma once
// Regions: the closed cells of the crack network, found by walking the paths that meet at each
// end and always taking the sharpest right turn. Also the point tests and the region selection.

#include "crack/crack_network.h"

#include <QStringList>

#include <vector>

namespace tess {

// How the walk looks for neighbouring paths. Indexed goes through the end-point index built by
// BuildEndpointTable and pre-checks boxes; Scan visits every path for every question, which is
// slow but obviously right. Both give the same regions and the same listing.
enum class RegionSearch { Indexed, Scan };

// One entry of a walk's trail: a path and the direction it was walked in (forward = from pn[0]
// to pn[ct-1]).
struct TwalkStep {
    int path = 0;
    bool forward = true;
    friend bool operator==(const TwalkStep&, const TwalkStep&) = default;
};

// "Rebuild": empties the region table, rebuilds the end-point table and the dangling marks
// (dangling paths no longer join), then walks from every non-border path that still has a free
// side. Each face is listed once: a closed walk becomes a region only when it goes round its face
// clockwise (the other direction round an isolated loop or group of paths is the edge of a hole,
// given to the smallest region around it as one of its Holes) and lies inside the frame (the box
// of the border paths). Appends one line "id <path> Region <regions added>" per walked path and a
// closing "Total<region count>" to `lines`. When the table already holds kMaxRegions regions and another
// one is found, a line says so and the rebuild stops walking.
void RebuildRegions(CrackNetwork& net, QStringList& lines, RegionSearch search = RegionSearch::Indexed);

// Walks forward (if the seed's start side is free) and backward (if its end side is still free)
// from path `seed` and appends each closed, unblocked walk as a region; a path closed on itself
// that gave no walk region becomes a region of its own points (not counted in the result).
// Returns the number of walk regions added (0, 1 or 2). CrackEnds must be built. A walk that would
// need more than kMaxTrailEntries paths or kMaxRegionPoints outline points ends without a region;
// nothing is added once the table holds kMaxRegions regions. Throws Error for a seed outside
// CrackEnds.
int TraceRegionsFrom(CrackNetwork& net, int seed, RegionSearch search = RegionSearch::Indexed);

// True when a path outside the trail leaves one of the trail's end points toward the inside of
// `outline` (whatever its Keep): such a stub would cut the face, so the walk is no region.
bool RegionIsBlocked(const CrackNetwork& net, const TcrackRegion& outline, const std::vector<TwalkStep>& trail,
                     RegionSearch search = RegionSearch::Indexed);

// Crossing-number test of the outline in double precision (the holes are not looked at); false for
// fewer than 3 outline points.
bool PointInRegion(TPointF q, const TcrackRegion& region);

// The same, and q in none of the region's holes: q lies in the piece of picture the region covers.
bool PointInRegionArea(TPointF q, const TcrackRegion& region);

// Index of the first region whose BoundEx contains q and whose area (outline less holes) holds q;
// -1 if none.
int RegionAt(const CrackNetwork& net, TPointF q);

// Region picker: selects region k alone (no region for an index outside the table, e.g. -1).
// Does nothing while there are no regions.
void SelectRegion(CrackNetwork& net, int k);

void ClearRegionSelection(CrackNetwork& net);

// A copy moved by d (points, bound and BoundEx).
TcrackRegion OffsetRegion(const TcrackRegion& region, TPointF d);

// A copy with every point and every box coordinate multiplied by f.
TcrackRegion ScaleRegion(const TcrackRegion& region, float f);

// Empties the outline and clears Selected.
void ClearRegion(TcrackRegion& region);

} // namespace tess
