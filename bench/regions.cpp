// "Rebuild" on a network of 1000 cells (a jittered 40 x 25 grid whose sides carry up to three
// points each, plus a loop: 1001 regions), walking through the end-point index against the walk
// that scans every path for every join and every stub test.

#include "../tests/crack/region_networks.h"
#include "crack/regions.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tess;

const CrackNetwork& Network()
{
    static const CrackNetwork net = [] {
        Random rng(2024);
        test::GridNetworkOptions opt;
        opt.cols = 40;
        opt.rows = 25;
        opt.cell = 30.0f;
        opt.maxInnerPoints = 3;
        CrackNetwork n = test::MakeGridNetwork(rng, opt);
        TcrackPathA loop;
        for (int k = 0; k < 12; ++k) {
            const double t = 2.0 * kPi * k / 12;
            loop.pn[loop.ct++].P = {float(75 + 4 * std::cos(t)), float(75 + 4 * std::sin(t))};
        }
        loop.pn[loop.ct++].P = loop.pn[0].P;
        AddCrackPath(n, loop);
        return n;
    }();
    return net;
}

void Rebuild(benchmark::State& state, RegionSearch search)
{
    CrackNetwork reference = Network();
    QStringList expected;
    RebuildRegions(reference, expected, RegionSearch::Scan);
    for (auto _ : state) {
        state.PauseTiming();
        CrackNetwork net = Network();
        QStringList lines;
        state.ResumeTiming();
        RebuildRegions(net, lines, search);
        benchmark::DoNotOptimize(net.CrackRegions.data());
        state.PauseTiming();
        if (lines != expected || net.RegionCount() != reference.RegionCount()) {
            state.SkipWithError("the listing differs from the scanning walk");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["regions"] = double(reference.RegionCount());
    state.counters["paths"] = double(reference.CrackCount());
}

void BM_RebuildRegionsScan(benchmark::State& state) { Rebuild(state, RegionSearch::Scan); }
void BM_RebuildRegionsIndexed(benchmark::State& state) { Rebuild(state, RegionSearch::Indexed); }

BENCHMARK(BM_RebuildRegionsScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildRegionsIndexed)->Unit(benchmark::kMillisecond);

} // namespace
