// Sample search: the literal exhaustive FindBestPlacement against PlacementSearch, on the sizes the
// photo mosaic uses (30 x 30 region samples, 50 x 50 photo samples). Both run on the same pairs
// in one binary; the ratio of their times per search is the speed-up.

#include "base/random.h"
#include "imaging/pattern.h"
#include "imaging/pattern_match.h"
#include "imaging/placement_search.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace tess;

QColor RandomColour(Random& rnd) { return QColor(int(rnd.Below(256)), int(rnd.Below(256)), int(rnd.Below(256))); }

// A photo-like picture: a gradient with a few soft shapes on it.
QImage Picture(Random& rnd, int side)
{
    QImage img(side, side, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient grad(0, 0, side, side * rnd.Uniform());
    grad.setColorAt(0, RandomColour(rnd));
    grad.setColorAt(1, RandomColour(rnd));
    p.fillRect(img.rect(), grad);
    for (int i = 0; i < 6; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(RandomColour(rnd));
        p.drawEllipse(QPointF(rnd.Uniform(0, side), rnd.Uniform(0, side)), rnd.Uniform(2, side / 3.0), rnd.Uniform(2, side / 3.0));
    }
    return img;
}

// A region sample as the photo mosaic makes one: a polygon outline fills part of its bounding box,
// which sits in a square frame whose side is the box's diagonal; the frame is turned by a multiple
// of 60 degrees and reduced to 30 x 30.
TPattern RegionSample(Random& rnd)
{
    const int side = 30;
    const double slant = rnd.Uniform(0.25, 1.3);
    const double bw = side * std::cos(slant), bh = side * std::sin(slant);
    const double turn = double(rnd.Below(6)) * kPi / 3;
    QImage mask(side, side, QImage::Format_ARGB32);
    mask.fill(0xFF000000u);
    QPainterPath path;
    const int corners = 5 + int(rnd.Below(4));
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * kPi * (i + rnd.Uniform(-0.3, 0.3)) / corners;
        const double x = bw / 2 * std::cos(a) * rnd.Uniform(0.8, 1.0);
        const double y = bh / 2 * std::sin(a) * rnd.Uniform(0.8, 1.0);
        const QPointF pt(side / 2.0 + x * std::cos(turn) - y * std::sin(turn), side / 2.0 + x * std::sin(turn) + y * std::cos(turn));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, Qt::white);
    }
    return PatternFromMasked(Picture(rnd, side), mask);
}

struct Data {
    std::vector<TPattern> regions;
    std::vector<TPattern> photos;
    ColorTables tables;
};

const Data& TheData()
{
    static const std::unique_ptr<Data> data = [] {
        auto d = std::make_unique<Data>();
        Random rnd(20260401);
        for (int i = 0; i < 6; ++i)
            d->regions.push_back(RegionSample(rnd));
        for (int i = 0; i < 20; ++i)
            d->photos.push_back(PatternFromPicture(Picture(rnd, 50)));
        return d;
    }();
    return *data;
}

// One search per iteration, cycling over every region and photo pair.
void BM_Reference(benchmark::State& state)
{
    const Data& d = TheData();
    std::size_t i = 0;
    for (auto _ : state) {
        const TPattern& a = d.regions[i % d.regions.size()];
        const TPattern& b = d.photos[(i / d.regions.size()) % d.photos.size()];
        benchmark::DoNotOptimize(FindBestPlacement(d.tables, a, b));
        ++i;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_Reference)->Unit(benchmark::kMicrosecond);

// Argument: the kernel (0 portable, 1 SSE2, 2 AVX2 when the processor has it).
void BM_Fast(benchmark::State& state)
{
    const auto kernel = PlacementKernel(state.range(0));
    if (!PlacementKernelAvailable(kernel)) {
        state.SkipWithError("kernel not available on this processor");
        return;
    }
    const Data& d = TheData();
    std::vector<PlacementSearch> searches;
    for (const TPattern& r : d.regions)
        searches.emplace_back(r);
    std::size_t i = 0;
    for (auto _ : state) {
        const PlacementSearch& s = searches[i % searches.size()];
        const TPattern& b = d.photos[(i / d.regions.size()) % d.photos.size()];
        benchmark::DoNotOptimize(s.Find(b, kNoMatchScore, kernel));
        ++i;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_Fast)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Preparing the region once per search as well, as FindBestPlacementFast does.
void BM_FastUnprepared(benchmark::State& state)
{
    const Data& d = TheData();
    std::size_t i = 0;
    for (auto _ : state) {
        const TPattern& a = d.regions[i % d.regions.size()];
        const TPattern& b = d.photos[(i / d.regions.size()) % d.photos.size()];
        benchmark::DoNotOptimize(FindBestPlacementFast(a, b));
        ++i;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_FastUnprepared)->Unit(benchmark::kMicrosecond);

// A whole region search as the photo mosaic runs it: six samples (standing in for a region's six
// turns) against every photo, keeping the smallest mean score, ties to the earlier photo and then
// the earlier turn. The reference runs the literal search for each pair; the fast one prepares
// each photo once and passes the best mean so far as a limit. Both must choose the same.
struct RegionChoice {
    std::int32_t mean = 16777215;
    int photo = -1, turn = -1;
    MatchWindow window;
    bool operator==(const RegionChoice&) const = default;
};

RegionChoice RegionSearchReference(const Data& d)
{
    RegionChoice best;
    for (std::size_t p = 0; p < d.photos.size(); ++p)
        for (int t = 0; t < 6; ++t)
            if (const auto m = FindBestPlacement(d.tables, d.regions[std::size_t(t)], d.photos[p]); m && m->MeanScore < best.mean)
                best = {m->MeanScore, int(p), t, m->Window};
    return best;
}

RegionChoice RegionSearchFast(const Data& d, const std::vector<PlacementSearch>& turns)
{
    RegionChoice best;
    for (std::size_t p = 0; p < d.photos.size(); ++p) {
        const PreparedPhoto photo(d.photos[p]); // once for the six turns
        for (int t = 0; t < 6; ++t) {
            const PlacementSearch& s = turns[std::size_t(t)];
            // A window wins only with Score div Count < best mean, that is Score < mean * Count.
            if (const auto m = s.Find(photo, std::int64_t(best.mean) * s.Count()); m && m->MeanScore < best.mean)
                best = {m->MeanScore, int(p), t, m->Window};
        }
    }
    return best;
}

void BM_RegionSearchReference(benchmark::State& state)
{
    const Data& d = TheData();
    for (auto _ : state)
        benchmark::DoNotOptimize(RegionSearchReference(d));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(d.photos.size()) * 6);
}
BENCHMARK(BM_RegionSearchReference)->Unit(benchmark::kMillisecond);

void BM_RegionSearchFast(benchmark::State& state)
{
    const Data& d = TheData();
    std::vector<PlacementSearch> turns;
    for (int t = 0; t < 6; ++t)
        turns.emplace_back(d.regions[std::size_t(t)]);
    if (!(RegionSearchFast(d, turns) == RegionSearchReference(d))) {
        state.SkipWithError("the fast region search chose differently from the reference");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(RegionSearchFast(d, turns));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(d.photos.size()) * 6);
}
BENCHMARK(BM_RegionSearchFast)->Unit(benchmark::kMillisecond);

} // namespace
