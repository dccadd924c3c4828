// Filling at true scale: rows along the outline (the Auto Fill default) and the lattice, both with
// cut pieces, on
//   - the 200-region design of the tests (a jittered 20 x 10 grid of cells about 140 pixels across,
//     bent sides), squares of side 15 with a gap of 1.1 cell-plan units: coverage of the regions'
//     area and its share of a perfect grid's bound (s / (s + g))^2, and where the rest goes;
//   - 1,000 regions (a jittered 40 x 25 grid of cells 60 pixels across), squares of 14: the whole
//     fill on every core, its ratio to today's lattice of whole tiles, and a check that the cell
//     plan is the same byte for byte as the single-threaded one.

#include "../tests/crack/region_networks.h"
#include "crack/regions.h"
#include "geometry/polygon_clip.h"
#include "tiles/auto_fill.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <chrono>
#include <cmath>
#include <map>

namespace {

using namespace tess;

CrackNetwork Design(int cols, int rows, float cell, std::uint64_t seed)
{
    Random rng(seed);
    test::GridNetworkOptions opt;
    opt.cols = cols;
    opt.rows = rows;
    opt.cell = cell;
    opt.maxInnerPoints = 3;
    CrackNetwork n = test::MakeGridNetwork(rng, opt);
    QStringList listing;
    RebuildRegions(n, listing);
    return n;
}

const CrackNetwork& Design200()
{
    static const CrackNetwork net = Design(20, 10, 140.0f, 200);
    return net;
}

const CrackNetwork& Design1000()
{
    static const CrackNetwork net = Design(40, 25, 60.0f, 1000);
    return net;
}

AutoFillParams Params(FillFlow flow, bool cut, float side, float spacing)
{
    AutoFillParams p;
    p.Width = p.Height = side;
    p.Spacing = spacing;
    p.Flow = flow;
    p.Cut = cut;
    return p;
}

// Where the area a perfect grid would cover goes, as shares of the regions' area: `uncovered` lies
// farther than half a spacing from every cell (a perfect grid leaves none), of which `free_small`
// and `free_parts` lie farther than the spacing from every cell and half of it inside the outline,
// in parts below and above the smallest cut piece; `grout_excess` is the grout within half a
// spacing of the cells beyond what a perfect grid's share of grout would be on the area they hold.
void LossCounters(benchmark::State& state, const CrackNetwork& net, const CellPlan& plan, const AutoFillParams& params)
{
    const double g = params.Spacing, tile = double(params.Width) * params.Height;
    const double bound = std::pow(double(params.Width) / (params.Width + params.Spacing), 2.0);
    std::vector<Polygons> cells(size_t(net.RegionCount()));
    double covered = 0.0;
    for (const TCell& c : plan.Cells) {
        Polygon p;
        for (int i = 0; i < c.OutlineCount; ++i)
            p.push_back({double(c.Outline[i].x), double(c.Outline[i].y)});
        covered += std::fabs(SignedArea(p));
        cells[size_t(c.Region)].push_back(std::move(p));
    }
    double area = 0.0, uncovered = 0.0, small = 0.0, parts = 0.0, held = 0.0;
    for (int k = 0; k < net.RegionCount(); ++k) {
        Polygon outline;
        const TcrackRegion& r = net.CrackRegions[size_t(k)];
        for (int i = 0; i < r.ct && i < int(r.pn.size()); ++i)
            outline.push_back({double(r.pn[size_t(i)].x) / params.CellPlanScale, double(r.pn[size_t(i)].y) / params.CellPlanScale});
        const Polygons region{outline};
        area += Area(region);
        const Polygons near = Offset(cells[size_t(k)], g / 2, 0.005);
        uncovered += Area(Subtract(region, near));
        held += Area(Intersect(region, near));
        for (const Polygons& part : Components(Subtract(Offset(region, -g / 2), Offset(cells[size_t(k)], g, 0.005))))
            (Area(part) < params.MinCutFraction * tile ? small : parts) += Area(part);
    }
    state.counters["uncovered"] = uncovered / area;
    state.counters["free_small"] = small / area;
    state.counters["free_parts"] = parts / area;
    state.counters["grout_excess"] = ((held - covered) - (1.0 - bound) * held) / area;
}

void Fill(benchmark::State& state, const CrackNetwork& net, const AutoFillParams& params, int threads, bool ratio)
{
    // The single-threaded plan, to hold every run to.
    CellPlan reference;
    AutoFillRegions(net, {}, reference, params, {}, 1);
    const QByteArray referenceBytes = CellPlanToBytes(reference);
    AutoFillSummary summary;
    if (!ratio)
        LossCounters(state, net, reference, params);
    for (auto _ : state) {
        CellPlan plan;
        summary = AutoFillRegions(net, {}, plan, params, {}, threads);
        benchmark::DoNotOptimize(plan.Cells.data());
        state.PauseTiming();
        if (CellPlanToBytes(plan) != referenceBytes) {
            state.SkipWithError("the plan differs from the single-threaded one");
            break;
        }
        state.ResumeTiming();
    }
    const double bound = std::pow(double(params.Width) / (params.Width + params.Spacing), 2.0);
    state.counters["regions"] = double(summary.Regions.size());
    state.counters["cells"] = double(summary.TilesPlaced);
    state.counters["cut"] = double(summary.CutPieces);
    state.counters["coverage"] = summary.Coverage;
    state.counters["of_bound"] = summary.Coverage / bound;
    if (ratio) {
        // Today's lattice of whole tiles on the same design and threads, for the ratio.
        AutoFillParams grid = params;
        grid.Flow = FillFlow::Grid;
        grid.Cut = false;
        double best = 1e30;
        for (int i = 0; i < 3; ++i) {
            CellPlan plan;
            const auto t0 = std::chrono::steady_clock::now();
            AutoFillRegions(net, {}, plan, grid, {}, threads);
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        state.counters["grid_s"] = best;
    }
}

void BM_Design200_Outline(benchmark::State& s) { Fill(s, Design200(), Params(FillFlow::Outline, true, 15.0f, 1.1f), 0, false); }
void BM_Design200_Grid(benchmark::State& s) { Fill(s, Design200(), Params(FillFlow::Grid, true, 15.0f, 1.1f), 0, false); }
void BM_Regions1000_Outline_AllCores(benchmark::State& s) { Fill(s, Design1000(), Params(FillFlow::Outline, true, 14.0f, 1.1f), 0, true); }
void BM_Regions1000_Outline_OneThread(benchmark::State& s) { Fill(s, Design1000(), Params(FillFlow::Outline, true, 14.0f, 1.1f), 1, true); }
void BM_Regions1000_Grid_AllCores(benchmark::State& s) { Fill(s, Design1000(), Params(FillFlow::Grid, true, 14.0f, 1.1f), 0, true); }
void BM_Regions1000_Grid_OneThread(benchmark::State& s) { Fill(s, Design1000(), Params(FillFlow::Grid, true, 14.0f, 1.1f), 1, true); }

BENCHMARK(BM_Design200_Outline)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Design200_Grid)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Regions1000_Outline_AllCores)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Regions1000_Outline_OneThread)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Regions1000_Grid_AllCores)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Regions1000_Grid_OneThread)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
