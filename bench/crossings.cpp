// Inserting a 100-point curve into a network of 5000 paths: the pruned crossing search against the
// all-pairs reference. Both give the same network (tests/crack/crossings_test.cpp checks it).

#include "crack/crossings.h"

#include "wandering_network.h"

#include <benchmark/benchmark.h>


namespace {

using namespace tess;
using bench::Curve;

// The frame and 5000 short wandering paths of 2 to 10 points over a 2000 x 1500 picture.
const CrackNetwork& BaseNetwork()
{
    static const CrackNetwork net = bench::WanderingNetwork(5000);
    return net;
}

template <void (*Insert)(CrackNetwork&, const TcrackPathA&)>
void InsertCurve(benchmark::State& state)
{
    const CrackNetwork& base = BaseNetwork();
    CrackNetwork net = base;
    const TcrackPathA q = Curve();
    int added = 0;
    for (auto _ : state) {
        Insert(net, q);
        state.PauseTiming();
        added = net.CrackCount() - base.CrackCount();
        net.CrackPaths.assign(base.CrackPaths.begin(), base.CrackPaths.end()); // keeps the capacity
        state.ResumeTiming();
    }
    state.counters["paths_added"] = added;
}

void BM_InsertCurve_Reference(benchmark::State& state) { InsertCurve<InsertWithCrossingsReference>(state); }
void BM_InsertCurve_Pruned(benchmark::State& state) { InsertCurve<InsertWithCrossings>(state); }

BENCHMARK(BM_InsertCurve_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertCurve_Pruned)->Unit(benchmark::kMillisecond);

} // namespace
