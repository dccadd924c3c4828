#pragma once
// The fast exact sample search: the same result as FindBestPlacement (same window, same tie rule,
// same score) from integer SIMD arithmetic. See placement_search.cpp for how.

#include "imaging/pattern.h"
#include "imaging/pattern_match.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tess {

// Instruction sets the fast search is built for. Portable is plain C++ and runs everywhere; Sse2 on
// every x86-64 processor; Avx2 where the processor has it. All give identical results.
enum class PlacementKernel { Portable, Sse2, Avx2 };

// The fastest kernel this processor runs, and whether a given one runs here.
PlacementKernel BestPlacementKernel();
bool PlacementKernelAvailable(PlacementKernel kernel);

namespace placement_detail {

// Rows kept per prepared photo column: a plane's 100 rows plus the lanes of one vector past the
// last window, rounded up. The arrays carry a little slack past the last column.
constexpr int kPrepStride = 112;
constexpr int kPrepWords = kPatternSide * kPrepStride + 16;
// The shorter column of a packed library whose photos are all at most kPackedMaxHeight rows tall
// (the kernels read up to row height + 7 of a column).
constexpr int kPackedStride = 64;
constexpr int kPackedMaxHeight = kPackedStride - 8;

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

// Cells: kCellSide x kCellSide squares of mask pixels, each channel summed over the square. For a
// cell and a window, Cauchy-Schwarz gives (sum (a - b))^2 <= kCellArea x sum (a - b)^2 per channel,
// so kCellArea x score >= the sum over the cells and channels of (cell sum of a - cell sum of b)^2:
// a lower bound of every window's score at a sixteenth of the work of the score itself.
constexpr int kCellSide = 4;
constexpr int kCellArea = kCellSide * kCellSide;
// A cell's channel sums fit 16 bits (16 x 255), and so do their differences as signed values; a
// cell adds at most 4 x (16 x 255)^2 to a bound, so 64 cells keep it below 2^32.
static_assert(kCellArea * 255 < 32768);
constexpr int kMaxCells = int(0xFFFFFFFFu / (4u * std::uint32_t(kCellArea * 255) * std::uint32_t(kCellArea * 255)));
struct RegionCell {
    std::uint32_t rg; // sum aR | sum aG << 16 over the cell
    std::uint32_t bl; // sum aB | sum aL << 16
    std::int32_t dx, dy; // top left pixel in the box
};

// Where the kernels read one packed photo.
struct PhotoView {
    const std::uint32_t* rg = nullptr;
    const std::uint32_t* bl = nullptr;
    const std::uint32_t* sq = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    int stride = kPrepStride;
    // Cell sums of the photo, packed as rg and bl: at (x, y) the sums over x .. x + kCellSide - 1,
    // y .. y + kCellSide - 1. Null when the photo was packed without them (no cell bound then).
    const std::uint32_t* cellRg = nullptr;
    const std::uint32_t* cellBl = nullptr;
};

} // namespace placement_detail

// A photo sample packed for searching: its channels two to a 32-bit word and the prefix sums of
// their squares, column by column. About 135 KB; prepare a photo once when several region samples
// (the six turns of a region) are searched against it. Building one allocates nothing.
class PreparedPhoto {
public:
    explicit PreparedPhoto(const TPattern& photo, PlacementKernel kernel = BestPlacementKernel());
    PreparedPhoto(const PreparedPhoto&) = delete;
    PreparedPhoto& operator=(const PreparedPhoto&) = delete;

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    placement_detail::PhotoView View() const { return {rg_, bl_, sq_, width_, height_, placement_detail::kPrepStride, nullptr, nullptr}; }

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    alignas(32) std::uint32_t rg_[placement_detail::kPrepWords];
    alignas(32) std::uint32_t bl_[placement_detail::kPrepWords];
    alignas(32) std::uint32_t sq_[placement_detail::kPrepWords];
};

// Every photo of a library packed once for a whole run, in one block, with the photo's cell sums so
// that searches may rule out windows by the cell bound first: about 64 KB a photo for 50 x 50
// samples (the short column stride serves photos up to kPackedMaxHeight rows). Read-only once
// built, so any number of threads may search it at once.
class PackedPhotoSet {
public:
    // The photos are packed by `threads` threads (0: one per processor core); the result is the same.
    explicit PackedPhotoSet(std::span<const TPattern> photos, PlacementKernel kernel = BestPlacementKernel(), int threads = 1);

    int Size() const { return int(views_.size()); }
    const placement_detail::PhotoView& View(int i) const { return views_[std::size_t(i)]; }

private:
    struct FreeWords {
        void operator()(std::uint32_t* p) const;
    };
    // Allocated uninitialised (on large pages where offered) and cleared by all threads, a large
    // page each: first touched by the caller alone, the pages of the block took as long as the
    // packing itself.
    std::unique_ptr<std::uint32_t[], FreeWords> words_;
    std::vector<placement_detail::PhotoView> views_;
};

// A region sample prepared once for searching many photo samples. Find is const, allocates nothing
// and keeps no state between calls, so one instance may serve several threads at once (the
// TPattern overloads put a PreparedPhoto on the caller's stack).
class PlacementSearch {
public:
    explicit PlacementSearch(const TPattern& region);

    // False when FindBestPlacement would find nothing for any photo (see there).
    bool Searchable() const { return count_ > 0; }

    // Mask pixels in the region's box: the Count of every match.
    std::int32_t Count() const { return count_; }

    // Exactly FindBestPlacement(tables, region, photo).
    std::optional<TMatchResult> Find(const TPattern& photo) const { return Find(photo, kNoMatchScore); }

    // The best window among those scoring below limit (ties keep the earlier window), or nullopt.
    // With a limit taken from the best match so far, a search over many photos abandons most of
    // each photo's windows early and still finds the same overall best: a match beats a mean score
    // M exactly when its Score is below M * Count().
    std::optional<TMatchResult> Find(const TPattern& photo, std::int64_t limit, PlacementKernel kernel = BestPlacementKernel()) const;
    std::optional<TMatchResult> Find(const PreparedPhoto& photo, std::int64_t limit, PlacementKernel kernel = BestPlacementKernel()) const
    {
        return Find(photo.View(), limit, kernel);
    }
    std::optional<TMatchResult> Find(const placement_detail::PhotoView& photo, std::int64_t limit,
                                     PlacementKernel kernel = BestPlacementKernel()) const;
    // Cells wholly inside the mask that the cell bound compares (see RegionCell).
    int CellCount() const { return int(cells_.size()); }
    // Whether windows of the region's box fit into a photo of this size.
    bool Fits(std::int32_t width, std::int32_t height) const { return count_ > 0 && w_ <= width && h_ <= height; }

private:
    void MakeCells(const TPattern& region);

    std::int32_t minX_ = 0, minY_ = 0, w_ = 0, h_ = 0;
    std::int32_t count_ = 0;
    std::vector<placement_detail::RegionColumn> columns_; // columns of the box that hold mask pixels
    std::vector<placement_detail::RegionPixel> pixels_;   // mask pixels, column by column, top to bottom
    std::vector<placement_detail::RegionRun> runs_;       // vertical runs of mask pixels, column by column
    std::vector<placement_detail::RegionCell> cells_;     // disjoint cells wholly inside the mask
};

// Convenience for a single search: PlacementSearch(region).Find(photo).
std::optional<TMatchResult> FindBestPlacementFast(const TPattern& region, const TPattern& photo);

} // namespace tess
