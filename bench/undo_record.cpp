// What recording a line's hand-over for undo costs on a full network: a 100-point curve inserted
// into 8000 paths, alone and recorded as a step (copy of the network before, path difference
// after), and the undo of that step.

#include "base/random.h"
#include "crack/crossings.h"
#include "project/document.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace tess;

// The frame and 7996 short wandering paths over a 2000 x 1500 picture (the curve adds some 1300).
const CrackNetwork& FullNetwork()
{
    static const CrackNetwork net = [] {
        CrackNetwork n;
        ResetCrackNetwork(n, 2000, 1500);
        Random rng(2024);
        while (n.CrackCount() < 8000) {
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

TcrackPathA Curve()
{
    TcrackPathA q;
    for (int k = 0; k < 100; ++k)
        q.pn[q.ct++].P = {float(30 + 19.5 * k), float(750 + 500 * std::sin(k * 0.09))};
    return q;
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
