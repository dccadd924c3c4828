#pragma once
// Photos assigned to regions under a use limit, the total cost smallest: each region may take one
// of its candidate photos, each photo may serve at most `capacity` regions. Solved exactly as a
// minimum-cost flow (source -> region -> photo -> sink, successive shortest paths with Dijkstra
// over reduced costs): as many regions as possible receive a candidate, and among all such
// assignments the total cost is the smallest. Deterministic: ties are broken by node order.

#include <cstdint>
#include <vector>

namespace tess {

struct AssignmentCandidate {
    int Photo = 0;          // 0 .. photoCount - 1, distinct within a region
    std::int64_t Cost = 0;  // not negative
};

// For every region, the index into its candidates of the photo it takes, or -1 when no candidate
// is left for it. capacity <= 0 means no limit. Every use of a photo after its first adds
// repeatCost (>= 0) to the total: the larger, the more distinct photos the assignment prefers.
std::vector<int> AssignPhotosByFlow(const std::vector<std::vector<AssignmentCandidate>>& candidates, int photoCount, int capacity,
                                    std::int64_t repeatCost = 0);

// The same by trying every assignment (a reference for small cases only: regions x candidates
// grows exponentially). Returns the same number of assigned regions and the same total cost.
std::vector<int> AssignPhotosByTrial(const std::vector<std::vector<AssignmentCandidate>>& candidates, int photoCount, int capacity,
                                     std::int64_t repeatCost = 0);

} // namespace tess
