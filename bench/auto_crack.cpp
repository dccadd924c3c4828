// Auto Crack of a 2000 x 1500 picture into 500 regions, the whole way: superpixels, merging,
// tracing, shaping, hand-over with crossings and Trim All, region rebuild. Reports the share of
// time of each step, the region count, the unassigned area and the colour fit of the regions
// against a blind pattern (the Voronoi cells of 500 random points cut the same way).
// Pictures: generated shapes and gradients, the program's demo picture, and a photograph named by
// TESS_BENCH_PHOTO (cropped and scaled to 2000 x 1500 as the image loader's default crop does).

#include "segment/auto_crack.h"
#include "../tests/segment/segment_fixtures.h"
#include "project/demo_picture.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace tess;

constexpr int kWidth = 2000;
constexpr int kHeight = 1500;

QImage Photo()
{
    const QImage photo(qEnvironmentVariable("TESS_BENCH_PHOTO"));
    if (photo.isNull())
        return {};
    return photo.scaled(kWidth, kHeight, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
        .copy((std::max(kWidth, photo.width() * kHeight / photo.height()) - kWidth) / 2,
              (std::max(kHeight, photo.height() * kWidth / photo.width()) - kHeight) / 2, kWidth, kHeight)
        .convertToFormat(QImage::Format_ARGB32);
}

const QImage& Picture(int which)
{
    static const QImage shapes = ShapesPicture(kWidth, kHeight, 2026, 120);
    static const QImage demo = DrawDemoPicture(kWidth, kHeight).convertToFormat(QImage::Format_ARGB32);
    static const QImage photo = Photo();
    return which == 0 ? shapes : which == 1 ? demo : photo;
}

void BM_AutoCrack(benchmark::State& state)
{
    const QImage& picture = Picture(int(state.range(1)));
    if (picture.isNull()) {
        state.SkipWithError("no photograph: set TESS_BENCH_PHOTO to a picture file");
        return;
    }
    CrackNetwork start;
    ResetCrackNetwork(start, picture.width(), picture.height());
    AutoCrackParams params;
    params.Regions = int(state.range(0));
    params.Seed = 1;
    AutoCrackTimes sum;
    CrackNetwork net;
    QRect area;
    for (auto _ : state) {
        const auto plan = PlanAutoCrack(picture, start, params);
        net = start;
        QStringList listing;
        AutoCrackTimes t = plan->Times;
        ApplyAutoCrack(net, *plan, listing, &t);
        area = plan->Area;
        sum.Superpixels += t.Superpixels;
        sum.Merge += t.Merge;
        sum.Trace += t.Trace;
        sum.Shape += t.Shape;
        sum.HandOver += t.HandOver;
        sum.Regions += t.Regions;
    }
    const double total = sum.Superpixels + sum.Merge + sum.Trace + sum.Shape + sum.HandOver + sum.Regions;
    state.counters["superpixels_%"] = 100.0 * sum.Superpixels / total;
    state.counters["merge_%"] = 100.0 * sum.Merge / total;
    state.counters["trace_%"] = 100.0 * sum.Trace / total;
    state.counters["shape_%"] = 100.0 * sum.Shape / total;
    state.counters["handover_%"] = 100.0 * sum.HandOver / total;
    state.counters["regions_%"] = 100.0 * sum.Regions / total;
    state.counters["regions"] = net.RegionCount();

    const RegionFit fit = MeasureRegionFit(picture, net, area);
    const auto blindPlan =
        PlanFromPieces(picture, start, params, VoronoiPieces(area.width(), area.height(), params.Regions, 1));
    CrackNetwork blind = start;
    QStringList listing;
    ApplyAutoCrack(blind, *blindPlan, listing);
    const RegionFit blindFit = MeasureRegionFit(picture, blind, area);
    state.counters["unassigned_%"] = 100.0 * fit.Unassigned;
    state.counters["colour_dist"] = fit.ColourDistance;
    state.counters["voronoi_dist"] = blindFit.ColourDistance;
    state.counters["reduction_%"] = 100.0 * (1.0 - fit.ColourDistance / blindFit.ColourDistance);
}
// Arguments: regions, picture (0 shapes, 1 demo, 2 photograph).
BENCHMARK(BM_AutoCrack)
    ->ArgNames({"regions", "picture"})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Args({500, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
