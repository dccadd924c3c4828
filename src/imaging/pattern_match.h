#pragma once
// Sample matching: slide a region sample's mask box over a photo sample and find the window with
// the smallest sum of squared differences over R, G, B and luma.
//
// FindBestPlacement is the literal exhaustive search through MatchSqDiffTable and serves as the
// reference; PlacementSearch returns exactly the same result (same window, same tie-breaking, same
// score) many times faster, and is what the photo mosaic uses.

#include "base/geometry.h"
#include "imaging/color.h"
#include "imaging/pattern.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tess {

// A window in a photo sample, inclusive bounds.
struct TMatchWindow {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    friend bool operator==(const TMatchWindow&, const TMatchWindow&) = default;
};

struct TMatchResult {
    std::int64_t Score = 0;     // smallest sum of squared differences found
    std::int32_t MeanScore = 0; // Score div Count
    std::int32_t Count = 0;     // mask pixels compared at the best window
    TMatchWindow Window;
    TPointF Centre;             // ((2 left + w - 1) / 2, (2 top + h - 1) / 2)

    friend bool operator==(const TMatchResult&, const TMatchResult&) = default;
};

// Scores start at this bound: every real sum is below it (at most 100 x 100 pixels x 4 x 255^2).
constexpr std::int64_t kNoMatchScore = 4294967295LL;

// The literal search: every window of the region's box size inside the photo's Width x Height, in
// rows from the top and left to right within a row; ties keep the earlier window. nullopt when
// nothing can be compared: the region's box is inverted or outside the planes, it does not fit in
// the photo, or it holds no mask pixel.
std::optional<TMatchResult> FindBestPlacement(const ColorTables& tables, const TPattern& region, const TPattern& photo);

namespace placement_detail {
// The prepared region, in the form the search kernels read it.
struct RegionPixel {
    std::uint32_t rg; // aR | aG << 16
    std::uint32_t bl; // aB | aL << 16
    std::int32_t dy;  // row in the box
};
struct RegionColumn {
    std::int32_t dx;
    std::int32_t pixelBegin, pixelEnd; // into the pixel list
    std::int32_t runBegin, runEnd;     // into the run list
    std::uint32_t sumSquares;          // sum of a^2 over the column's mask pixels, four channels
};
struct RegionRun {
    std::int32_t first, last; // rows in the box, inclusive
};
} // namespace placement_detail

// Instruction sets the fast search is built for. Portable is plain C++ and runs everywhere; Sse2 on
// every x86-64 processor; Avx2 where the processor has it.
enum class PlacementKernel { Portable, Sse2, Avx2 };

// A region sample prepared once for searching many photo samples. Find is const, allocates nothing
// (its scratch space, about 140 KB, is on the stack) and keeps no state between calls, so one
// instance may serve several threads at once.
class PlacementSearch {
public:
    explicit PlacementSearch(const TPattern& region);

    // False when FindBestPlacement would find nothing for any photo (see there).
    bool Searchable() const { return count_ > 0; }

    // Exactly FindBestPlacement(tables, region, photo).
    std::optional<TMatchResult> Find(const TPattern& photo) const { return Find(photo, kNoMatchScore); }

    // The best window among those scoring below limit (ties keep the earlier window), or nullopt.
    // With a limit taken from the best match so far, a search over many photos abandons most of
    // each photo's windows early and still finds the same overall best.
    std::optional<TMatchResult> Find(const TPattern& photo, std::int64_t limit) const
    {
        return Find(photo, limit, BestKernel());
    }
    std::optional<TMatchResult> Find(const TPattern& photo, std::int64_t limit, PlacementKernel kernel) const;

    // The fastest kernel this processor runs, and whether a given one runs here.
    static PlacementKernel BestKernel();
    static bool KernelAvailable(PlacementKernel kernel);

private:
    std::int32_t minX_ = 0, minY_ = 0, w_ = 0, h_ = 0;
    std::int32_t count_ = 0;
    std::vector<placement_detail::RegionColumn> columns_; // columns of the box that hold mask pixels
    std::vector<placement_detail::RegionPixel> pixels_;   // mask pixels, column by column, top to bottom
    std::vector<placement_detail::RegionRun> runs_;       // vertical runs of mask pixels, column by column
};

// Convenience for a single search: PlacementSearch(region).Find(photo).
std::optional<TMatchResult> FindBestPlacementFast(const TPattern& region, const TPattern& photo);

struct TColorOffset {
    std::int32_t dR = 0;
    std::int32_t dG = 0;
    std::int32_t dB = 0;

    friend bool operator==(const TColorOffset&, const TColorOffset&) = default;
};

// Mean region colour minus mean photo colour over the region's mask, each region pixel paired with
// the photo pixel the match compared it with; divisions truncate toward zero. (0, 0, 0) when the
// region has no mask pixel or the window does not lie inside the photo planes.
TColorOffset MeanColorOffset(const TPattern& region, const TPattern& photo, const TMatchResult& match);

} // namespace tess
