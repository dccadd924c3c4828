/*
 * Scores one placement of a lattice of rectangular slots over a room, and searches for the
 * placement that scores most. A room's loops are clipped to each slot's box with axis-parallel
 * half-planes, and each slot's cut area is turned into a count. The fast path clips the room to
 * one column of slots into a shared Scratch, then clips that column once per row; the reference
 * clips every slot from the whole room. BestSlotPhase scores an 8 x 8 grid of phases for every
 * room, hill-climbs the best few with shrinking steps, then wraps the winner into one lattice cell
 * and scores it again there.
 */
#include "tiles/slot_phase.h"

#include "tiles/cut_pieces.h"

#include <algorithm>
#include <cmath>

namespace tess::fill {

namespace {

// Sutherland-Hodgman against one axis-parallel half-plane: keeps the side where
// sign * (coordinate - at) >= 0 of coordinate x (axis 0) or y (axis 1).
void ClipLoop(const Polygon& in, int axis, double at, double sign, Polygon& out)
{
    out.clear();
    const size_t n = in.size();
    if (n == 0)
        return;
    auto coord = [axis](const PointD& p) { return axis == 0 ? p.x : p.y; };
    for (size_t i = 0; i < n; ++i) {
        const PointD& a = in[i];
        const PointD& b = in[(i + 1) % n];
        // Signed distances into the kept side. A vertex exactly on the boundary counts as kept.
        const double da = sign * (coord(a) - at), db = sign * (coord(b) - at);
        if (da >= 0.0)
            out.push_back(a);
        if ((da >= 0.0) != (db >= 0.0)) {
            // The two signs differ here, so da - db is never zero. t is the fraction of the way
            // from a to b where the edge meets the boundary; da = 2 and db = -2 give t = 0.5.
            const double t = da / (da - db);
            out.push_back(axis == 0 ? PointD{at, a.y + t * (b.y - a.y)} : PointD{a.x + t * (b.x - a.x), at});
        }
    }
    // Fewer than three points enclose no area, so callers get an empty loop instead.
    if (out.size() < 3)
        out.clear();
}

// Loops reused from one clip to the next.
struct Scratch {
    Polygons column;
    Polygon a, b, c, d;
};

// The room's loops clipped to x in [x0, x1], into s.column.
void ClipColumn(const Polygons& room, double x0, double x1, Scratch& s)
{
    // One entry per room loop, kept in place even when its clip is empty; resize reuses the
    // storage.
    s.column.resize(room.size());
    for (size_t i = 0; i < room.size(); ++i) {
        // s.a is also overwritten by RowArea, which is why RowArea only runs after ClipColumn has
        // finished.
        ClipLoop(room[i], 0, x0, 1.0, s.a);
        ClipLoop(s.a, 0, x1, -1.0, s.column[i]);
    }
}

// Area of the column's loops clipped to y in [y0, y1].
double RowArea(double y0, double y1, Scratch& s)
{
    double area = 0.0;
    for (const Polygon& loop : s.column) {
        ClipLoop(loop, 1, y0, 1.0, s.a);
        ClipLoop(s.a, 1, y1, -1.0, s.b);
        // Summed with sign; the caller multiplies by the room's orientation.
        area += SignedArea(s.b);
    }
    return area;
}

struct Box {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

Box BoxOfRoom(const Polygons& room)
{
    // An empty room leaves x1 < x0, which the callers' check rejects.
    Box b{kInf, kInf, -kInf, -kInf};
    for (const Polygon& loop : room)
        for (const PointD& p : loop) {
            b.x0 = std::min(b.x0, p.x);
            b.y0 = std::min(b.y0, p.y);
            b.x1 = std::max(b.x1, p.x);
            b.y1 = std::max(b.y1, p.y);
        }
    return b;
}

// What one slot's cut counts for.
double Counted(double cut, double tileArea, double minArea)
{
    // A cut at or above kWholeCutShare of the tile counts as the whole tile. A cut below MinArea
    // counts nothing.
    if (cut >= tileArea * kWholeCutShare)
        return tileArea;
    return cut >= minArea ? cut : 0.0;
}

// The slot indices whose tile [c + lo, c + hi] (c = phase + k step) meets [from, to].
void SlotRange(double phase, double step, double lo, double hi, double from, double to, long& k0, long& k1)
{
    // Slot k's tile meets [from, to] when c + hi >= from and c + lo <= to. With phase 0, step 10,
    // lo -4, hi 4, from 0 and to 25, this gives k0 = ceil(-0.4) = 0 and k1 = floor(2.1) = 2, i.e.
    // tiles 16..24 down to -4..4.
    k0 = long(std::ceil((from - hi - phase) / step));
    k1 = long(std::floor((to - lo - phase) / step));
}

// A room wound negatively gets -1, so that its cuts come out positive.
double Orientation(const Polygons& room) { return Area(room) < 0.0 ? -1.0 : 1.0; }

double SlotCoverWith(const Polygons& room, const SlotGrid& grid, Vec phase, Scratch& scratch)
{
    const Box b = BoxOfRoom(room);
    // Also rejects an empty room (x1 = -inf) and NaN bounds.
    if (!(b.x1 > b.x0))
        return 0.0;
    const double sign = Orientation(room);
    const double tileArea = (grid.TileHi.x - grid.TileLo.x) * (grid.TileHi.y - grid.TileLo.y);
    long i0, i1;
    SlotRange(phase.x, grid.Step, grid.TileLo.x, grid.TileHi.x, b.x0, b.x1, i0, i1);
    double covered = 0.0;
    for (long i = i0; i <= i1; ++i) {
        const double cx = phase.x + double(i) * grid.Step;
        ClipColumn(room, cx + grid.TileLo.x, cx + grid.TileHi.x, scratch);
        // Rows are searched only over the y extent that this column actually holds.
        double y0 = kInf, y1 = -kInf;
        for (const Polygon& loop : scratch.column)
            for (const PointD& p : loop) {
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
        if (!(y1 > y0))
            continue;
        long j0, j1;
        SlotRange(phase.y, grid.Pitch, grid.TileLo.y, grid.TileHi.y, y0, y1, j0, j1);
        for (long j = j0; j <= j1; ++j) {
            const double cy = phase.y + double(j) * grid.Pitch;
            // RowArea reads scratch.column as filled for this column above.
            covered += Counted(sign * RowArea(cy + grid.TileLo.y, cy + grid.TileHi.y, scratch), tileArea, grid.MinArea);
        }
    }
    return covered;
}

} // namespace

double SlotCover(const Polygons& room, const SlotGrid& grid, Vec phase)
{
    Scratch scratch;
    return SlotCoverWith(room, grid, phase, scratch);
}

double SlotCoverReference(const Polygons& room, const SlotGrid& grid, Vec phase)
{
    const Box b = BoxOfRoom(room);
    if (!(b.x1 > b.x0))
        return 0.0;
    const double sign = Orientation(room);
    const double tileArea = (grid.TileHi.x - grid.TileLo.x) * (grid.TileHi.y - grid.TileLo.y);
    long i0, i1, j0, j1;
    SlotRange(phase.x, grid.Step, grid.TileLo.x, grid.TileHi.x, b.x0, b.x1, i0, i1);
    // Uses the whole room's y range, so slots that miss the room entirely cut to zero.
    SlotRange(phase.y, grid.Pitch, grid.TileLo.y, grid.TileHi.y, b.y0, b.y1, j0, j1);
    double covered = 0.0;
    Polygon a, c, d, e;
    for (long i = i0; i <= i1; ++i) {
        const double cx = phase.x + double(i) * grid.Step;
        for (long j = j0; j <= j1; ++j) {
            const double cy = phase.y + double(j) * grid.Pitch;
            double cut = 0.0;
            for (const Polygon& loop : room) {
                ClipLoop(loop, 0, cx + grid.TileLo.x, 1.0, a);
                ClipLoop(a, 0, cx + grid.TileHi.x, -1.0, c);
                ClipLoop(c, 1, cy + grid.TileLo.y, 1.0, d);
                ClipLoop(d, 1, cy + grid.TileHi.y, -1.0, e);
                cut += SignedArea(e);
            }
            covered += Counted(sign * cut, tileArea, grid.MinArea);
        }
    }
    return covered;
}

SlotPhase BestSlotPhase(const std::vector<Polygons>& rooms, const SlotGrid& grid)
{
    constexpr int kCoarse = 8;   // phases per side of the coarse search
    constexpr int kRefined = 6;  // best coarse phases refined (over all the rooms)
    constexpr int kHalvings = 4; // refinement steps, each half the last
    Scratch scratch;
    std::vector<SlotPhase> coarse;
    coarse.reserve(rooms.size() * kCoarse * kCoarse);
    for (size_t k = 0; k < rooms.size(); ++k)
        for (int j = 0; j < kCoarse; ++j)
            for (int i = 0; i < kCoarse; ++i) {
                // Phases sit at cell-centre offsets; Step 8 gives x = 0.5, 1.5, ..., 7.5.
                const Vec p{grid.Step * (i + 0.5) / kCoarse, grid.Pitch * (j + 0.5) / kCoarse};
                coarse.push_back({p, SlotCoverWith(rooms[k], grid, p, scratch), int(k)});
            }
    // No rooms yields a default SlotPhase.
    if (coarse.empty())
        return {};
    // Descending and stable, so among equal covers the earlier room stays first.
    std::stable_sort(coarse.begin(), coarse.end(), [](const SlotPhase& a, const SlotPhase& b) { return a.Covered > b.Covered; });
    SlotPhase best = coarse.front();
    for (int r = 0; r < kRefined && r < int(coarse.size()); ++r) {
        SlotPhase at = coarse[size_t(r)];
        const Polygons& room = rooms[size_t(at.Room)];
        // Starts at half the coarse spacing; Step 8 gives 0.5, then 0.25, 0.125 and 0.0625.
        double hx = grid.Step / kCoarse / 2, hy = grid.Pitch / kCoarse / 2;
        for (int h = 0; h < kHalvings; ++h, hx /= 2, hy /= 2) {
            bool moved = true;
            // At most four moves per step size, which bounds the work at 8 neighbours x 4 moves x
            // 4 sizes per start.
            for (int guard = 0; moved && guard < 4; ++guard) {
                moved = false;
                SlotPhase step = at;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0)
                            continue;
                        const Vec p{at.Phase.x + dx * hx, at.Phase.y + dy * hy};
                        const double c = SlotCoverWith(room, grid, p, scratch);
                        // A neighbour must win by more than 1e-9, so rounding noise alone never
                        // moves the phase.
                        if (c > step.Covered + 1e-9)
                            step = {p, c, at.Room};
                    }
                if (step.Covered > at.Covered) {
                    at = step;
                    moved = true;
                }
            }
        }
        // Strict, so on a tie the coarse leader is kept.
        if (at.Covered > best.Covered)
            best = at;
    }
    // Into the cell of shifts; the count is that of the shift handed back.
    best.Phase = {std::fmod(std::fmod(best.Phase.x, grid.Step) + grid.Step, grid.Step),
                  std::fmod(std::fmod(best.Phase.y, grid.Pitch) + grid.Pitch, grid.Pitch)};
    best.Covered = SlotCoverWith(rooms[size_t(best.Room)], grid, best.Phase, scratch);
    return best;
}

// Wraps the single room into a list, so Room is always 0.
SlotPhase BestSlotPhase(const Polygons& room, const SlotGrid& grid) { return BestSlotPhase(std::vector<Polygons>{room}, grid); }

} // namespace tess::fill
