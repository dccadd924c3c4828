// The overlap colouring of one frame of the tile filler with 3000 tiles in a region: the broad-phase
// candidates against the straightforward test of every pair of bodies. Both must colour every
// tile the same.

#include "../tests/tiles/filler_fixtures.h"
#include "base/random.h"
#include "tiles/filler_overlap.h"
#include "tiles/filler_world.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tess;

constexpr int kTiles = 3000;

// A 2400 x 1200 pixel region (12 x 6 world units) packed with 3000 tiles of mixed shapes on a
// jittered grid a little tighter than their size, a tenth of them frozen, after a few steps: many
// tiles overlap a neighbour, most do not.
TileFiller& Filler()
{
    static const std::unique_ptr<TileFiller> filler = [] {
        auto f = std::make_unique<TileFiller>();
        f->ResetFillerWorld();
        f->SetupFillerRegion(test::MakeRectRegion(0, 0, 2400, 1200), 0);
        Random rng(3000);
        const int cols = 80;
        for (int i = 0; i < kTiles; ++i) {
            const float x = 0.1f + 0.147f * float(i % cols) + float(rng.Uniform(-0.01, 0.01));
            const float y = 0.1f + 0.147f * float(i / cols) + float(rng.Uniform(-0.01, 0.01));
            b2Body* b = f->AddTile(x, y, 15, 15, int(rng.Below(6)), rng.Below(10) == 0);
            b->SetTransform(b->GetPosition(), float(rng.Uniform(-0.2, 0.2)));
        }
        for (int s = 0; s < 5; ++s)
            f->Step();
        return f;
    }();
    return *filler;
}

void Colour(benchmark::State& state, bool reference)
{
    const b2World& world = *Filler().World();
    const std::vector<std::uint8_t> expected = OverlapFlagsReference(world);
    std::vector<std::uint8_t> flags;
    for (auto _ : state) {
        flags = reference ? OverlapFlagsReference(world) : OverlapFlags(world);
        benchmark::DoNotOptimize(flags.data());
    }
    if (flags != expected)
        state.SkipWithError("the colours differ from the all-pairs test");
    int overlapping = 0;
    for (std::uint8_t f : expected)
        overlapping += f;
    state.counters["tiles"] = double(Filler().TileCount());
    state.counters["overlapping"] = double(overlapping);
}

void BM_FillerOverlapAllPairs(benchmark::State& state) { Colour(state, true); }
void BM_FillerOverlapBroadPhase(benchmark::State& state) { Colour(state, false); }

BENCHMARK(BM_FillerOverlapAllPairs)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FillerOverlapBroadPhase)->Unit(benchmark::kMillisecond);

} // namespace
