/*
 * Scores placements of a region sample over a photo sample and measures the colour offset at the
 * chosen placement. RegionBox, MaskCountInBox and BoxFitsPhoto decide whether a search can run at
 * all. FindBestPlacement then tries every window of the box's size inside the photo, summing
 * squared differences taken from the tables' MatchSqDiffTable over luma, red, green and blue at
 * the region's mask pixels only. MakeResult fills the result from the lowest sum. MeanColorOffset
 * takes that result's window and pairs the same pixels again to average their colour difference.
 */
#include "imaging/pattern_match.h"

#include "imaging/pattern_match_internal.h"

namespace tess {

namespace match_detail {

std::optional<Box> RegionBox(const TPattern& r)
{
    // An empty mask leaves the box inverted (99 .. 0); a sample from a file may hold anything.
    if (r.MinX < 0 || r.MinY < 0 || r.MaxX >= kPatternSide || r.MaxY >= kPatternSide || r.MinX > r.MaxX || r.MinY > r.MaxY)
        return std::nullopt;
    // The bounds are inclusive, so each side is max minus min plus one: MinX 10 and MaxX 19 give w
    // 10.
    return Box{r.MinX, r.MinY, r.MaxX - r.MinX + 1, r.MaxY - r.MinY + 1};
}

std::int32_t MaskCountInBox(const TPattern& r, const Box& box)
{
    std::int32_t n = 0;
    for (int x = box.minX; x < box.minX + box.w; ++x)
        for (int y = box.minY; y < box.minY + box.h; ++y)
            n += r.Mask[x][y] != 0 ? 1 : 0;
    return n;
}

bool BoxFitsPhoto(const Box& box, const TPattern& photo)
{
    return photo.Width <= kPatternSide && photo.Height <= kPatternSide && box.w <= photo.Width && box.h <= photo.Height;
}

TMatchResult MakeResult(std::int64_t best, std::int32_t count, std::int32_t left, std::int32_t top, const Box& box)
{
    TMatchResult m;
    m.Score = best;
    // MeanScore truncates: a score of 1,000 over 3 pixels gives 333.
    m.MeanScore = std::int32_t(best / count);
    m.Count = count;
    m.Window = {left, top, left + box.w - 1, top + box.h - 1};
    // This is the middle of the inclusive window: left 4 and w 10 give (8 + 9) / 2 = 8.5.
    m.Centre = {float(2 * left + box.w - 1) / 2.0f, float(2 * top + box.h - 1) / 2.0f};
    return m;
}

} // namespace match_detail

using namespace match_detail;

std::optional<TMatchResult> FindBestPlacement(const ColorTables& tables, const TPattern& a, const TPattern& b)
{
    const std::optional<Box> box = RegionBox(a);
    // Without a mask pixel every window would score 0 over 0 pixels and the mean is undefined.
    if (!box || !BoxFitsPhoto(*box, b) || MaskCountInBox(a, *box) == 0)
        return std::nullopt;
    const auto& sq = tables.MatchSqDiffTable();
    const int w = box->w, h = box->h;

    std::int64_t best = kNoMatchScore;
    std::int32_t bestX = 0, bestY = 0, bestCount = 0;
    // Rows form the outer loop and the test below is a strict <, so on a tie the window met first
    // (upper, then further left) is kept.
    for (int oy = 0; oy <= b.Height - h; ++oy) {
        for (int ox = 0; ox <= b.Width - w; ++ox) {
            std::int64_t sum = 0;
            std::int32_t n = 0;
            for (int dy = 0; dy < h; ++dy) {
                for (int dx = 0; dx < w; ++dx) {
                    const int ax = a.MinX + dx, ay = a.MinY + dy;
                    const int bx = ox + dx, by = oy + dy;
                    if (a.Mask[ax][ay] != 0) {
                        // Only the region's mask is tested, so n is the same for every window: the
                        // box's mask count.
                        sum += sq[a.L[ax][ay]][b.L[bx][by]] + sq[a.R[ax][ay]][b.R[bx][by]] + sq[a.G[ax][ay]][b.G[bx][by]] +
                            sq[a.B[ax][ay]][b.B[bx][by]];
                        ++n;
                    }
                }
            }
            if (sum < best) {
                best = sum;
                bestX = ox;
                bestY = oy;
                bestCount = n;
            }
        }
    }
    return MakeResult(best, bestCount, bestX, bestY, *box);
}

ColorOffset MeanColorOffset(const TPattern& a, const TPattern& b, const TMatchResult& m)
{
    const std::optional<Box> box = RegionBox(a);
    if (!box)
        return {};
    const int left = m.Window.Left, top = m.Window.Top;
    // The paired photo pixels must lie inside the planes.
    if (left < 0 || top < 0 || left + box->w > kPatternSide || top + box->h > kPatternSide)
        return {};
    std::int64_t ar = 0, ag = 0, ab = 0, br = 0, bg = 0, bb = 0;
    std::int64_t n = 0;
    for (int x = a.MinX; x <= a.MaxX; ++x) {
        for (int y = a.MinY; y <= a.MaxY; ++y) {
            if (a.Mask[x][y] == 0)
                continue;
            // A region pixel pairs with the photo pixel at the same offset from the window's
            // corner: with MinX 5 and Left 20, x 7 pairs with 22.
            const int bx = x - a.MinX + left, by = y - a.MinY + top;
            ar += a.R[x][y];
            ag += a.G[x][y];
            ab += a.B[x][y];
            br += b.R[bx][by];
            bg += b.G[bx][by];
            bb += b.B[bx][by];
            ++n;
        }
    }
    if (n == 0)
        return {};
    // Integer division truncates toward zero: a summed difference of -7 over 2 pixels gives -3.
    return {std::int32_t((ar - br) / n), std::int32_t((ag - bg) / n), std::int32_t((ab - bb) / n)};
}

} // namespace tess
