/*
 * Cleans up a map of labelled pieces so that each label is one connected piece of a useful size,
 * and builds the edge masks that say which neighbouring pixels lie in different zones. Throughout,
 * `zones.Same` decides whether two neighbouring pixels may touch, and labels run 0..Count-1.
 * RelabelConnected splits labels into connected parts. MergePieces runs a union-find over piece
 * colours and sizes, first absorbing small pieces and then making the cheapest Ward unions.
 * RemovePinches and AbsorbEnclosedPieces fix shapes the tracing cannot handle, and CleanPieces
 * repeats these steps in rounds until nothing changes.
 */
#include "segment/label_map.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <numeric>
#include <queue>
#include <tuple>
#include <utility>

namespace tess {

// One bit per pixel for the edge to its right and one for the edge below, packed 64 to an element
// and rounded up; for example, 10 x 10 pixels need 2 elements each way.
ZoneEdges::ZoneEdges(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      right_((std::size_t(width_) * std::size_t(height_) + 63) / 64, 0),
      down_(right_.size(), 0)
{
    // A zero or negative side gives the empty default, the same value FromZones returns for an
    // empty zone map.
    if (width_ == 0 || height_ == 0)
        *this = ZoneEdges();
}

// Sets the right or down bit of each pixel whose neighbour that way holds a different zone value;
// `zones` must hold width * height values in row order.
ZoneEdges ZoneEdges::FromZones(const ZoneMap& zones, int width, int height)
{
    if (zones.empty())
        return ZoneEdges();
    ZoneEdges edges(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            // The last column has no right neighbour, because i + 1 there would be the first pixel
            // of the next row.
            if (x + 1 < width && zones[i] != zones[i + 1])
                edges.SetApartRight(i);
            if (y + 1 < height && zones[i] != zones[i + std::size_t(width)])
                edges.SetApartDown(i);
        }
    return edges;
}

namespace {

// Row-major pixel index, computed in size_t so that large maps do not overflow int.
template <class T> std::size_t Index(const BasicLabelMap<T>& m, int x, int y) { return std::size_t(y) * std::size_t(m.Width) + std::size_t(x); }


// Renumbers labels in order of first appearance (scan order); labels are 0..Count-1 before.
template <class T> void RenumberInScanOrder(BasicLabelMap<T>& map, const std::vector<int>& rootOf)
{
    // One new number per root, -1 until that root is first met in the scan; for example, labels 2
    // 1 0 with rootOf {0, 1, 0} become 0 1 0, and Count becomes 2.
    std::vector<int> newId(rootOf.size(), -1);
    int next = 0;
    for (auto& l : map.Label) {
        const int r = rootOf[std::size_t(l)];
        if (newId[std::size_t(r)] < 0)
            newId[std::size_t(r)] = next++;
        l = T(newId[std::size_t(r)]);
    }
    map.Count = next;
}

// Pairs of different labels that share a pixel edge (within one zone), each pair once, a < b.
template <class T> std::vector<std::pair<int, int>> Neighbours(const BasicLabelMap<T>& map, ZoneView zones)
{
    // A pair met again right after itself (along a border) is not stored again: at full size the
    // list would otherwise hold every pixel edge of every border.
    std::vector<std::pair<int, int>> pairs;
    std::pair<int, int> across {-1, -1}, down {-1, -1}; // the last pair stored each way
    const auto add = [&](std::pair<int, int>& last, int a, int b) {
        const std::pair<int, int> pair {std::min(a, b), std::max(a, b)};
        if (pair != last)
            pairs.push_back(last = pair);
    };
    // Each pixel looks only right and down, so each pixel edge is examined once.
    for (int y = 0; y < map.Height; ++y)
        for (int x = 0; x < map.Width; ++x) {
            const std::size_t i = Index(map, x, y);
            const int a = map.Label[i];
            if (x + 1 < map.Width) {
                const int b = map.Label[i + 1];
                if (a != b && zones.Same(i, i + 1, std::size_t(map.Width)))
                    add(across, a, b);
            }
            if (y + 1 < map.Height) {
                const std::size_t j = i + std::size_t(map.Width);
                const int b = map.Label[j];
                if (a != b && zones.Same(i, j, std::size_t(map.Width)))
                    add(down, a, b);
            }
        }
    // Skipping immediate repeats leaves repeats that were not consecutive, so sorting and unique
    // make each pair appear once.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

// Added to every colour distance when choosing unions, so that in flat parts of the picture the
// smaller pieces are joined first rather than one piece swallowing a whole flat area.
constexpr double kColourFloor = 10.0;

// Running pixel count and per-channel colour sums of a piece; its mean colour is sum / n.
struct Piece {
    double n = 0;
    std::array<double, 3> sum {0, 0, 0};
    std::vector<int> adj; // may hold merged-away pieces and repeats; resolved through Find
};

// Union-find over piece labels that keeps colour sums and neighbour lists for each root; version
// counters let queued candidates go stale without being removed from their queue.
class PieceMerger {
public:
    template <class T>
    PieceMerger(const BasicLabelMap<T>& map, const PieceColours& colours, ZoneView zones)
        : pieces_(std::size_t(map.Count)),
          parent_(std::size_t(map.Count)),
          version_(std::size_t(map.Count), 0),
          count_(map.Count)
    {
        std::iota(parent_.begin(), parent_.end(), 0);
        // Three colour sources are accepted. Pixels holds three values per pixel in label-map
        // order. Triples holds byte rows TripleStride bytes apart. Words holds 32-bit pixels
        // Stride words apart, with the channels read from bits 16, 8 and 0.
        if (!colours.Pixels.empty()) {
            for (std::size_t i = 0; i < map.Label.size(); ++i) {
                Piece& p = pieces_[std::size_t(map.Label[i])];
                p.n += 1;
                for (int c = 0; c < 3; ++c)
                    p.sum[std::size_t(c)] += colours.Pixels[3 * i + std::size_t(c)];
            }
        } else if (!colours.Words) {
            for (int y = 0; y < map.Height; ++y) {
                const std::uint8_t* row = colours.Triples + std::ptrdiff_t(y) * colours.TripleStride;
                for (int x = 0; x < map.Width; ++x) {
                    Piece& p = pieces_[std::size_t(map.Label[Index(map, x, y)])];
                    p.n += 1;
                    for (int c = 0; c < 3; ++c)
                        p.sum[std::size_t(c)] += row[3 * x + c];
                }
            }
        } else {
            for (int y = 0; y < map.Height; ++y) {
                const std::uint32_t* row = colours.Words + std::ptrdiff_t(y) * colours.Stride;
                for (int x = 0; x < map.Width; ++x) {
                    Piece& p = pieces_[std::size_t(map.Label[Index(map, x, y)])];
                    p.n += 1;
                    p.sum[0] += std::uint8_t(row[x] >> 16);
                    p.sum[1] += std::uint8_t(row[x] >> 8);
                    p.sum[2] += std::uint8_t(row[x]);
                }
            }
        }
        // Each neighbouring pair is stored in both lists, so either piece can find the other.
        for (const auto& [a, b] : Neighbours(map, zones)) {
            pieces_[std::size_t(a)].adj.push_back(b);
            pieces_[std::size_t(b)].adj.push_back(a);
        }
    }

    // Path halving: each node visited is pointed at its grandparent, which shortens later
    // searches.
    int Find(int a)
    {
        while (parent_[std::size_t(a)] != a) {
            parent_[std::size_t(a)] = parent_[std::size_t(parent_[std::size_t(a)])];
            a = parent_[std::size_t(a)];
        }
        return a;
    }

    int Count() const { return count_; }
    const std::vector<int>& Parents() const { return parent_; }

    // The live neighbours of root a, each once, in increasing order (compacts the list).
    const std::vector<int>& LiveNeighbours(int a)
    {
        std::vector<int>& adj = pieces_[std::size_t(a)].adj;
        for (int& b : adj)
            b = Find(b);
        std::sort(adj.begin(), adj.end());
        adj.erase(std::unique(adj.begin(), adj.end()), adj.end());
        adj.erase(std::remove(adj.begin(), adj.end(), a), adj.end());
        return adj;
    }

    double SqDistance(int a, int b) const
    {
        const Piece& p = pieces_[std::size_t(a)];
        const Piece& q = pieces_[std::size_t(b)];
        double d = 0;
        for (int c = 0; c < 3; ++c) {
            const double e = p.sum[std::size_t(c)] / p.n - q.sum[std::size_t(c)] / q.n;
            d += e * e;
        }
        return d;
    }

    // Ward cost with a colour floor: (d² + 100) · na · nb / (na + nb). For two same-coloured
    // pieces, sizes 10 and 90 cost 100 · 900 / 100 = 900, while sizes 50 and 50 cost 2500, so the
    // small piece is joined first.
    double WardCost(int a, int b) const
    {
        const double na = pieces_[std::size_t(a)].n, nb = pieces_[std::size_t(b)].n;
        return (SqDistance(a, b) + kColourFloor * kColourFloor) * na * nb / (na + nb);
    }

    double Size(int a) const { return pieces_[std::size_t(a)].n; }
    unsigned Version(int a) const { return version_[std::size_t(a)]; }

    // Merges root b into root a (the lower label stays the root so results do not depend on
    // the order of equal costs); returns the surviving root.
    int Merge(int a, int b)
    {
        if (b < a)
            std::swap(a, b);
        Piece& pa = pieces_[std::size_t(a)];
        Piece& pb = pieces_[std::size_t(b)];
        pa.n += pb.n;
        for (int c = 0; c < 3; ++c)
            pa.sum[std::size_t(c)] += pb.sum[std::size_t(c)];
        // Lists are joined unresolved; LiveNeighbours resolves and compacts them when they are
        // next read.
        pa.adj.insert(pa.adj.end(), pb.adj.begin(), pb.adj.end());
        pb.adj.clear();
        pb.adj.shrink_to_fit();
        parent_[std::size_t(b)] = a;
        // Both versions change, so every queued entry naming either label is skipped later.
        ++version_[std::size_t(a)];
        ++version_[std::size_t(b)];
        --count_;
        return a;
    }

private:
    std::vector<Piece> pieces_;
    std::vector<int> parent_;
    std::vector<unsigned> version_;
    int count_;
};

} // namespace

// Flood-fills 4-connected pixels with the same label inside one zone, numbering the parts by the
// scan position of their first pixel. Returns false when a part would need a number above T's
// maximum; the map is then already partly renumbered.
template <class T> bool RelabelConnected(BasicLabelMap<T>& map, ZoneView zones)
{
    // Renumbered in place: a pixel not yet reached still holds its old label, and a bit per
    // pixel tells which have been reached.
    const std::size_t n = map.Label.size();
    std::vector<bool> seen(n, false);
    std::vector<std::size_t> stack;
    int next = 0;
    for (std::size_t start = 0; start < n; ++start) {
        if (seen[start])
            continue;
        // Numbers up to the maximum itself are allowed; with uint16_t labels, 0..65535 fit and the
        // 65537th part fails.
        if (std::size_t(next) > std::size_t(std::numeric_limits<T>::max()))
            return false;
        // The old label is kept before being overwritten. New numbers can equal old labels still
        // held by unreached pixels, so `seen`, not the label, marks a pixel as done.
        const int label = map.Label[start];
        seen[start] = true;
        map.Label[start] = T(next);
        stack.push_back(start);
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            const int x = int(i % std::size_t(map.Width)), y = int(i / std::size_t(map.Width));
            const auto visit = [&](std::size_t j) {
                if (!seen[j] && map.Label[j] == label && zones.Same(i, j, std::size_t(map.Width))) {
                    seen[j] = true;
                    map.Label[j] = T(next);
                    stack.push_back(j);
                }
            };
            if (x > 0)
                visit(i - 1);
            if (x + 1 < map.Width)
                visit(i + 1);
            if (y > 0)
                visit(i - std::size_t(map.Width));
            if (y + 1 < map.Height)
                visit(i + std::size_t(map.Width));
        }
        ++next;
    }
    map.Count = next;
    return true;
}

template <class T>
void MergePieces(BasicLabelMap<T>& map, const PieceColours& colours, ZoneView zones, int minArea, int target)
{
    // An empty map has no pieces to merge.
    if (map.Count == 0)
        return;
    PieceMerger m(map, colours, zones);

    // Small pieces first, smallest first: each joins its neighbour of closest colour.
    using SizeEntry = std::tuple<double, int, unsigned>; // size, label, version
    // Min-heap ordered by size, then label, then version; entries go stale instead of being
    // removed.
    std::priority_queue<SizeEntry, std::vector<SizeEntry>, std::greater<>> small;
    for (int a = 0; a < map.Count; ++a)
        if (m.Size(a) < minArea)
            small.emplace(m.Size(a), a, m.Version(a));
    while (!small.empty()) {
        const auto [size, a, version] = small.top();
        small.pop();
        // Skipped if a has been merged away or has changed since it was queued; any piece that
        // changed and is still small was queued again with its new version.
        if (m.Find(a) != a || m.Version(a) != version)
            continue;
        int best = -1;
        double bestD = 0;
        for (int b : m.LiveNeighbours(a)) {
            const double d = m.SqDistance(a, b);
            if (best < 0 || d < bestD) {
                best = b;
                bestD = d;
            }
        }
        // A piece with no neighbour in its zone stays, even when it is below minArea.
        if (best < 0)
            continue; // alone in its zone
        const int r = m.Merge(a, best);
        // The merged piece is queued again only while it is still below minArea.
        if (m.Size(r) < minArea)
            small.emplace(m.Size(r), r, m.Version(r));
    }

    // Then the cheapest unions until the target count is reached.
    if (m.Count() > target) {
        using PairEntry = std::tuple<double, int, int, unsigned, unsigned>;
        // Min-heap by Ward cost; equal costs fall to the lower labels, so the result does not
        // depend on queue order.
        std::priority_queue<PairEntry, std::vector<PairEntry>, std::greater<>> pq;
        for (int a = 0; a < map.Count; ++a) {
            if (m.Find(a) != a)
                continue;
            for (int b : m.LiveNeighbours(a))
                if (a < b)
                    pq.emplace(m.WardCost(a, b), a, b, m.Version(a), m.Version(b));
        }
        // This can stop above the target when the queue runs dry, for example when pieces sit in
        // separate zones and cannot be merged.
        while (m.Count() > target && !pq.empty()) {
            const auto [cost, a, b, va, vb] = pq.top();
            pq.pop();
            if (m.Find(a) != a || m.Find(b) != b || m.Version(a) != va || m.Version(b) != vb)
                continue;
            const int r = m.Merge(a, b);
            // The merged piece gets fresh entries with each live neighbour; older entries naming
            // it fail the version test.
            for (int c : m.LiveNeighbours(r))
                pq.emplace(m.WardCost(std::min(r, c), std::max(r, c)), std::min(r, c), std::max(r, c),
                           m.Version(std::min(r, c)), m.Version(std::max(r, c)));
        }
    }

    // Old labels map to their final roots and are then renumbered 0..Count-1 in scan order.
    std::vector<int> root(static_cast<std::size_t>(map.Count));
    for (int a = 0; a < map.Count; ++a)
        root[std::size_t(a)] = m.Find(a);
    RenumberInScanOrder(map, root);
}

namespace {

// The pixel of a pinched 2 x 2 block at (x, y) that should change, as (pixel index, new label);
// index npos when the block is fine.
template <class T> std::pair<std::size_t, int> PinchFix(const BasicLabelMap<T>& map, ZoneView zones, int x, int y)
{
    // Pinch: one diagonal pair of the 2 x 2 block shares a label and neither other pixel has it.
    // For example, a = d = 5, b = 3 and c = 7 give tr the label 5, so the 5 pixels join along an
    // edge. The block must lie in one zone for the three checks.
    const std::size_t tl = Index(map, x, y), tr = tl + 1, bl = tl + std::size_t(map.Width), br = bl + 1;
    const int a = map.Label[tl], b = map.Label[tr], c = map.Label[bl], d = map.Label[br];
    const std::pair<std::size_t, int> none {std::size_t(-1), 0};
    const std::size_t w = std::size_t(map.Width);
    if (!zones.Same(tl, tr, w) || !zones.Same(tl, bl, w) || !zones.Same(bl, br, w))
        return none;
    // When both diagonals pinch (a == d, b == c, a != b), this first case wins.
    if (a == d && b != a && c != a)
        return {tr, a};
    if (b == c && a != b && d != b)
        return {tl, b};
    return none;
}

} // namespace

template <class T> int RemovePinches(BasicLabelMap<T>& map, ZoneView zones)
{
    int changed = 0;
    // Works in place, so later blocks see labels already changed; the count tells the caller
    // whether anything moved.
    for (int y = 0; y + 1 < map.Height; ++y)
        for (int x = 0; x + 1 < map.Width; ++x) {
            const auto [i, label] = PinchFix(map, zones, x, y);
            if (i != std::size_t(-1)) {
                map.Label[i] = T(label);
                ++changed;
            }
        }
    return changed;
}

// The same test as RemovePinches, without changing anything.
template <class T> bool HasPinch(const BasicLabelMap<T>& map, ZoneView zones)
{
    for (int y = 0; y + 1 < map.Height; ++y)
        for (int x = 0; x + 1 < map.Width; ++x)
            if (PinchFix(map, zones, x, y).first != std::size_t(-1))
                return true;
    return false;
}

// Builds a graph of pieces plus a frame node, numbered n. A piece whose removal cuts other pieces
// off from the frame encloses them, and they take its label. Returns the number of pieces
// relabelled.
template <class T> int AbsorbEnclosedPieces(BasicLabelMap<T>& map, ZoneView zones)
{
    const int n = map.Count;
    if (n <= 1)
        return 0;
    const int frame = n;
    std::vector<std::vector<int>> adj(std::size_t(n) + 1);
    for (const auto& [a, b] : Neighbours(map, zones)) {
        adj[std::size_t(a)].push_back(b);
        adj[std::size_t(b)].push_back(a);
    }
    std::vector<char> touchesFrame(std::size_t(n), 0);
    for (int y = 0; y < map.Height; ++y)
        for (int x = 0; x < map.Width; ++x) {
            const std::size_t i = Index(map, x, y);
            const int a = map.Label[i];
            bool edge = x == 0 || y == 0 || x + 1 == map.Width || y + 1 == map.Height;
            // A pixel next to another zone also counts as touching the frame, so the edge of each
            // zone acts as an outside.
            if (!edge && !zones.empty()) {
                const std::size_t w = std::size_t(map.Width);
                edge = !zones.Same(i, i - 1, w) || !zones.Same(i, i + 1, w) || !zones.Same(i, i - w, w) ||
                       !zones.Same(i, i + w, w);
            }
            if (edge)
                touchesFrame[std::size_t(a)] = 1;
        }
    for (int a = 0; a < n; ++a)
        if (touchesFrame[std::size_t(a)]) {
            adj[std::size_t(a)].push_back(frame);
            adj[std::size_t(frame)].push_back(a);
        }

    // Iterative depth-first search from the frame, recording discovery order, low points and
    // subtree sizes (Tarjan's articulation points).
    const std::size_t total = std::size_t(n) + 1;
    // disc is -1 until a node is reached. Because `order` lists nodes in discovery order, the
    // subtree of v is order[disc[v] .. disc[v] + size[v]).
    std::vector<int> disc(total, -1), low(total, 0), size(total, 1), order;
    std::vector<std::pair<int, int>> enclosures; // (enclosing piece, first piece of the enclosed subtree)
    struct Frame {
        int node, parent;
        std::size_t next;
    };
    std::vector<Frame> stack {{frame, -1, 0}};
    disc[std::size_t(frame)] = 0;
    order.push_back(frame);
    int time = 1;
    while (!stack.empty()) {
        Frame& f = stack.back();
        const auto& list = adj[std::size_t(f.node)];
        if (f.next < list.size()) {
            // The w != parent test leaves out the tree edge back to the parent; an edge to any
            // other reached node can lower this node's low.
            const int w = list[f.next++];
            if (disc[std::size_t(w)] < 0) {
                disc[std::size_t(w)] = low[std::size_t(w)] = time++;
                order.push_back(w);
                stack.push_back({w, f.node, 0});
            } else if (w != f.parent) {
                low[std::size_t(f.node)] = std::min(low[std::size_t(f.node)], disc[std::size_t(w)]);
            }
            continue;
        }
        const int v = f.node, u = f.parent;
        stack.pop_back();
        if (u < 0)
            break;
        low[std::size_t(u)] = std::min(low[std::size_t(u)], low[std::size_t(v)]);
        size[std::size_t(u)] += size[std::size_t(v)];
        // No node below v reaches above u, so u separates v's subtree from the frame. The frame is
        // the search root and is left out as an encloser.
        if (u != frame && low[std::size_t(v)] >= disc[std::size_t(u)])
            enclosures.emplace_back(u, v);
    }

    // Pieces the search never reached (cut off from every frame piece) stay as they are.
    std::vector<int> root(static_cast<std::size_t>(n));
    std::iota(root.begin(), root.end(), 0);
    std::vector<char> assigned(static_cast<std::size_t>(n), 0);
    // Outer subtrees are discovered first, so nested enclosures are taken with the outermost one
    // and their pieces are already assigned when their own entry comes.
    std::sort(enclosures.begin(), enclosures.end(),
              [&](const auto& l, const auto& r) { return disc[std::size_t(l.second)] < disc[std::size_t(r.second)]; });
    int absorbed = 0;
    for (const auto& [u, v] : enclosures) {
        const int first = disc[std::size_t(v)], last = first + size[std::size_t(v)];
        for (int k = first; k < last; ++k) {
            const int w = order[std::size_t(k)];
            if (assigned[std::size_t(w)])
                continue;
            assigned[std::size_t(w)] = 1;
            root[std::size_t(w)] = assigned[std::size_t(u)] ? root[std::size_t(u)] : u;
            ++absorbed;
        }
    }

    // A piece held against the frame by a single neighbour, touching it along one side only: the
    // stretch of frame between its two ends is one straight line with both ends on the
    // neighbour's outline, which the region walk cannot tell from a line into that neighbour.
    std::vector<char> hasCorner(std::size_t(n), 0);
    // Pieces holding a corner pixel are never taken by the rule below.
    for (const auto& [cx, cy] : {std::pair {0, 0}, std::pair {map.Width - 1, 0}, std::pair {0, map.Height - 1},
                                 std::pair {map.Width - 1, map.Height - 1}})
        hasCorner[std::size_t(map.Label[Index(map, cx, cy)])] = 1;
    for (int a = 0; a < n; ++a) {
        if (assigned[std::size_t(a)] || !touchesFrame[std::size_t(a)] || hasCorner[std::size_t(a)])
            continue;
        int only = -1, count = 0;
        // Counts distinct non-frame neighbours; a list from Neighbours holds each pair once.
        for (int b : adj[std::size_t(a)])
            if (b != frame && b != only) {
                only = b;
                ++count;
            }
        // Skipped when the neighbour was itself taken into a or is already assigned elsewhere.
        if (count != 1 || root[std::size_t(only)] == a || assigned[std::size_t(only)])
            continue;
        root[std::size_t(a)] = only;
        assigned[std::size_t(a)] = 1;
        ++absorbed;
    }
    // Renumbering happens only when something was absorbed, which keeps labels 0..Count-1 with no
    // gaps.
    if (absorbed > 0)
        RenumberInScanOrder(map, root);
    return absorbed;
}

// At most 16 rounds of relabel and merge, each followed by the shape fixes. A fix that changes
// anything starts another round, because it can split a piece or leave one too small. Returns
// false only when the labels outgrow T.
template <class T>
bool CleanPieces(BasicLabelMap<T>& map, const PieceColours& colours, ZoneView zones, int minArea, int target)
{
    for (int round = 0; round < 16; ++round) {
        if (!RelabelConnected(map, zones))
            return false;
        MergePieces(map, colours, zones, minArea, target);
        // A changed pixel can cut a piece in two, so connected parts are recounted before anything
        // else.
        if (RemovePinches(map, zones) > 0)
            continue;
        if (AbsorbEnclosedPieces(map, zones) > 0)
            continue;
        return true;
    }
    // After 16 rounds the labels are still made connected, but pinches and enclosures are not
    // checked again.
    return RelabelConnected(map, zones);
}

// Instantiates every function for four-byte and two-byte labels, the only two label types linked.
#define TESS_LABEL_MAP_FUNCTIONS(T)                                                                         \
    template bool RelabelConnected(BasicLabelMap<T>&, ZoneView);                                       \
    template void MergePieces(BasicLabelMap<T>&, const PieceColours&, ZoneView, int, int);             \
    template int RemovePinches(BasicLabelMap<T>&, ZoneView);                                           \
    template bool HasPinch(const BasicLabelMap<T>&, ZoneView);                                         \
    template int AbsorbEnclosedPieces(BasicLabelMap<T>&, ZoneView);                                    \
    template bool CleanPieces(BasicLabelMap<T>&, const PieceColours&, ZoneView, int, int);
TESS_LABEL_MAP_FUNCTIONS(std::int32_t)
TESS_LABEL_MAP_FUNCTIONS(std::uint16_t)
#undef TESS_LABEL_MAP_FUNCTIONS

} // namespace tess
