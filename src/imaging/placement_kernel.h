#pragma once
// The inner search of PlacementSearch, written once over a small set of 32-bit integer vector
// operations (`Ops`) and compiled for each instruction set the program dispatches to. Everything
// here has internal linkage, so each translation unit keeps the copy built for its own target.
//
// Layout: windows are scored in tiles of vertically adjacent windows, one vector lane per window.
// The photo is prepared as three column-major arrays of 32-bit words with kPrepStride rows per
// column:
//   rg[x][y] = R | G << 16, bl[x][y] = B | L << 16 (two 16-bit channels per word), and
//   sq[x][y] = sum over rows 0 .. y - 1 of R^2 + G^2 + B^2 + L^2 (prefix sums of the squares).
// For a region pixel (dx, dy) with channels packed the same way, pmaddwd of the broadcast region
// word with the photo words of rows oy + dy (one per lane) yields aR bR + aG bG in each lane: four
// products per lane and pixel in two instructions, and no masking (only mask pixels are listed).
//
// All arithmetic is modulo 2^32 on lanes that hold unsigned values: every true sum is below 2^32
// (at most 100 x 100 pixels x 4 x 255^2), so the wrapped results are exact.

#include <cstdint>

#include "imaging/pattern_match.h"

namespace tess::placement_detail {

// Rows per prepared photo column: a plane's 100 rows plus the lanes of one vector past the last
// window, rounded up. The arrays carry a little slack past the last column.
constexpr int kPrepStride = 112;
constexpr int kPrepColumns = 100;
constexpr int kPrepWords = kPrepColumns * kPrepStride + 16;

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
};

// Best window over all ox and oy, ties to the smaller oy and then the smaller ox. bestScore enters
// as the bound a window must beat; with bestY = -1 a window equal to it does not win.
void SearchPortable(const KernelInput& in, std::uint32_t& bestScore, int& bestX, int& bestY);
void SearchSse2(const KernelInput& in, std::uint32_t& bestScore, int& bestX, int& bestY);
void SearchAvx2(const KernelInput& in, std::uint32_t& bestScore, int& bestX, int& bestY);

namespace {

// Scores the windows (ox, oy0 + lane) for lanes 0 .. NB * Ops::kLanes - 1 into out. Returns false,
// leaving out unspecified, as soon as every lane that is a real window (oy < windowRows) has a
// running sum above bound: none of them can be the best any more.
template <class Ops, int NB>
bool ScoreTile(const KernelInput& in, int ox, int oy0, std::uint32_t bound, std::uint32_t* out)
{
    using V = typename Ops::V;
    constexpr int L = Ops::kLanes;
    V part[NB];
    V outside[NB]; // all ones in lanes past the last window: they never hold a tile back
    const V lane = Ops::LaneIndex();
    for (int b = 0; b < NB; ++b) {
        part[b] = Ops::Zero();
        const V oy = Ops::Add(lane, Ops::Broadcast(std::uint32_t(oy0 + b * L)));
        outside[b] = Ops::GreaterSigned(oy, Ops::Broadcast(std::uint32_t(in.windowRows - 1)));
    }
    const V flippedBound = Ops::FlipSign(Ops::Broadcast(bound));

    for (int c = 0; c < in.columnCount; ++c) {
        const RegionColumn& col = in.columns[c];
        const int base = (ox + col.dx) * kPrepStride + oy0;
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
                acc[b] = Ops::Add(acc[b], Ops::Madd(Ops::Load(prg + b * L), arg));
                acc[b] = Ops::Add(acc[b], Ops::Madd(Ops::Load(pbl + b * L), abl));
            }
        }
        // The column's share: sum a^2 + sum b^2 - 2 sum a b, a sum of squares and so never
        // negative; the running sums only grow.
        const std::uint32_t* sq = in.sq + base;
        const V sa2 = Ops::Broadcast(col.sumSquares);
        V all = Ops::AllOnes();
#pragma GCC unroll 16
        for (int b = 0; b < NB; ++b) {
            V s = Ops::Sub(sa2, Ops::Add(acc[b], acc[b]));
            for (int r = col.runBegin; r < col.runEnd; ++r) {
                const RegionRun& run = in.runs[r];
                s = Ops::Add(s, Ops::Sub(Ops::Load(sq + run.last + 1 + b * L), Ops::Load(sq + run.first + b * L)));
            }
            part[b] = Ops::Add(part[b], s);
            all = Ops::And(all, Ops::Or(outside[b], Ops::GreaterSigned(Ops::FlipSign(part[b]), flippedBound)));
        }
        if (Ops::IsAllOnes(all))
            return false;
    }
    for (int b = 0; b < NB; ++b)
        Ops::Store(out + b * L, part[b]);
    return true;
}

// SearchPortable and its kin, over one instruction set; MaxBlocks vectors of windows per tile.
template <class Ops, int MaxBlocks>
void SearchWindows(const KernelInput& in, std::uint32_t& bestScore, int& bestX, int& bestY)
{
    constexpr int L = Ops::kLanes;
    const int blocks = (in.windowRows + L - 1) / L;
    const int tiles = (blocks + MaxBlocks - 1) / MaxBlocks;
    const int perTile = (blocks + tiles - 1) / tiles;
    std::uint32_t scores[MaxBlocks * L];
    for (int ox = 0; ox < in.windowColumns; ++ox) {
        for (int t = 0; t < tiles; ++t) {
            const int firstBlock = t * perTile;
            const int nb = blocks - firstBlock < perTile ? blocks - firstBlock : perTile;
            const int oy0 = firstBlock * L;
            bool scored = false;
            switch (nb) {
#define TESS_TILE_CASE(N) \
    case N: \
        if constexpr (N <= MaxBlocks) \
            scored = ScoreTile<Ops, N>(in, ox, oy0, bestScore, scores); \
        break;
                TESS_TILE_CASE(1)
                TESS_TILE_CASE(2)
                TESS_TILE_CASE(3)
                TESS_TILE_CASE(4)
                TESS_TILE_CASE(5)
                TESS_TILE_CASE(6)
                TESS_TILE_CASE(7)
                TESS_TILE_CASE(8)
#undef TESS_TILE_CASE
            default:
                break;
            }
            if (!scored)
                continue;
            const int lanes = nb * L;
            for (int i = 0; i < lanes; ++i) {
                const int oy = oy0 + i;
                if (oy >= in.windowRows)
                    break;
                const std::uint32_t s = scores[i];
                if (s < bestScore || (s == bestScore && (oy < bestY || (oy == bestY && ox < bestX)))) {
                    bestScore = s;
                    bestX = ox;
                    bestY = oy;
                }
            }
        }
    }
}

} // namespace
} // namespace tess::placement_detail
