#include "imaging/pattern_match.h"
#include "imaging/placement_search.h"

#include "base/random.h"
#include "imaging/pattern.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace tess {
namespace {

std::vector<PlacementKernel> Kernels()
{
    std::vector<PlacementKernel> out;
    for (PlacementKernel k : {PlacementKernel::Portable, PlacementKernel::Sse2, PlacementKernel::Avx2})
        if (PlacementKernelAvailable(k))
            out.push_back(k);
    return out;
}

// Samples are 50 KB each: keep them off the stack of the test.
std::unique_ptr<TPattern> NewPattern() { return std::make_unique<TPattern>(); }

// Noise for the plane bytes outside a sample, made once: no search may read it into a score.
const TPattern& Noise()
{
    static const std::unique_ptr<TPattern> noise = [] {
        auto p = NewPattern();
        Random rnd(99);
        auto* bytes = reinterpret_cast<std::uint8_t*>(p.get());
        for (std::size_t i = 0; i < offsetof(TPattern, MinY); ++i)
            bytes[i] = std::uint8_t(rnd.Next());
        return p;
    }();
    return *noise;
}

std::uint8_t Level(Random& rnd, int levels)
{
    return std::uint8_t(levels >= 256 ? rnd.Below(256) : rnd.Below(std::uint64_t(levels)) * (255 / (levels - 1)));
}

void FillColours(TPattern& p, Random& rnd, int levels, int x0, int y0, int w, int h)
{
    for (int x = x0; x < x0 + w; ++x)
        for (int y = y0; y < y0 + h; ++y) {
            p.R[x][y] = Level(rnd, levels);
            p.G[x][y] = Level(rnd, levels);
            p.B[x][y] = Level(rnd, levels);
            p.L[x][y] = Level(rnd, levels);
        }
}

std::unique_ptr<TPattern> RandomPhoto(Random& rnd, int width, int height, int levels)
{
    auto p = std::make_unique<TPattern>(Noise());
    FillColours(*p, rnd, levels, 0, 0, width, height);
    p->Width = width;
    p->Height = height;
    p->MinX = p->MinY = 0;
    p->MaxX = width - 1;
    p->MaxY = height - 1;
    p->Count = width * height;
    return p;
}

enum class MaskKind { Dense, Sparse, OnePixel, EmptyRows, Full };

// A region sample whose box (w x h) lies anywhere in the planes, touching their edges now and then.
// Mask bytes outside the box are noise as well: only the box counts.
std::unique_ptr<TPattern> RandomRegion(Random& rnd, int w, int h, MaskKind kind, int levels)
{
    auto p = std::make_unique<TPattern>(Noise());
    const int edge = int(rnd.Below(4));
    const int minX = edge == 0 ? 0 : edge == 1 ? kPatternSide - w : int(rnd.Below(std::uint64_t(kPatternSide - w + 1)));
    const int minY = edge == 2 ? 0 : edge == 3 ? kPatternSide - h : int(rnd.Below(std::uint64_t(kPatternSide - h + 1)));
    p->MinX = minX;
    p->MinY = minY;
    p->MaxX = minX + w - 1;
    p->MaxY = minY + h - 1;
    p->Width = p->Height = kPatternSide;
    FillColours(*p, rnd, levels, minX, minY, w, h);
    const int skipRow = int(rnd.Below(std::uint64_t(h)));
    for (int x = minX; x <= p->MaxX; ++x) {
        for (int y = minY; y <= p->MaxY; ++y) {
            bool on = false;
            switch (kind) {
            case MaskKind::Dense: on = rnd.Below(10) < 8; break;
            case MaskKind::Sparse: on = rnd.Below(10) < 2; break;
            case MaskKind::OnePixel: on = false; break;
            case MaskKind::EmptyRows: on = (y - minY) % 3 != 1 && y - minY != skipRow && rnd.Below(10) < 9; break;
            case MaskKind::Full: on = true; break;
            }
            p->Mask[x][y] = on ? std::uint8_t(1 + rnd.Below(3)) : 0; // any non-zero value is "in"
        }
    }
    if (kind == MaskKind::OnePixel || rnd.Below(8) == 0)
        p->Mask[minX + int(rnd.Below(std::uint64_t(w)))][minY + int(rnd.Below(std::uint64_t(h)))] = 1;
    return p;
}

void ExpectSameResult(const std::optional<TMatchResult>& want, const std::optional<TMatchResult>& got, const char* what)
{
    ASSERT_EQ(want.has_value(), got.has_value()) << what;
    if (!want)
        return;
    EXPECT_EQ(want->Score, got->Score) << what;
    EXPECT_EQ(want->MeanScore, got->MeanScore) << what;
    EXPECT_EQ(want->Count, got->Count) << what;
    EXPECT_EQ(want->Window, got->Window) << what;
    EXPECT_EQ(want->Centre, got->Centre) << what;
}

TEST(PlacementSearch, AgreesWithTheLiteralSearchOnRandomSamples)
{
    const ColorTables tables;
    Random rnd(6061);
    const std::vector<PlacementKernel> kernels = Kernels();
    int compared = 0;
    for (int i = 0; i < 2500; ++i) {
        // Mostly small cases, so the literal search stays quick under the sanitizers; now and then
        // a photo as tall or wide as the planes.
        const bool big = i % 100 == 0;
        const int pw = big ? (i % 200 == 0 ? kPatternSide : 1 + int(rnd.Below(kPatternSide))) : 1 + int(rnd.Below(20));
        const int ph = big ? (i % 200 == 0 ? 1 + int(rnd.Below(kPatternSide)) : kPatternSide) : 1 + int(rnd.Below(20));
        const int w = 1 + int(rnd.Below(std::uint64_t(big ? std::min(pw, 6) : pw)));
        const int h = 1 + int(rnd.Below(std::uint64_t(big ? std::min(ph, 6) : ph)));
        // Few colour levels make many windows score the same, which exercises the tie rule.
        const int levels = i % 3 == 0 ? 2 : i % 3 == 1 ? 3 : 256;
        const MaskKind kind = MaskKind(i % 5);
        const auto photo = RandomPhoto(rnd, pw, ph, levels);
        const auto region = RandomRegion(rnd, w, h, kind, levels);

        const std::optional<TMatchResult> want = FindBestPlacement(tables, *region, *photo);
        if (!want) // a sparse mask may have missed the box altogether
            continue;
        const PlacementSearch search(*region);
        // The plain C++ packing of the photo must serve every kernel as well as the SIMD one does.
        const auto portablePrep = std::make_unique<PreparedPhoto>(*photo, PlacementKernel::Portable);
        for (PlacementKernel k : kernels) {
            SCOPED_TRACE(testing::Message() << "case " << i << " kernel " << int(k) << " photo " << pw << "x" << ph << " box " << w
                                            << "x" << h);
            ExpectSameResult(want, search.Find(*photo, kNoMatchScore, k), "unlimited");
            // A limit reports the best window only when it scores below the limit.
            ExpectSameResult(want, search.Find(*photo, want->Score + 1, k), "limit just above");
            ExpectSameResult(std::nullopt, search.Find(*photo, want->Score, k), "limit equal");
            ExpectSameResult(want, search.Find(*portablePrep, kNoMatchScore, k), "portable packing");
            if (HasFailure())
                return;
        }
        ++compared;
    }
    EXPECT_GT(compared, 2300);
}

TEST(PlacementSearch, AgreesOnPaintedSamplesOfTheMosaicSizes)
{
    // 30 x 30 region samples with polygon-like masks against 50 x 50 photos, the sizes the photo
    // mosaic searches, with smooth picture content instead of noise.
    const ColorTables tables;
    Random rnd(77);
    auto paint = [&rnd](int side) {
        QImage img(side, side, QImage::Format_ARGB32);
        const int cx = int(rnd.Below(std::uint64_t(side))), cy = int(rnd.Below(std::uint64_t(side)));
        const int base = int(rnd.Below(200));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                img.setPixel(x, y, qRgb((base + 3 * x) % 256, (base + 2 * y) % 256, ((x - cx) * (x - cx) + (y - cy) * (y - cy)) % 256));
        return img;
    };
    for (int i = 0; i < 12; ++i) {
        QImage mask(30, 30, QImage::Format_ARGB32);
        mask.fill(0xFF000000u);
        const int x0 = int(rnd.Below(10)), y0 = int(rnd.Below(10)), x1 = 18 + int(rnd.Below(12)), y1 = 18 + int(rnd.Below(12));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0 + (y - y0) / 3; x <= x1 - (y1 - y) / 4; ++x)
                mask.setPixel(x, y, 0xFFFFFFFFu);
        const TPattern region = PatternFromMasked(paint(30), mask);
        const TPattern photo = PatternFromPicture(paint(50));
        const auto want = FindBestPlacement(tables, region, photo);
        ASSERT_TRUE(want.has_value());
        const PlacementSearch search(region);
        for (PlacementKernel k : Kernels())
            ExpectSameResult(want, search.Find(photo, kNoMatchScore, k), "painted");
    }
}

// Photos packed into a library carry cell sums, and the search rules windows out by the cell
// bound before scoring them. Photos and regions built of flat 4 x 4 blocks of two levels make the
// bound exact for many windows and give many equal scores, so a window whose bound equals the
// kCellArea x the best score must still be scored (it may tie and come first); noise, smooth
// pictures and ragged masks cover the general case. Both column strides of a library are used.
TEST(PlacementSearch, CellBoundOverAPackedLibraryKeepsTheLiteralSearchsChoice)
{
    const ColorTables tables;
    Random rnd(4404);
    const auto blocky = [&rnd](TPattern& p, int x0, int y0, int w, int h, int phaseX, int phaseY) {
        std::uint8_t level[32][32][4];
        for (auto& col : level)
            for (auto& cell : col)
                for (auto& v : cell)
                    v = rnd.Below(2) ? 255 : 0;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                const std::uint8_t* v = level[(x + phaseX) / placement_detail::kCellSide][(y + phaseY) / placement_detail::kCellSide];
                p.R[x0 + x][y0 + y] = v[0];
                p.G[x0 + x][y0 + y] = v[1];
                p.B[x0 + x][y0 + y] = v[2];
                p.L[x0 + x][y0 + y] = v[3];
            }
    };
    // Two windows of equal score: (0, 2) in the first tile of windows the vector kernels score,
    // (40, 0) in a later one. The later one comes first by its smaller top; its bound equals
    // kCellArea x the score found first.
    {
        auto photo = RandomPhoto(rnd, 50, 20, 2);
        auto region = RandomRegion(rnd, 8, 8, MaskKind::Full, 2);
        for (int x = 0; x < 50; ++x)
            for (int y = 0; y < 20; ++y) {
                const bool square = (x < 8 && y >= 2 && y < 10) || (x >= 40 && x < 48 && y < 8);
                photo->R[x][y] = photo->G[x][y] = photo->B[x][y] = photo->L[x][y] = square ? 104 : 255;
            }
        for (int x = region->MinX; x <= region->MaxX; ++x)
            for (int y = region->MinY; y <= region->MaxY; ++y)
                region->R[x][y] = region->G[x][y] = region->B[x][y] = region->L[x][y] = 100;
        const std::vector<TPattern> library{*photo};
        const PackedPhotoSet set(library);
        const PlacementSearch search(*region);
        ASSERT_EQ(search.CellCount(), 4);
        const std::optional<TMatchResult> want = FindBestPlacement(tables, *region, *photo);
        ASSERT_TRUE(want.has_value());
        EXPECT_EQ(want->Window.Left, 40);
        EXPECT_EQ(want->Window.Top, 0);
        for (PlacementKernel k : Kernels())
            ExpectSameResult(want, search.Find(set.View(0), kNoMatchScore, k), "equal scores");
    }

    int searchedWithCells = 0;
    for (const int tallest : {40, 100}) {
        // Photos: blocks of two levels, noise, blocks with a few pixels changed.
        std::vector<std::unique_ptr<TPattern>> photos;
        for (int i = 0; i < 9; ++i) {
            const int pw = 24 + int(rnd.Below(27)), ph = i == 0 ? tallest : 20 + int(rnd.Below(21));
            auto photo = RandomPhoto(rnd, pw, ph, i % 3 == 1 ? 256 : 2);
            if (i % 3 != 1)
                blocky(*photo, 0, 0, pw, ph, 0, 0);
            if (i % 3 == 2)
                for (int k = 0; k < 12; ++k)
                    photo->R[rnd.Below(std::uint64_t(pw))][rnd.Below(std::uint64_t(ph))] ^= 0x40;
            photos.push_back(std::move(photo));
        }
        std::vector<TPattern> library;
        for (const auto& p : photos)
            library.push_back(*p);
        const PackedPhotoSet set(library, BestPlacementKernel(), 2);
        for (int r = 0; r < 24; ++r) {
            // Regions: whole rectangles of blocks (every window at a multiple of 4 has an exact
            // bound), flat ones, noise with ragged masks.
            const int w = 4 * (1 + int(rnd.Below(5))) + (r % 4 == 3 ? int(rnd.Below(4)) : 0);
            const int h = 4 * (1 + int(rnd.Below(4))) + (r % 4 == 3 ? int(rnd.Below(4)) : 0);
            auto region = RandomRegion(rnd, w, h, r % 4 == 3 ? MaskKind::Dense : MaskKind::Full, r % 4 == 3 ? 256 : 2);
            if (r % 4 == 0 || r % 4 == 1)
                blocky(*region, region->MinX, region->MinY, w, h, r % 4 == 1 ? 2 : 0, 0);
            if (r % 4 == 2)
                for (int x = region->MinX; x <= region->MaxX; ++x)
                    for (int y = region->MinY; y <= region->MaxY; ++y)
                        region->R[x][y] = region->G[x][y] = region->B[x][y] = region->L[x][y] = 128;
            const PlacementSearch search(*region);
            for (std::size_t p = 0; p < photos.size(); ++p) {
                const std::optional<TMatchResult> want = FindBestPlacement(tables, *region, *photos[p]);
                if (!want)
                    continue;
                searchedWithCells += search.CellCount() > 0;
                for (PlacementKernel k : Kernels()) {
                    SCOPED_TRACE(testing::Message() << "tallest " << tallest << " region " << r << " photo " << p << " kernel " << int(k));
                    const placement_detail::PhotoView& view = set.View(int(p));
                    ExpectSameResult(want, search.Find(view, kNoMatchScore, k), "unlimited");
                    ExpectSameResult(want, search.Find(view, want->Score + 1, k), "limit just above");
                    ExpectSameResult(std::nullopt, search.Find(view, want->Score, k), "limit equal");
                    if (HasFailure())
                        return;
                }
            }
        }
    }
    EXPECT_GT(searchedWithCells, 250);
}

// A photo whose pixel (x, y) has a colour that occurs nowhere else, and a region cut from it.
struct CutFixture {
    std::unique_ptr<TPattern> photo = NewPattern();
    std::unique_ptr<TPattern> region = NewPattern();

    CutFixture(int left, int top, int w, int h, int regionMinX, int regionMinY)
    {
        QImage img(40, 30, QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb(x * 6, y * 8, (x * 7 + y * 3) % 256));
        *photo = PatternFromPicture(img);
        QImage piece(regionMinX + w, regionMinY + h, QImage::Format_ARGB32);
        QImage mask(piece.size(), QImage::Format_ARGB32);
        piece.fill(0xFF000000u);
        mask.fill(0xFF000000u);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                piece.setPixel(regionMinX + x, regionMinY + y, img.pixel(left + x, top + y));
                if ((x + y) % 4 != 3) // a mask with holes still fits exactly
                    mask.setPixel(regionMinX + x, regionMinY + y, 0xFFFFFFFFu);
            }
        mask.setPixel(regionMinX, regionMinY, 0xFFFFFFFFu);
        mask.setPixel(regionMinX + w - 1, regionMinY + h - 1, 0xFFFFFFFFu);
        *region = PatternFromMasked(piece, mask);
    }
};

TEST(FindBestPlacement, FindsTheWindowARegionWasCutFrom)
{
    const ColorTables tables;
    struct Case {
        int left, top, w, h, regionMinX, regionMinY;
    };
    const Case cases[] = {{0, 0, 5, 4, 0, 0}, {13, 7, 9, 6, 0, 0}, {31, 22, 9, 8, 3, 5}, {20, 0, 1, 1, 7, 2}};
    for (const Case& c : cases) {
        CutFixture f(c.left, c.top, c.w, c.h, c.regionMinX, c.regionMinY);
        for (bool fast : {false, true}) {
            SCOPED_TRACE(testing::Message() << "cut at " << c.left << "," << c.top << (fast ? " fast" : " reference"));
            const auto m = fast ? FindBestPlacementFast(*f.region, *f.photo) : FindBestPlacement(tables, *f.region, *f.photo);
            ASSERT_TRUE(m.has_value());
            EXPECT_EQ(m->Score, 0);
            EXPECT_EQ(m->MeanScore, 0);
            EXPECT_EQ(m->Count, f.region->Count);
            EXPECT_EQ(m->Window, (MatchWindow{c.left, c.top, c.left + c.w - 1, c.top + c.h - 1}));
            EXPECT_EQ(m->Centre, (TPointF{(2 * c.left + c.w - 1) / 2.0f, (2 * c.top + c.h - 1) / 2.0f}));
            EXPECT_EQ(MeanColorOffset(*f.region, *f.photo, *m), ColorOffset{});
        }
    }
}

TEST(FindBestPlacement, EqualScoresKeepTheSmallerTopThenTheSmallerLeft)
{
    const ColorTables tables;
    // A black photo with two identical white 2 x 2 squares; the region is a white 2 x 2 square.
    auto photo = NewPattern();
    auto region = NewPattern();
    photo->Width = photo->Height = 20;
    auto square = [&](int left, int top) {
        for (int x = left; x < left + 2; ++x)
            for (int y = top; y < top + 2; ++y)
                photo->R[x][y] = photo->G[x][y] = photo->B[x][y] = photo->L[x][y] = 255;
    };
    square(12, 3);
    square(2, 9);
    square(15, 3);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) {
            region->Mask[x][y] = 1;
            region->R[x][y] = region->G[x][y] = region->B[x][y] = region->L[x][y] = 255;
        }
    region->MaxX = region->MaxY = 1;
    region->Count = 4;
    for (bool fast : {false, true}) {
        const auto m = fast ? FindBestPlacementFast(*region, *photo) : FindBestPlacement(tables, *region, *photo);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->Score, 0);
        EXPECT_EQ(m->Window, (MatchWindow{12, 3, 13, 4})) << (fast ? "fast" : "reference");
    }
    // A uniform photo: every window ties, the first one wins.
    auto grey = NewPattern();
    grey->Width = 7;
    grey->Height = 5;
    std::memset(grey->R, 90, sizeof grey->R);
    const auto m = FindBestPlacementFast(*region, *grey);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->Window, (MatchWindow{0, 0, 1, 1}));
    EXPECT_EQ(m, FindBestPlacement(tables, *region, *grey));
}

TEST(FindBestPlacement, ScoresBeyond32BitsStayExact)
{
    // A white 100 x 100 region against a black photo of the same size: 10,000 pixels x 4 x 255^2.
    const ColorTables tables;
    QImage white(100, 100, QImage::Format_ARGB32);
    white.fill(0xFFFFFFFFu);
    QImage black(100, 100, QImage::Format_ARGB32);
    black.fill(0xFF000000u);
    const auto region = std::make_unique<TPattern>(PatternFromPicture(white));
    const auto photo = std::make_unique<TPattern>(PatternFromPicture(black));
    for (bool fast : {false, true}) {
        const auto m = fast ? FindBestPlacementFast(*region, *photo) : FindBestPlacement(tables, *region, *photo);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->Score, 2601000000LL);
        EXPECT_EQ(m->MeanScore, 260100);
        EXPECT_EQ(m->Count, 10000);
        EXPECT_EQ(m->Window, (MatchWindow{0, 0, 99, 99}));
        EXPECT_EQ(MeanColorOffset(*region, *photo, *m), (ColorOffset{255, 255, 255}));
    }
}

TEST(FindBestPlacement, ReportsNothingWhenThereIsNothingToCompare)
{
    const ColorTables tables;
    QImage pic(10, 10, QImage::Format_ARGB32);
    pic.fill(0xFF336699u);
    const auto photo = std::make_unique<TPattern>(PatternFromPicture(pic));
    QImage blackMask(10, 10, QImage::Format_ARGB32);
    blackMask.fill(0xFF0A0A0Au); // red 10 is not "in"

    struct Case {
        const char* what;
        std::function<void(TPattern&)> change;
    };
    const Case cases[] = {
        {"empty mask, inverted box", [&](TPattern& r) { r = PatternFromMasked(pic, blackMask); }},
        {"box wider than the photo", [](TPattern& r) { r.MaxX = 10; r.Mask[10][0] = 1; }},
        {"box taller than the photo", [](TPattern& r) { r.MaxY = 10; }},
        {"box past the planes", [](TPattern& r) { r.MinX = 95; r.MaxX = 100; }},
        {"negative box", [](TPattern& r) { r.MinY = -1; }},
        {"box without a mask pixel", [](TPattern& r) { std::memset(r.Mask, 0, sizeof r.Mask); }},
    };
    for (const Case& c : cases) {
        auto region = std::make_unique<TPattern>(PatternFromPicture(pic.copy(0, 0, 4, 3)));
        c.change(*region);
        EXPECT_FALSE(FindBestPlacement(tables, *region, *photo).has_value()) << c.what;
        EXPECT_FALSE(FindBestPlacementFast(*region, *photo).has_value()) << c.what;
    }
    // A photo claiming more than the planes hold.
    auto region = std::make_unique<TPattern>(PatternFromPicture(pic.copy(0, 0, 4, 3)));
    auto huge = std::make_unique<TPattern>(*photo);
    huge->Width = 101;
    EXPECT_FALSE(FindBestPlacement(tables, *region, *huge).has_value());
    EXPECT_FALSE(FindBestPlacementFast(*region, *huge).has_value());
    const auto prepared = std::make_unique<PreparedPhoto>(*huge);
    EXPECT_FALSE(PlacementSearch(*region).Find(*prepared, kNoMatchScore).has_value());
}

TEST(MeanColorOffset, AveragesRegionMinusPhotoOverTheMaskTruncatingTowardZero)
{
    // Region pixels (10, 20, 30) and (13, 20, 30); photo pixels under them (0, 25, 30) and (0, 26, 30):
    // dR = (23 - 0) / 2 = 11, dG = (40 - 51) / 2 = -5 (not -6), dB = 0. A third region pixel lies
    // outside the mask and must not count.
    auto region = NewPattern();
    auto photo = NewPattern();
    region->MinX = 4;
    region->MaxX = 5;
    region->MinY = 7;
    region->MaxY = 7;
    auto set = [](TPattern& p, int x, int y, int r, int g, int b) {
        p.R[x][y] = std::uint8_t(r);
        p.G[x][y] = std::uint8_t(g);
        p.B[x][y] = std::uint8_t(b);
    };
    set(*region, 4, 7, 10, 20, 30);
    set(*region, 5, 7, 13, 20, 30);
    region->Mask[4][7] = region->Mask[5][7] = 1;
    set(*region, 6, 7, 200, 200, 200);
    photo->Width = photo->Height = 10;
    TMatchResult m;
    m.Window = {2, 3, 3, 3};
    set(*photo, 2, 3, 0, 25, 30);
    set(*photo, 3, 3, 0, 26, 30);
    EXPECT_EQ(MeanColorOffset(*region, *photo, m), (ColorOffset{11, -5, 0}));

    // A window that would pair pixels outside the planes, or a region with no mask pixel.
    m.Window = {99, 3, 100, 3};
    EXPECT_EQ(MeanColorOffset(*region, *photo, m), ColorOffset{});
    m.Window = {2, 3, 3, 3};
    region->Mask[4][7] = region->Mask[5][7] = 0;
    EXPECT_EQ(MeanColorOffset(*region, *photo, m), ColorOffset{});
}

} // namespace
} // namespace tess
