// Inserting a 100-point curve into a network of 5000 paths: the pruned crossing search against the
// all-pairs reference. Both give the same network (tests/crack/crossings_test.cpp checks it).

#include "base/random.h"
#include "crack/crossings.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace tess;

// The frame and 5000 short wandering paths of 2 to 10 points over a 2000 x 1500 picture.
const CrackNetwork& BaseNetwork()
{
    static const CrackNetwork net = [] {
        CrackNetwork n;
        ResetCrackNetwork(n, 2000, 1500);
        Random rng(2024);
        while (n.CrackCount() < 5000) {
            TcrackPathA p;
            const int points = 2 + int(rng.Below(9));
            TPointF at{float(rng.Uniform(60, 1940)), float(rng.Uniform(60, 1440))};
            double heading = rng.Uniform(0, 2 * kPi);
            for (int k = 0; k < points; ++k) {
                p.pn[p.ct++].P = at;
                heading += rng.Uniform(-0.5, 0.5);
                at = {float(at.x + 15 * std::cos(heading)), float(at.y + 15 * std::sin(heading))};
            }
            AddCrackPath(n, p);
        }
        return n;
    }();
    return net;
}

// A spline-like curve across the picture.
TcrackPathA Curve()
{
    TcrackPathA q;
    for (int k = 0; k < 100; ++k)
        q.pn[q.ct++].P = {float(30 + 19.5 * k), float(750 + 500 * std::sin(k * 0.09))};
    return q;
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
