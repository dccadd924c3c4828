// "Trim All" on a network of 10,000 paths (a cracked 60 x 40 grid of cells with chains of one to
// three stubs hanging from most of its nodes, all in shuffled order, so that the deleted paths lie
// all through the table): the compacting trim against whole passes of one-at-a-time deletions. Both give the same network (tests/crack/path_ends_test.cpp checks it). Also the memory
// a network of 10,000 paths takes, and what one recorded line hand-over holds for undo.

#include "crack/path_ends.h"
#include "project/document.h"

#include "../tests/crack/region_networks.h"
#include "wandering_network.h"

#include <algorithm>
#include <random>

#include <benchmark/benchmark.h>

namespace {

using namespace tess;

CrackNetwork StubbedGrid()
{
    Random rng(17);
    test::GridNetworkOptions opt;
    opt.cols = 60;
    opt.rows = 40;
    opt.cell = 30.0f;
    opt.maxInnerPoints = 3;
    CrackNetwork net = test::MakeGridNetwork(rng, opt);
    const int sides = net.CrackCount();
    for (int i = 0; net.CrackCount() < kMaxCrackPaths; i = (i + 1) % sides) {
        if (rng.Uniform() < 0.5)
            continue;
        TPointF at = net.CrackPaths[std::size_t(i)].pn[0].P;
        const int depth = 1 + int(rng.Below(3));
        for (int d = 0; d < depth && net.CrackCount() < kMaxCrackPaths; ++d) {
            const double a = rng.Uniform(0.0, 2.0 * kPi);
            const TPointF next{at.x + float(6 * std::cos(a)), at.y + float(6 * std::sin(a))};
            TcrackPathA stub;
            stub.pn[stub.ct++].P = at;
            stub.pn[stub.ct++].P = next;
            AddCrackPath(net, stub);
            at = next;
        }
    }
    std::shuffle(net.CrackPaths.begin(), net.CrackPaths.end(), std::mt19937(5));
    for (int i = 0; i < net.CrackCount(); ++i)
        net.CrackPaths[std::size_t(i)].cpid = i;
    return net;
}

const CrackNetwork& Network()
{
    static const CrackNetwork net = StubbedGrid();
    return net;
}

template <void (*Trim)(CrackNetwork&)>
void TrimNetwork(benchmark::State& state)
{
    const CrackNetwork& base = Network();
    CrackNetwork net;
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        net.CrackPaths = base.CrackPaths;
        state.ResumeTiming();
        Trim(net);
        left = net.CrackCount();
    }
    state.counters["paths_before"] = base.CrackCount();
    state.counters["paths_after"] = left;
}

void BM_TrimAll_Reference(benchmark::State& state) { TrimNetwork<TrimAllReference>(state); }
void BM_TrimAll(benchmark::State& state) { TrimNetwork<TrimAll>(state); }

// Memory of the paths of a 10,000-path network (records and their points) against the vector file.
void BM_NetworkMemory(benchmark::State& state)
{
    const CrackNetwork& net = Network();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = net.CrackPaths.capacity() * sizeof(TcrackPathA);
        for (const TcrackPathA& p : net.CrackPaths)
            bytes += p.pn.HeapBytes();
        benchmark::DoNotOptimize(bytes);
    }
    std::size_t file = 4;
    for (const TcrackPathA& p : net.CrackPaths)
        file += 14 + 16 * std::size_t(p.ct + 1);
    state.counters["paths"] = net.CrackCount();
    state.counters["memory_bytes"] = double(bytes);
    state.counters["file_bytes"] = double(file);
    state.counters["fixed_record_bytes"] = double(net.CrackCount()) * 3252.0;
}

BENCHMARK(BM_TrimAll_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrimAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetworkMemory)->Iterations(1);

} // namespace
