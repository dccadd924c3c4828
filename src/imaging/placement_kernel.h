#pragma once
// The inner search of PlacementSearch, written once over a small set of 32-bit integer vector
// operations (`Ops`) and compiled for each instruction set the program dispatches to. The
// templates have internal linkage, so each translation unit keeps the copy built for its target.
//
// Windows are scored in tiles: NB vectors, one per window column ox0 .. ox0 + NB - 1, each holding
// kLanes vertically adjacent windows oy0 .. oy0 + kLanes - 1, one lane per window. The photo is
// read from a PreparedPhoto or a PackedPhotoSet: rg[x][y] = R | G << 16, bl[x][y] = B | L << 16, and sq[x][y] = the sum
// over rows 0 .. y - 1 of R^2 + G^2 + B^2 + L^2, column-major with `stride` rows per column.
// For a region pixel (dx, dy) packed the same way, pmaddwd of the broadcast region word with the
// photo words of rows oy + dy yields aR bR + aG bG in each lane: four products per lane and pixel
// in two instructions, and no masking (only mask pixels are listed).
//
// All arithmetic is modulo 2^32 on lanes that hold unsigned values: every true sum is below 2^32
// (at most 100 x 100 pixels x 4 x 255^2), so the wrapped results are exact.

#include "imaging/placement_search.h"

#include <cstdint>

namespace tess::placement_detail {

struct KernelInput {
    const RegionColumn* columns;
    int columnCount;
    const RegionPixel* pixels;
    const RegionRun* runs;
    const std::uint32_t* rg;
    const std::uint32_t* bl;
    const std::uint32_t* sq;
    int windowRows;    // windows per photo column: photo height - box height + 1
    int windowColumns; // photo width - box width + 1
    int stride;        // words per photo column: kPrepStride or kPackedStride
    // The cell bound, when the photo has cell sums (cellCount = 0 otherwise).
    const RegionCell* cells;
    int cellCount;
    const std::uint32_t* cellRg;
    const std::uint32_t* cellBl;
};

// The best window over all ox and oy, ties to the smaller oy and then the smaller ox. bestScore
// enters as the bound a window must beat; with bestY = -1 a window equal to it does not win.
void SearchPortable(const KernelInput& in, std::uint32_t& bestScore, int& bestX, int& bestY);
void SearchSse2(const KernelInput& in, std::uint32_t& bestScore, int& bestX, int& bestY);
void SearchAvx2(const KernelInput& in, std::uint32_t& bestScore, int& bestX, int& bestY);

namespace {

// Whether the cell bound rules out every real window of the tile at (ox0, oy0): true as soon as
// each of them has a bound above `threshold` (kCellArea x the best score so far), so that its
// score is above the best score. Differences of cell sums are signed 16-bit values, and pmaddwd
// of a difference with itself is the sum of two squares.
template <class Ops, int NB, int Stride>
bool CellsRuleOut(const KernelInput& in, int ox0, int oy0, std::uint32_t threshold, typename Ops::V outside)
{
    using V = typename Ops::V;
    constexpr int kCellsPerCheck = 2;
    const V flippedThreshold = Ops::FlipSign(Ops::Broadcast(threshold));
    V part[NB];
    for (int b = 0; b < NB; ++b)
        part[b] = Ops::Zero();
    const std::uint32_t* crg = in.cellRg + ox0 * Stride + oy0;
    const std::uint32_t* cbl = in.cellBl + ox0 * Stride + oy0;
    for (int first = 0; first < in.cellCount; first += kCellsPerCheck) {
        const int last = first + kCellsPerCheck < in.cellCount ? first + kCellsPerCheck : in.cellCount;
        for (int i = first; i < last; ++i) {
            const RegionCell& cell = in.cells[i];
            const V arg = Ops::Broadcast(cell.rg);
            const V abl = Ops::Broadcast(cell.bl);
            const int at = cell.dx * Stride + cell.dy;
#pragma GCC unroll 16
            for (int b = 0; b < NB; ++b) {
                const V drg = Ops::Sub16(arg, Ops::Load(crg + at + b * Stride));
                const V dbl = Ops::Sub16(abl, Ops::Load(cbl + at + b * Stride));
                part[b] = Ops::Add(part[b], Ops::Add(Ops::MaddSigned(drg, drg), Ops::MaddSigned(dbl, dbl)));
            }
        }
        V all = Ops::AllOnes();
#pragma GCC unroll 16
        for (int b = 0; b < NB; ++b)
            all = Ops::And(all, Ops::GreaterSigned(Ops::FlipSign(part[b]), flippedThreshold));
        if (Ops::IsAllOnes(Ops::Or(all, outside)))
            return true;
    }
    return false;
}

// Scores the tile at (ox0, oy0) into out[b * kLanes + lane]. Returns false, leaving out
// unspecified, as soon as every lane that is a real window (oy < windowRows) has a running sum
// above bound: none of them can be the best any more.
template <class Ops, int NB, int Stride>
bool ScoreTile(const KernelInput& in, int ox0, int oy0, std::uint32_t bound, std::uint32_t* out)
{
    using V = typename Ops::V;
    constexpr int L = Ops::kLanes;
    // All ones in lanes past the last window row: they never hold a tile back.
    const V outside = Ops::GreaterSigned(Ops::Add(Ops::LaneIndex(), Ops::Broadcast(std::uint32_t(oy0))),
                                         Ops::Broadcast(std::uint32_t(in.windowRows - 1)));
    // The cell bound first: most windows of most photos are ruled out by it alone.
    const std::uint64_t threshold = std::uint64_t(bound) * kCellArea;
    if (in.cellCount > 0 && threshold < 0xFFFFFFFFu && CellsRuleOut<Ops, NB, Stride>(in, ox0, oy0, std::uint32_t(threshold), outside))
        return false;
    const V flippedBound = Ops::FlipSign(Ops::Broadcast(bound));
    V part[NB];
    for (int b = 0; b < NB; ++b)
        part[b] = Ops::Zero();

    for (int c = 0; c < in.columnCount; ++c) {
        const RegionColumn& col = in.columns[c];
        const int base = (ox0 + col.dx) * Stride + oy0;
        const std::uint32_t* rg = in.rg + base;
        const std::uint32_t* bl = in.bl + base;
        V acc[NB];
#pragma GCC unroll 16
        for (int b = 0; b < NB; ++b)
            acc[b] = Ops::Zero();
        for (int i = col.pixelBegin; i < col.pixelEnd; ++i) {
            const RegionPixel& px = in.pixels[i];
            const V arg = Ops::Broadcast(px.rg);
            const V abl = Ops::Broadcast(px.bl);
            const std::uint32_t* prg = rg + px.dy;
            const std::uint32_t* pbl = bl + px.dy;
#pragma GCC unroll 16
            for (int b = 0; b < NB; ++b) {
                acc[b] = Ops::Add(acc[b], Ops::Madd(Ops::Load(prg + b * Stride), arg));
                acc[b] = Ops::Add(acc[b], Ops::Madd(Ops::Load(pbl + b * Stride), abl));
            }
        }
        // The column's share, sum a^2 + sum b^2 - 2 sum a b, is a sum of squares and so never
        // negative: running sums only grow.
        const std::uint32_t* sq = in.sq + base;
        const V sa2 = Ops::Broadcast(col.sumSquares);
        V all = Ops::AllOnes();
#pragma GCC unroll 16
        for (int b = 0; b < NB; ++b) {
            V s = Ops::Sub(sa2, Ops::Add(acc[b], acc[b]));
            for (int r = col.runBegin; r < col.runEnd; ++r) {
                const RegionRun& run = in.runs[r];
                const std::uint32_t* q = sq + b * Stride;
                s = Ops::Add(s, Ops::Sub(Ops::Load(q + run.last + 1), Ops::Load(q + run.first)));
            }
            part[b] = Ops::Add(part[b], s);
            all = Ops::And(all, Ops::GreaterSigned(Ops::FlipSign(part[b]), flippedBound));
        }
        if (Ops::IsAllOnes(Ops::Or(all, outside)))
            return false;
    }
    for (int b = 0; b < NB; ++b)
        Ops::Store(out + b * L, part[b]);
    return true;
}

template <class Ops, int NB, int Stride>
bool ScoreTileAt(const KernelInput& in, int nb, int ox0, int oy0, std::uint32_t bound, std::uint32_t* out)
{
    if constexpr (NB > 1) {
        if (nb < NB)
            return ScoreTileAt<Ops, NB - 1, Stride>(in, nb, ox0, oy0, bound, out);
    }
    return ScoreTile<Ops, NB, Stride>(in, ox0, oy0, bound, out);
}

// SearchPortable and its kin over one instruction set, with tiles of up to MaxBlocks columns. The
// column stride is a template argument so that the loads keep constant offsets.
template <class Ops, int MaxBlocks, int Stride>
void SearchWindowsAt(const KernelInput& in, std::uint32_t& bestScore, int& bestX, int& bestY)
{
    constexpr int L = Ops::kLanes;
    const int tilesX = (in.windowColumns + MaxBlocks - 1) / MaxBlocks;
    const int perTile = (in.windowColumns + tilesX - 1) / tilesX; // balanced widths
    std::uint32_t scores[MaxBlocks * L];
    for (int oy0 = 0; oy0 < in.windowRows; oy0 += L) {
        for (int ox0 = 0; ox0 < in.windowColumns; ox0 += perTile) {
            const int nb = in.windowColumns - ox0 < perTile ? in.windowColumns - ox0 : perTile;
            if (!ScoreTileAt<Ops, MaxBlocks, Stride>(in, nb, ox0, oy0, bestScore, scores))
                continue;
            for (int b = 0; b < nb; ++b) {
                const int ox = ox0 + b;
                for (int lane = 0; lane < L && oy0 + lane < in.windowRows; ++lane) {
                    const int oy = oy0 + lane;
                    const std::uint32_t s = scores[b * L + lane];
                    if (s < bestScore || (s == bestScore && (oy < bestY || (oy == bestY && ox < bestX)))) {
                        bestScore = s;
                        bestX = ox;
                        bestY = oy;
                    }
                }
            }
        }
    }
}

template <class Ops, int MaxBlocks>
void SearchWindows(const KernelInput& in, std::uint32_t& bestScore, int& bestX, int& bestY)
{
    if (in.stride == kPackedStride)
        SearchWindowsAt<Ops, MaxBlocks, kPackedStride>(in, bestScore, bestX, bestY);
    else
        SearchWindowsAt<Ops, MaxBlocks, kPrepStride>(in, bestScore, bestX, bestY);
}

} // namespace
} // namespace tess::placement_detail
