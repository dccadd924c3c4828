#pragma once
// Where paths meet: the end-point table, the search for the path that continues a path at one of
// its ends, free ends, and "Trim All".

#include "crack/crack_network.h"

namespace tess {

// Join tolerances: another path's start must lie within kJoinStartTolerance of the end being
// continued, its end within kJoinEndTolerance.
inline constexpr double kJoinStartTolerance = 0.0001;
inline constexpr double kJoinEndTolerance = 0.01;

struct TcrackJoin {
    bool found = false;    // a candidate exists and its side is still free
    int path = -1;         // the best candidate (also set when found is false because it was used)
    bool atStart = false;  // the candidate is joined at its start (pn[0]) rather than its end
    int nextSide = 0;      // side of the candidate at which to continue: 1 its end, 0 its start
};

// Fills CrackEnds (and its index) from the paths: one record per path, Keep, StartFree and
// EndFree 1, Dangling 0.
void BuildEndpointTable(CrackNetwork& net);

// Turn from N through V to C in degrees, [0, 360): straight on is 180, sharp right near 0,
// sharp left near 360 (y pointing down).
double TurnAngle(TPointF n, TPointF v, TPointF c);

// The path that continues path i at side 0 (its start) or 1 (its end): among the other paths with
// Keep = 1 the one with the smallest turn; ties keep the lower index and a start before an end.
// Found only when that best candidate's joined side is still free. Uses the end index built by
// BuildEndpointTable. Throws Error when i is not an index of CrackEnds.
TcrackJoin FindJoin(const CrackNetwork& net, int i, int side);

// The same answer by scanning every path in index order (the straightforward reference).
TcrackJoin FindJoinScan(const CrackNetwork& net, int i, int side);

// Dangling := not (both ends join); a path closed on itself is never dangling.
void MarkDanglingPaths(CrackNetwork& net);

// Marks with Keep = 0 every path that Trim All removes: the paths with a free end, then the paths
// that are left with a free end once those are gone, and so on until every kept path joins kept
// paths at both ends (a path closed on itself always stays). Rebuilds the end table first; leaves
// Dangling as MarkDanglingPaths set it for the whole network. Each removed path's neighbours are
// looked at again, so the work grows with the network, not with the depth of the stub chains.
void MarkTrimmedPaths(CrackNetwork& net);

// "Trim All": deletes every path with a free end, and the paths that only hung on them, until no
// kept path has a free end; IsSingle is 0 on every path that stays. The paths are compacted in one
// pass. Rebuilds the end table and the dangling marks afterwards.
void TrimAll(CrackNetwork& net);

// The same result by whole passes, each deleting its dangling paths one at a time (the
// straightforward reference).
void TrimAllReference(CrackNetwork& net);

} // namespace tess
