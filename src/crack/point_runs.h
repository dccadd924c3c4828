#pragma once
// Handing over runs of points (the subpaths of an imported drawing) to the crack network, as a
// drawn line is handed over: each run becomes paths of at most kMaxPathPointsInUse points, one
// continuing where the last ended, and every crossing cuts the paths it joins.

#include "crack/crack_network.h"

#include <vector>

namespace tess {

// The crack paths of one run: consecutive equal points dropped, pieces of at most
// kMaxPathPointsInUse points sharing their end points, each point headed toward the next. A run
// of fewer than two distinct points gives none.
std::vector<TcrackPathA> PathsFromRun(const std::vector<TPointF>& run);

// Inserts the paths of every run with their crossings. All or nothing: when the table cannot take
// them the network is left as it was and the Error goes on.
void AddPointRunsAsPaths(CrackNetwork& net, const std::vector<std::vector<TPointF>>& runs);

} // namespace tess
