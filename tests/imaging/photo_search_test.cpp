// The fast photo search against the literal one: the same choice in every visiting order and for
// every way of dealing the photos to threads, the same best few photos, and a colour-range bound
// that never exceeds a real score.
#include "imaging/photo_search.h"

#include "imaging/lab_colour.h"
#include "imaging/photo_library.h"
#include "imaging/photo_mosaic.h"
#include "photo_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tess {
namespace {

using testing::PaintedPhoto;

std::vector<TPointF> RandomPolygon(Random& rnd)
{
    const int corners = 3 + int(rnd.Below(6));
    const double cx = rnd.Uniform(100, 200), cy = rnd.Uniform(100, 200), r = rnd.Uniform(3, 90), squash = rnd.Uniform(0.15, 1);
    std::vector<TPointF> pts;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * kPi * (i + rnd.Uniform(-0.3, 0.3)) / corners;
        pts.push_back({float(cx + r * std::cos(a)), float(cy + r * squash * std::sin(a))});
    }
    pts.push_back(pts.front());
    return pts;
}

// Twelve photos, one too small for most regions, then repeats of photos 3 and 0 (equal scores: the
// earlier photo must win), and a flat photo of one colour.
std::vector<TPattern> Photos()
{
    std::vector<TPattern> photos;
    for (int i = 0; i < 12; ++i)
        photos.push_back(PhotoSample(PaintedPhoto(900 + std::uint64_t(i), 80, 60), i == 5 ? 12 : 50));
    photos.push_back(photos[3]);
    photos.push_back(photos[0]);
    QImage flat(50, 50, QImage::Format_ARGB32);
    flat.fill(0xFF806040u);
    photos.push_back(PhotoSample(flat, 50));
    return photos;
}

// The sample with every pixel of one colour.
TPattern Flattened(TPattern t, AlphaColor colour)
{
    const TColor5 c = SplitColor(colour);
    for (int x = 0; x < kPatternSide; ++x)
        for (int y = 0; y < kPatternSide; ++y) {
            t.R[x][y] = c.R;
            t.G[x][y] = c.G;
            t.B[x][y] = c.B;
            t.L[x][y] = c.L;
        }
    return t;
}

// Each photo's own best turn and window by the literal search, all of them best first.
std::vector<PhotoChoice> ReferenceRanking(std::span<const TPattern> turns, std::span<const TPattern> photos, const ColorTables& tables)
{
    PhotoSearchOptions ref;
    ref.Mode = PhotoSearchMode::Reference;
    ref.Tables = &tables;
    std::vector<PhotoChoice> all;
    for (std::size_t p = 0; p < photos.size(); ++p)
        if (std::optional<PhotoChoice> c = SearchPhotoSamples(turns, photos.subspan(p, 1), ref)) {
            c->Photo = int(p);
            all.push_back(*c);
        }
    std::sort(all.begin(), all.end(), [](const PhotoChoice& a, const PhotoChoice& b) { return ChoiceKey(a) < ChoiceKey(b); });
    return all;
}

// The order of visiting photos and the dealing of photos to threads must not change any choice.
// Descending and shuffled orders visit a later repeat before the earlier photo it ties with, in
// one thread, every run: a bound that lets the later photo's mean shut out the earlier one fails
// here deterministically (the same rule decides between threads' shares).
TEST(PhotoSearch, EveryOrderAndEveryShareOfThreadsChoosesWhatTheReferenceChooses)
{
    const std::vector<TPattern> photos = Photos();
    const PhotoSearchSet set(photos);
    const ColorTables tables;
    Random rnd(4343);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        QStringList log;
        TRegionWork w = PrepareRegion(round, RandomPolygon(rnd), PaintedPhoto(6000 + std::uint64_t(round), 300, 300), 30, log);
        ASSERT_TRUE(w.Valid);
        if (round == 9) // six equal turns: the first wins
            for (TPattern& t : w.TurnSamples)
                t = w.TurnSamples[0];
        if (round == 8) // a region the flat photo matches exactly: it must win despite ties elsewhere
            for (TPattern& t : w.TurnSamples)
                t = Flattened(t, 0xFF806040u);
        const std::vector<PhotoChoice> ranking = ReferenceRanking(w.TurnSamples, photos, tables);
        ASSERT_FALSE(ranking.empty());
        PhotoSearchOptions ref;
        ref.Mode = PhotoSearchMode::Reference;
        ref.Tables = &tables;
        ASSERT_EQ(SearchPhotoSamples(w.TurnSamples, photos, ref), ranking.front());

        const RegionSearch region(w.TurnSamples);
        std::vector<int> ascending(photos.size());
        std::iota(ascending.begin(), ascending.end(), 0);
        std::vector<std::vector<int>> orders{ascending, {ascending.rbegin(), ascending.rend()}, region.PhotoOrder(set)};
        for (int s = 0; s < 3; ++s) {
            std::vector<int> shuffled = ascending;
            for (std::size_t i = shuffled.size(); i > 1; --i)
                std::swap(shuffled[i - 1], shuffled[std::size_t(rnd.Below(std::uint64_t(i)))]);
            orders.push_back(shuffled);
        }
        for (const std::vector<int>& order : orders) {
            EXPECT_EQ(region.Best(set, order, 1), std::vector<PhotoChoice>{ranking.front()});
            // The best few photos, each with its own best turn.
            const std::vector<PhotoChoice> top4(ranking.begin(), ranking.begin() + std::min<std::ptrdiff_t>(4, std::ssize(ranking)));
            EXPECT_EQ(region.Best(set, order, 4), top4);
        }
        // Photos left out are not chosen; the rest keep their ranking.
        std::vector<bool> allowed(photos.size(), true);
        allowed[std::size_t(ranking.front().Photo)] = false;
        const std::vector<PhotoChoice> rest = region.Best(set, ascending, 1, &allowed);
        ASSERT_EQ(rest.size(), 1u);
        EXPECT_EQ(rest.front(), ranking[1]);
        for (int threads : {1, 2, 3, 8}) {
            PhotoSearchOptions fast;
            fast.Threads = threads;
            EXPECT_EQ(SearchPhotoSamples(w.TurnSamples, photos, fast), ranking.front()) << threads << " threads";
            EXPECT_EQ(SearchBestPhotos(region, set, 3, threads), std::vector<PhotoChoice>(ranking.begin(), ranking.begin() + 3))
                << threads << " threads";
        }
    }
}

// The bound is below every window's score of every photo and turn, and equals the score for a
// region and a flat photo of one colour.
TEST(PhotoSearch, ColourRangeBoundNeverExceedsAScore)
{
    const std::vector<TPattern> photos = Photos();
    const ColorTables tables;
    Random rnd(77);
    for (int round = 0; round < 6; ++round) {
        QStringList log;
        const TRegionWork w = PrepareRegion(round, RandomPolygon(rnd), PaintedPhoto(700 + std::uint64_t(round), 300, 300), 30, log);
        ASSERT_TRUE(w.Valid);
        const RegionSearch region(w.TurnSamples);
        for (const TPattern& photo : photos) {
            const TPhotoRange range = PhotoRange(photo);
            for (int t = 0; t < kTurnCount; ++t) {
                const std::optional<TMatchResult> m = FindBestPlacement(tables, w.TurnSamples[std::size_t(t)], photo);
                if (!m)
                    continue;
                const std::int64_t bound = region.LowerBound(t, range.lo, range.hi);
                EXPECT_LE(bound, m->Score);
                if (&photo == &photos.back()) { // the flat photo: every window scores exactly the bound
                    EXPECT_EQ(bound, m->Score);
                }
            }
        }
    }
}

// CIE L*a*b* of known sRGB colours (D65), as bytes L* x 2.55, a* + 128, b* + 128; the luma plane
// of a recoloured sample is cleared, so lightness counts once.
TEST(PhotoSearch, LabBytesOfKnownColours)
{
    struct Case {
        std::uint8_t r, g, b;
        std::array<std::uint8_t, 3> lab;
    };
    const Case cases[] = {
        {255, 255, 255, {255, 128, 128}},
        {0, 0, 0, {0, 128, 128}},
        {255, 0, 0, {136, 208, 195}},  // L* 53.24, a* 80.09, b* 67.20
        {0, 0, 255, {82, 207, 20}},    // L* 32.30, a* 79.19, b* -107.86
        {128, 128, 128, {137, 128, 128}}, // L* 53.59
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabBytes(c.r, c.g, c.b), c.lab) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(0xFFFF0000u);
    const TPattern lab = ToLabPattern(PatternFromPicture(red));
    EXPECT_EQ(lab.R[3][3], 136);
    EXPECT_EQ(lab.L[3][3], 0);
    EXPECT_EQ(lab.Count, 16);
}

} // namespace
} // namespace tess
