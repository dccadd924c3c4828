// What recording a line's hand-over for undo costs on a full network: a 100-point curve inserted
// into 8000 paths, alone and recorded as a step (copy of the network before, path difference
// after), and the undo of that step.

#include "crack/crossings.h"
#include "project/document.h"

#include "wandering_network.h"

#include <benchmark/benchmark.h>


namespace {

using namespace tess;
using bench::Curve;

// The frame and 7996 short wandering paths over a 2000 x 1500 picture (the curve adds some 1300).
const CrackNetwork& FullNetwork()
{
    static const CrackNetwork net = bench::WanderingNetwork(8000);
    return net;
}

void Restore(Document& doc)
{
    const CrackNetwork& base = FullNetwork();
    doc.Network.CrackPaths.assign(base.CrackPaths.begin(), base.CrackPaths.end());
    doc.History.Clear();
}

void InsertAlone(benchmark::State& state)
{
    Document doc;
    doc.Network = FullNetwork();
    const TcrackPathA q = Curve();
    for (auto _ : state) {
        InsertWithCrossings(doc.Network, q);
        state.PauseTiming();
        Restore(doc);
        state.ResumeTiming();
    }
}

void InsertRecorded(benchmark::State& state)
{
    Document doc;
    doc.Network = FullNetwork();
    const TcrackPathA q = Curve();
    for (auto _ : state) {
        doc.Record(QStringLiteral("Add Spline"), kPartNetwork, [&] { InsertWithCrossings(doc.Network, q); });
        state.PauseTiming();
        state.counters["step_bytes"] = double(doc.History.Bytes());
        Restore(doc);
        state.ResumeTiming();
    }
}

void UndoRedo(benchmark::State& state)
{
    Document doc;
    doc.Network = FullNetwork();
    const TcrackPathA q = Curve();
    doc.Record(QStringLiteral("Add Spline"), kPartNetwork, [&] { InsertWithCrossings(doc.Network, q); });
    for (auto _ : state) {
        doc.History.Undo();
        doc.History.Redo();
    }
}

BENCHMARK(InsertAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertRecorded)->Unit(benchmark::kMillisecond);
BENCHMARK(UndoRedo)->Unit(benchmark::kMillisecond);

} // namespace
