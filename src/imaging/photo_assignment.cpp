/*
 * Assigns photos to regions by solving a flow network and reading which region-to-photo edges
 * carry flow, with an exhaustive search alongside for checking. Node 0 is the source, the next
 * nodes are the regions, then the photos, and the last node is the sink. Each region gets a unit
 * edge from the source and one unit edge per valid candidate; each used photo gets a free unit
 * edge and an edge at repeat cost to the sink. MinCostMaxFlow pushes one unit per round along a
 * cheapest residual path. AssignPhotosByTrial recurses over every choice and ranks the results by
 * count, then by cost.
 */
#include "imaging/photo_assignment.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace tess {

namespace {

// Marks an unreached node; a quarter of the maximum leaves headroom for a distance plus an edge
// cost and potentials.
constexpr std::int64_t kInfinite = std::numeric_limits<std::int64_t>::max() / 4;

struct Edge {
    int to = 0;
    // Lets an augmentation reach the paired edge directly, without searching the list.
    int rev = 0; // index of the reverse edge in edges[to]
    int cap = 0;
    std::int64_t cost = 0;
};

class FlowGraph {
public:
    explicit FlowGraph(int nodes) : edges_(std::size_t(nodes)) {}

    // Returns the index of the edge in edges[from].
    int Add(int from, int to, int cap, std::int64_t cost)
    {
        edges_[std::size_t(from)].push_back({to, int(edges_[std::size_t(to)].size()), cap, cost});
        // The reverse edge starts with no capacity and the negated cost, so sending a unit back
        // refunds its cost; its rev is the forward edge just pushed.
        edges_[std::size_t(to)].push_back({from, int(edges_[std::size_t(from)].size()) - 1, 0, -cost});
        return int(edges_[std::size_t(from)].size()) - 1;
    }

    // Sends one unit at a time along a cheapest path until none is left.
    void MinCostMaxFlow(int source, int sink)
    {
        const std::size_t n = edges_.size();
        std::vector<std::int64_t> potential(n, 0), dist(n);
        std::vector<int> prevNode(n), prevEdge(n);
        using Item = std::pair<std::int64_t, int>;
        for (;;) {
            std::fill(dist.begin(), dist.end(), kInfinite);
            dist[std::size_t(source)] = 0;
            std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
            queue.push({0, source});
            while (!queue.empty()) {
                const auto [d, u] = queue.top();
                queue.pop();
                // Skips stale queue entries whose node was already settled at a shorter distance.
                if (d > dist[std::size_t(u)])
                    continue;
                const std::vector<Edge>& out = edges_[std::size_t(u)];
                for (int k = 0; k < int(out.size()); ++k) {
                    const Edge& e = out[std::size_t(k)];
                    if (e.cap <= 0)
                        continue;
                    // Reduced cost; potentials start at 0, which is enough for the first round
                    // because every cost the callers add is clamped to at least 0.
                    const std::int64_t nd = d + e.cost + potential[std::size_t(u)] - potential[std::size_t(e.to)];
                    if (nd < dist[std::size_t(e.to)]) {
                        dist[std::size_t(e.to)] = nd;
                        prevNode[std::size_t(e.to)] = u;
                        prevEdge[std::size_t(e.to)] = k;
                        queue.push({nd, e.to});
                    }
                }
            }
            // The sink is unreachable in the residual graph, so the flow is maximal.
            if (dist[std::size_t(sink)] >= kInfinite)
                return;
            // Reduced costs stay non-negative: reached nodes move by their distance, the others by
            // the largest distance reached (no residual edge leads from a reached node to them).
            std::int64_t reach = 0;
            for (std::size_t v = 0; v < n; ++v)
                if (dist[v] < kInfinite)
                    reach = std::max(reach, dist[v]);
            for (std::size_t v = 0; v < n; ++v)
                potential[v] += dist[v] < kInfinite ? dist[v] : reach;
            // Walks back from the sink, taking one unit from each edge on the path and giving it
            // to the paired reverse edge.
            for (int v = sink; v != source; v = prevNode[std::size_t(v)]) {
                Edge& e = edges_[std::size_t(prevNode[std::size_t(v)])][std::size_t(prevEdge[std::size_t(v)])];
                e.cap -= 1;
                edges_[std::size_t(v)][std::size_t(e.rev)].cap += 1;
            }
        }
    }

    // Lets a caller read an edge's residual capacity after the flow: a forward unit edge is in use
    // when its capacity has dropped to 0.
    const Edge& At(int from, int index) const { return edges_[std::size_t(from)][std::size_t(index)]; }

private:
    std::vector<std::vector<Edge>> edges_;
};

// No limit is expressed as the region count (at least 1), since no photo can serve more regions
// than that: capacity 0 with 5 regions gives 5.
int Limit(int capacity, std::size_t regions) { return capacity > 0 ? capacity : int(std::max<std::size_t>(1, regions)); }

} // namespace

std::vector<int> AssignPhotosByFlow(const std::vector<std::vector<AssignmentCandidate>>& candidates, int photoCount, int capacity,
                                    std::int64_t repeatCost)
{
    const int regions = int(candidates.size());
    // With 3 regions and 4 photos: source 0, regions 1..3, photos 4..7, sink 8.
    const int source = 0, firstPhoto = 1 + regions, sink = firstPhoto + std::max(0, photoCount);
    FlowGraph graph(sink + 1);
    std::vector<std::vector<int>> edgeOf(candidates.size());
    std::vector<bool> used(std::size_t(std::max(0, photoCount)), false);
    for (int r = 0; r < regions; ++r) {
        graph.Add(source, 1 + r, 1, 0);
        for (const AssignmentCandidate& c : candidates[std::size_t(r)]) {
            if (c.Photo < 0 || c.Photo >= photoCount) {
                // An invalid photo keeps a -1 slot, so edgeOf[r][k] stays aligned with candidate
                // k.
                edgeOf[std::size_t(r)].push_back(-1);
                continue;
            }
            edgeOf[std::size_t(r)].push_back(graph.Add(1 + r, firstPhoto + c.Photo, 1, std::max<std::int64_t>(0, c.Cost)));
            // Only photos named by some valid candidate get edges to the sink.
            used[std::size_t(c.Photo)] = true;
        }
    }
    const int cap = Limit(capacity, candidates.size());
    // A photo's first use is free, the others cost repeatCost each: costs that only grow with the
    // uses, so the cheapest flow takes the free edge first.
    for (int p = 0; p < photoCount; ++p)
        if (used[std::size_t(p)]) {
            graph.Add(firstPhoto + p, sink, 1, 0);
            // Capacity 3 and repeatCost 50 give one free unit edge and one edge of capacity 2 at
            // 50 per unit.
            if (cap > 1)
                graph.Add(firstPhoto + p, sink, cap - 1, std::max<std::int64_t>(0, repeatCost));
        }
    graph.MinCostMaxFlow(source, sink);

    std::vector<int> chosen(candidates.size(), -1);
    for (int r = 0; r < regions; ++r)
        for (std::size_t k = 0; k < edgeOf[std::size_t(r)].size(); ++k) {
            const int e = edgeOf[std::size_t(r)][k];
            // A region receives at most one unit from the source, so at most one of its candidate
            // edges ends saturated; its index is the choice.
            if (e >= 0 && graph.At(1 + r, e).cap == 0) {
                chosen[std::size_t(r)] = int(k);
                break;
            }
        }
    return chosen;
}

std::vector<int> AssignPhotosByTrial(const std::vector<std::vector<AssignmentCandidate>>& candidates, int photoCount, int capacity,
                                     std::int64_t repeatCost)
{
    const int cap = Limit(capacity, candidates.size());
    std::vector<int> uses(std::size_t(std::max(0, photoCount)), 0);
    std::vector<int> current(candidates.size(), -1), best = current;
    int bestCount = -1;
    std::int64_t bestCost = 0;
    // Uses and current are shared by all calls and restored on return, so each leaf sees exactly
    // the choices on its path.
    const std::function<void(std::size_t, int, std::int64_t)> visit = [&](std::size_t r, int count, std::int64_t cost) {
        if (r == candidates.size()) {
            // More assigned regions win first, then a strictly lower cost; ties keep the
            // assignment found first.
            if (count > bestCount || (count == bestCount && cost < bestCost)) {
                bestCount = count;
                bestCost = cost;
                best = current;
            }
            return;
        }
        // Leaving the region unassigned is tried before any of its candidates.
        current[r] = -1;
        visit(r + 1, count, cost);
        for (std::size_t k = 0; k < candidates[r].size(); ++k) {
            const AssignmentCandidate& c = candidates[r][k];
            if (c.Photo < 0 || c.Photo >= photoCount || uses[std::size_t(c.Photo)] >= cap)
                continue;
            // Matches the flow's sink edges: the first use is free and every later use adds
            // repeatCost.
            const std::int64_t repeat = uses[std::size_t(c.Photo)] > 0 ? std::max<std::int64_t>(0, repeatCost) : 0;
            ++uses[std::size_t(c.Photo)];
            current[r] = int(k);
            visit(r + 1, count + 1, cost + std::max<std::int64_t>(0, c.Cost) + repeat);
            // Undone so that the next candidate of this region sees the counts from before this
            // choice.
            --uses[std::size_t(c.Photo)];
        }
        current[r] = -1;
    };
    visit(0, 0, 0);
    return best;
}

} // namespace tess
