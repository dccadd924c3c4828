// Auto Crack of a generated 2000 x 1500 picture (gradients and shapes) into 500 regions, the whole
// way: superpixels, merging, tracing, shaping, hand-over with crossings and Trim All, region
// rebuild. Reports the share of time of each step, the region count and the colour fit of the
// regions against a blind pattern (the Voronoi cells of 500 random points cut the same way).

#include "../tests/segment/segment_fixtures.h"
#include "segment/auto_crack.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tess;

const QImage& Picture()
{
    static const QImage picture = ShapesPicture(2000, 1500, 2026, 120);
    return picture;
}

void BM_AutoCrack(benchmark::State& state)
{
    const QImage& picture = Picture();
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
    const auto blindPlan = PlanFromPieces(picture, start, params, VoronoiPieces(area.width(), area.height(), params.Regions, 1));
    CrackNetwork blind = start;
    QStringList listing;
    ApplyAutoCrack(blind, *blindPlan, listing);
    const RegionFit blindFit = MeasureRegionFit(picture, blind, area);
    state.counters["unassigned_%"] = 100.0 * fit.Unassigned;
    state.counters["colour_dist"] = fit.ColourDistance;
    state.counters["voronoi_dist"] = blindFit.ColourDistance;
    state.counters["reduction_%"] = 100.0 * (1.0 - fit.ColourDistance / blindFit.ColourDistance);
}
BENCHMARK(BM_AutoCrack)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
