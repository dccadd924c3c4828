#pragma once
// How much of the picture the regions account for: outline areas, the framed area, the share of it
// that lies in no region, and the paths that keep faces from becoming regions.

#include "crack/crack_network.h"

#include <QString>

#include <optional>
#include <vector>

namespace tess {

// Signed area of a closed outline (shoelace, double precision): positive when it runs clockwise on
// the screen (y down), as a walk round a face does. 0 for fewer than 3 points.
double OutlineArea(const std::vector<TPointF>& outline);

// Area of a region: its outline less its holes.
double RegionArea(const TcrackRegion& region);

// The framed area: the box of the border paths; nothing when the network has no border path or the
// box is empty.
std::optional<TRectF> FrameBounds(const CrackNetwork& net);

// Percentage (0..100) of the framed area that lies in no region of the last rebuild; nothing
// without a frame.
std::optional<double> UnassignedShare(const CrackNetwork& net);

// "Unassigned area: 19.8 %" for the region listing; empty without a frame.
QString UnassignedAreaLine(const CrackNetwork& net);

// The paths that keep faces from becoming regions: those Trim All would delete (a free end, or
// hanging only on such paths, so that the face on both of its sides is one and the same). In index
// order.
std::vector<int> BlockingPaths(const CrackNetwork& net);

} // namespace tess
