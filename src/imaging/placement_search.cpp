// The fast exact sample search.
//
// Over a window, the masked sum of squared differences splits into three sums:
//   sum m (a - b)^2 = sum m a^2 + sum m b^2 - 2 sum m a b
// - sum m a^2 depends on the region only and is computed per column when preparing;
// - sum m b^2 comes from per-column prefix sums of the photo's squares, two lookups per mask run;
// - sum m a b is the only per-pixel work: integer multiply-adds over packed channels, one vector
//   lane per window (see placement_kernel.h).
// All sums are exact integers, so the score is the reference's to the last unit. A column's share
// is itself a sum of squares, so a window's running sum only grows, and a tile of windows is
// abandoned as soon as each of them is above the best score so far.
//
// Photos of a PackedPhotoSet also carry their 4 x 4 cell sums. Before a tile of windows is scored,
// the cell bound (see RegionCell) is summed over the region's cells, one cell per 16 pixels, and
// the tile is skipped when every window's bound shows a score above the best so far. A window
// whose bound only equals it is still scored: it may tie and come first.

#include "imaging/placement_search.h"

#include "base/parallel_for.h"
#include "imaging/placement_kernel.h"

#include "imaging/pattern_match_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tess {

using namespace match_detail;
using namespace placement_detail;

namespace {

// One lane, plain C++: the reference for the vector kernels' lane arithmetic.
struct PortableOps {
    using V = std::uint32_t;
    static constexpr int kLanes = 1;
    static V Zero() { return 0; }
    static V AllOnes() { return ~0u; }
    static V Load(const std::uint32_t* p) { return *p; }
    static void Store(std::uint32_t* p, V v) { *p = v; }
    static V Broadcast(std::uint32_t v) { return v; }
    static V LaneIndex() { return 0; }
    static V Add(V a, V b) { return a + b; }
    static V Sub(V a, V b) { return a - b; }
    // Two 16-bit products summed, as pmaddwd does for small non-negative values.
    static V Madd(V a, V b) { return (a & 0xFFFFu) * (b & 0xFFFFu) + (a >> 16) * (b >> 16); }
    // Two products of signed 16-bit halves summed, as pmaddwd does.
    static V MaddSigned(V a, V b)
    {
        const auto lo = [](V v) { return std::int32_t(std::int16_t(std::uint16_t(v & 0xFFFFu))); };
        const auto hi = [](V v) { return std::int32_t(std::int16_t(std::uint16_t(v >> 16))); };
        return V(std::uint32_t(std::int64_t(lo(a)) * lo(b) + std::int64_t(hi(a)) * hi(b)));
    }
    // Subtraction of each 16-bit half on its own, modulo 2^16.
    static V Sub16(V a, V b) { return (((a & 0xFFFFu) - (b & 0xFFFFu)) & 0xFFFFu) | (((a >> 16) - (b >> 16)) << 16); }
    static V And(V a, V b) { return a & b; }
    static V Or(V a, V b) { return a | b; }
    static V GreaterSigned(V a, V b) { return std::int32_t(a) > std::int32_t(b) ? ~0u : 0u; }
    static V FlipSign(V a) { return a ^ 0x80000000u; }
    static bool IsAllOnes(V a) { return a == ~0u; }
};

// Packs the photo's channels and the prefix sums of their squares, rows 0 .. rows - 1 of each
// column (sums up to row `rows`). Rows past the photo's height hold bytes of the following column
// (still inside the record); only lanes past the last window read them.
void PreparePhotoPortable(const TPattern& photo, int rows, int stride, std::uint32_t* rg, std::uint32_t* bl, std::uint32_t* sq)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&photo);
    for (int x = 0; x < photo.Width; ++x) {
        const std::uint8_t* r = bytes + offsetof(TPattern, R) + x * kPatternSide;
        const std::uint8_t* g = bytes + offsetof(TPattern, G) + x * kPatternSide;
        const std::uint8_t* b = bytes + offsetof(TPattern, B) + x * kPatternSide;
        const std::uint8_t* l = bytes + offsetof(TPattern, L) + x * kPatternSide;
        std::uint32_t* prg = rg + x * stride;
        std::uint32_t* pbl = bl + x * stride;
        std::uint32_t* psq = sq + x * stride;
        std::uint32_t sum = 0;
        psq[0] = 0;
        for (int y = 0; y < rows; ++y) {
            prg[y] = std::uint32_t(r[y]) | std::uint32_t(g[y]) << 16;
            pbl[y] = std::uint32_t(b[y]) | std::uint32_t(l[y]) << 16;
            sum += std::uint32_t(r[y] * r[y] + g[y] * g[y] + b[y] * b[y] + l[y] * l[y]);
            psq[y + 1] = sum;
        }
    }
}

#if defined(__SSE2__)

struct Sse2Ops {
    using V = __m128i;
    static constexpr int kLanes = 4;
    static V Zero() { return _mm_setzero_si128(); }
    static V AllOnes() { return _mm_set1_epi32(-1); }
    static V Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(std::uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static V Broadcast(std::uint32_t v) { return _mm_set1_epi32(int(v)); }
    static V LaneIndex() { return _mm_setr_epi32(0, 1, 2, 3); }
    static V Add(V a, V b) { return _mm_add_epi32(a, b); }
    static V Sub(V a, V b) { return _mm_sub_epi32(a, b); }
    static V Madd(V a, V b) { return _mm_madd_epi16(a, b); }
    static V MaddSigned(V a, V b) { return _mm_madd_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V GreaterSigned(V a, V b) { return _mm_cmpgt_epi32(a, b); }
    static V FlipSign(V a) { return _mm_xor_si128(a, _mm_set1_epi32(std::int32_t(0x80000000u))); }
    static bool IsAllOnes(V a) { return _mm_movemask_epi8(a) == 0xFFFF; }
};

// PreparePhotoPortable, sixteen rows at a time (rows is a multiple of 16).
void PreparePhotoSse2(const TPattern& photo, int rows, int stride, std::uint32_t* rg, std::uint32_t* bl, std::uint32_t* sq)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&photo);
    const __m128i zero = _mm_setzero_si128();
    for (int x = 0; x < photo.Width; ++x) {
        const std::uint8_t* planes[4];
        for (int c = 0; c < 4; ++c)
            planes[c] = bytes + offsetof(TPattern, R) + std::size_t(c) * kPatternPlaneBytes + std::size_t(x) * kPatternSide;
        std::uint32_t* prg = rg + x * stride;
        std::uint32_t* pbl = bl + x * stride;
        std::uint32_t* psq = sq + x * stride;
        psq[0] = 0;
        __m128i carry = zero;
        for (int y = 0; y < rows; y += 16) {
            __m128i v[4];
            for (int c = 0; c < 4; ++c)
                v[c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[c] + y));
            const __m128i r0 = _mm_unpacklo_epi8(v[0], zero), r1 = _mm_unpackhi_epi8(v[0], zero);
            const __m128i g0 = _mm_unpacklo_epi8(v[1], zero), g1 = _mm_unpackhi_epi8(v[1], zero);
            const __m128i b0 = _mm_unpacklo_epi8(v[2], zero), b1 = _mm_unpackhi_epi8(v[2], zero);
            const __m128i l0 = _mm_unpacklo_epi8(v[3], zero), l1 = _mm_unpackhi_epi8(v[3], zero);
            const __m128i words[2][4] = {
                {_mm_unpacklo_epi16(r0, g0), _mm_unpackhi_epi16(r0, g0), _mm_unpacklo_epi16(r1, g1), _mm_unpackhi_epi16(r1, g1)},
                {_mm_unpacklo_epi16(b0, l0), _mm_unpackhi_epi16(b0, l0), _mm_unpacklo_epi16(b1, l1), _mm_unpackhi_epi16(b1, l1)},
            };
            for (int k = 0; k < 4; ++k) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(prg + y + 4 * k), words[0][k]);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pbl + y + 4 * k), words[1][k]);
                // Squares of four rows, then their running sum.
                __m128i s = _mm_add_epi32(_mm_madd_epi16(words[0][k], words[0][k]), _mm_madd_epi16(words[1][k], words[1][k]));
                s = _mm_add_epi32(s, _mm_slli_si128(s, 4));
                s = _mm_add_epi32(s, _mm_slli_si128(s, 8));
                s = _mm_add_epi32(s, carry);
                carry = _mm_shuffle_epi32(s, _MM_SHUFFLE(3, 3, 3, 3));
                // Sums up to rows y + 4k + 1 .. + 4.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(psq + y + 4 * k + 1), s);
            }
        }
    }
}

#endif

// The photo's cell sums at every (x, y) where a whole cell fits, two channels to a word as the
// pixels are packed; rows past the last cell stay 0.
void PrepareCellSums(const TPattern& photo, int stride, std::uint32_t* cellRg, std::uint32_t* cellBl)
{
    for (int x = 0; x + kCellSide <= photo.Width; ++x)
        for (int y = 0; y + kCellSide <= photo.Height; ++y) {
            std::uint32_t r = 0, g = 0, b = 0, l = 0;
            for (int i = x; i < x + kCellSide; ++i)
                for (int j = y; j < y + kCellSide; ++j) {
                    r += photo.R[i][j];
                    g += photo.G[i][j];
                    b += photo.B[i][j];
                    l += photo.L[i][j];
                }
            cellRg[x * stride + y] = r | g << 16;
            cellBl[x * stride + y] = b | l << 16;
        }
}

void PreparePhoto(const TPattern& photo, int rows, int stride, PlacementKernel kernel, std::uint32_t* rg, std::uint32_t* bl,
                  std::uint32_t* sq)
{
#if defined(__SSE2__)
    if (kernel != PlacementKernel::Portable) {
        PreparePhotoSse2(photo, rows, stride, rg, bl, sq);
        return;
    }
#endif
    (void)kernel;
    PreparePhotoPortable(photo, rows, stride, rg, bl, sq);
}

bool HasAvx2()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

} // namespace

namespace placement_detail {

void SearchPortable(const KernelInput& in, std::uint32_t& bestScore, int& bestX, int& bestY)
{
    SearchWindows<PortableOps, 8>(in, bestScore, bestX, bestY);
}

#if defined(__SSE2__)
void SearchSse2(const KernelInput& in, std::uint32_t& bestScore, int& bestX, int& bestY)
{
    SearchWindows<Sse2Ops, 8>(in, bestScore, bestX, bestY);
}
#else
void SearchSse2(const KernelInput& in, std::uint32_t& bestScore, int& bestX, int& bestY)
{
    SearchPortable(in, bestScore, bestX, bestY);
}
#endif

} // namespace placement_detail

PlacementSearch::PlacementSearch(const TPattern& region)
{
    const std::optional<Box> box = RegionBox(region);
    if (!box)
        return;
    minX_ = box->minX;
    minY_ = box->minY;
    w_ = box->w;
    h_ = box->h;
    for (int dx = 0; dx < w_; ++dx) {
        const int x = minX_ + dx;
        RegionColumn col{};
        col.dx = dx;
        col.pixelBegin = std::int32_t(pixels_.size());
        col.runBegin = std::int32_t(runs_.size());
        for (int dy = 0; dy < h_; ++dy) {
            const int y = minY_ + dy;
            if (region.Mask[x][y] == 0)
                continue;
            const std::uint32_t r = region.R[x][y], g = region.G[x][y], b = region.B[x][y], l = region.L[x][y];
            pixels_.push_back({r | g << 16, b | l << 16, dy});
            col.sumSquares += r * r + g * g + b * b + l * l;
            if (std::size_t(col.runBegin) < runs_.size() && runs_.back().last == dy - 1)
                runs_.back().last = dy;
            else
                runs_.push_back({dy, dy});
        }
        col.pixelEnd = std::int32_t(pixels_.size());
        col.runEnd = std::int32_t(runs_.size());
        if (col.pixelEnd > col.pixelBegin)
            columns_.push_back(col);
    }
    count_ = std::int32_t(pixels_.size());
    MakeCells(region);
    // Columns with the most mask pixels first: a window's running sum then grows fastest, and a
    // tile of windows that cannot win is abandoned sooner. The total does not depend on the order.
    std::stable_sort(columns_.begin(), columns_.end(),
                     [](const RegionColumn& a, const RegionColumn& b) { return a.pixelEnd - a.pixelBegin > b.pixelEnd - b.pixelBegin; });
}

void PlacementSearch::MakeCells(const TPattern& region)
{
    // Columns of cells kCellSide pixels wide, at the horizontal phase that holds the most cells;
    // down each column, cells stacked greedily from the top wherever kCellSide rows are wholly in
    // the mask.
    const auto in = [&](int dx, int dy) { return region.Mask[minX_ + dx][minY_ + dy] != 0; };
    std::vector<RegionCell> best;
    for (int phase = 0; phase < kCellSide && phase + kCellSide <= w_; ++phase) {
        std::vector<RegionCell> cells;
        for (int dx = phase; dx + kCellSide <= w_; dx += kCellSide) {
            int rows = 0; // rows so far, from the top of the current cell, wholly in the mask
            for (int dy = 0; dy < h_; ++dy) {
                bool whole = true;
                for (int i = 0; i < kCellSide && whole; ++i)
                    whole = in(dx + i, dy);
                rows = whole ? rows + 1 : 0;
                if (rows < kCellSide)
                    continue;
                rows = 0;
                const int top = dy - kCellSide + 1;
                std::uint32_t r = 0, g = 0, b = 0, l = 0;
                for (int i = 0; i < kCellSide; ++i)
                    for (int j = 0; j < kCellSide; ++j) {
                        const int x = minX_ + dx + i, y = minY_ + top + j;
                        r += region.R[x][y];
                        g += region.G[x][y];
                        b += region.B[x][y];
                        l += region.L[x][y];
                    }
                cells.push_back({r | g << 16, b | l << 16, dx, top});
            }
        }
        if (cells.size() > best.size())
            best = std::move(cells);
    }
    if (best.size() > std::size_t(kMaxCells))
        best.resize(std::size_t(kMaxCells));
    cells_ = std::move(best);
}

PlacementKernel BestPlacementKernel()
{
    if (HasAvx2())
        return PlacementKernel::Avx2;
#if defined(__SSE2__)
    return PlacementKernel::Sse2;
#else
    return PlacementKernel::Portable;
#endif
}

bool PlacementKernelAvailable(PlacementKernel kernel)
{
    switch (kernel) {
    case PlacementKernel::Portable:
        return true;
    case PlacementKernel::Sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case PlacementKernel::Avx2:
        return HasAvx2();
    }
    return false;
}

PreparedPhoto::PreparedPhoto(const TPattern& photo, PlacementKernel kernel)
{
    // A sample read from a file could claim any size; the planes hold 100 x 100. Such a photo
    // stays empty, and no window fits in it.
    if (photo.Width < 0 || photo.Width > kPatternSide || photo.Height < 0 || photo.Height > kPatternSide)
        return;
    width_ = photo.Width;
    height_ = photo.Height;
    // The kernels read rows up to height + 6 (eight lanes past the last window) and sums up to
    // height + 7.
    const int rows = std::min(kPrepStride, (height_ + 7 + 15) / 16 * 16);
    PreparePhoto(photo, rows, kPrepStride, kernel, rg_, bl_, sq_);
}

namespace {

// A block of `words` words, uninitialised, on large pages where the system offers them: tens of
// megabytes on small pages cost thousands of page faults, as much time as packing the photos.
std::uint32_t* AllocateWords(std::size_t words)
{
    constexpr std::size_t kLargePage = std::size_t(2) << 20;
    const std::size_t bytes = std::max<std::size_t>(1, words * sizeof(std::uint32_t));
    if (bytes >= kLargePage) {
        const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        if (void* p = std::aligned_alloc(kLargePage, rounded)) {
#if defined(__linux__)
            madvise(p, rounded, MADV_HUGEPAGE);
#endif
            return static_cast<std::uint32_t*>(p);
        }
    }
    if (void* p = std::malloc(bytes))
        return static_cast<std::uint32_t*>(p);
    throw std::bad_alloc();
}

} // namespace

void PackedPhotoSet::FreeWords::operator()(std::uint32_t* p) const { std::free(p); }

PackedPhotoSet::PackedPhotoSet(std::span<const TPattern> photos, PlacementKernel kernel, int threads)
{
    bool small = true;
    std::size_t words = 0;
    for (const TPattern& p : photos) {
        const bool valid = p.Width >= 0 && p.Width <= kPatternSide && p.Height >= 0 && p.Height <= kPatternSide;
        small = small && (!valid || p.Height <= kPackedMaxHeight);
    }
    const int stride = small ? kPackedStride : kPrepStride;
    std::vector<std::size_t> offsets;
    offsets.reserve(photos.size());
    for (const TPattern& p : photos) {
        offsets.push_back(words);
        const bool valid = p.Width >= 0 && p.Width <= kPatternSide && p.Height >= 0 && p.Height <= kPatternSide;
        // Five arrays of width columns (pixels, squares, cell sums), each with the slack of one
        // vector past its last column.
        if (valid)
            words += 5 * (std::size_t(p.Width) * std::size_t(stride) + 16);
    }
    words_.reset(AllocateWords(words));
    views_.resize(photos.size());
    // Cleared by all threads, a large page each, so that no two threads fault on the same page.
    constexpr std::size_t kChunkWords = (std::size_t(2) << 20) / sizeof(std::uint32_t);
    const int chunks = int((words + kChunkWords - 1) / kChunkWords);
    ParallelForOptions clearing;
    clearing.Threads = threads;
    ParallelFor(chunks, [&](int c, int) {
        const std::size_t first = std::size_t(c) * kChunkWords;
        std::fill(words_.get() + first, words_.get() + std::min(words, first + kChunkWords), 0u);
    }, clearing);
    ParallelForOptions options;
    options.Threads = threads;
    ParallelFor(int(photos.size()), [&](int index, int) {
        const std::size_t i = std::size_t(index);
        const TPattern& p = photos[i];
        PhotoView& v = views_[i];
        v.stride = stride;
        // A sample claiming a size outside the planes stays empty: no window fits in it.
        if (!(p.Width >= 0 && p.Width <= kPatternSide && p.Height >= 0 && p.Height <= kPatternSide))
            return;
        const std::size_t plane = std::size_t(p.Width) * std::size_t(stride) + 16;
        std::uint32_t* base = words_.get() + offsets[i];
        v.rg = base;
        v.bl = base + plane;
        v.sq = base + 2 * plane;
        v.cellRg = base + 3 * plane;
        v.cellBl = base + 4 * plane;
        v.width = p.Width;
        v.height = p.Height;
        const int rows = std::min(stride, (p.Height + 7 + 15) / 16 * 16);
        PreparePhoto(p, rows, stride, kernel, base, base + plane, base + 2 * plane);
        PrepareCellSums(p, stride, base + 3 * plane, base + 4 * plane);
    }, options);
}

std::optional<TMatchResult> PlacementSearch::Find(const TPattern& photo, std::int64_t limit, PlacementKernel kernel) const
{
    if (count_ == 0 || limit <= 0 || !BoxFitsPhoto(Box{minX_, minY_, w_, h_}, photo))
        return std::nullopt;
    if (!PlacementKernelAvailable(kernel))
        kernel = BestPlacementKernel();
    const PreparedPhoto prepared(photo, kernel);
    return Find(prepared, limit, kernel);
}

std::optional<TMatchResult> PlacementSearch::Find(const PhotoView& photo, std::int64_t limit, PlacementKernel kernel) const
{
    if (count_ == 0 || limit <= 0 || w_ > photo.width || h_ > photo.height)
        return std::nullopt;
    if (!PlacementKernelAvailable(kernel))
        kernel = BestPlacementKernel();

    // Every real score is below 2^32 - 1, so a larger limit changes nothing.
    std::uint32_t best = limit >= kNoMatchScore ? std::uint32_t(kNoMatchScore) : std::uint32_t(limit);
    int bestX = 0, bestY = -1;
    const KernelInput in{columns_.data(), int(columns_.size()), pixels_.data(), runs_.data(), photo.rg, photo.bl, photo.sq,
                         photo.height - h_ + 1, photo.width - w_ + 1, photo.stride,
                         cells_.data(), photo.cellRg && photo.cellBl ? int(cells_.size()) : 0, photo.cellRg, photo.cellBl};
    switch (kernel) {
    case PlacementKernel::Portable:
        SearchPortable(in, best, bestX, bestY);
        break;
    case PlacementKernel::Sse2:
        SearchSse2(in, best, bestX, bestY);
        break;
    case PlacementKernel::Avx2:
        SearchAvx2(in, best, bestX, bestY);
        break;
    }
    if (bestY < 0)
        return std::nullopt;
    return MakeResult(best, count_, bestX, bestY, Box{minX_, minY_, w_, h_});
}

std::optional<TMatchResult> FindBestPlacementFast(const TPattern& region, const TPattern& photo)
{
    return PlacementSearch(region).Find(photo);
}

} // namespace tess
