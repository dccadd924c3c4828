// The photo mosaic's region search against a full library of 1001 photos: the literal reference
// (FindBestPlacement for every photo and turn), the fast search on one thread, and the fast search
// spread over 2, 4, 8 and all threads. Every variant must choose the same photo, turn and window.
// Also preparing and cutting the piece of a region that spans most of a 4000 x 4000 project.

#include "base/random.h"
#include "imaging/photo_library.h"
#include "imaging/photo_mosaic.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace tess;

QColor RandomColour(Random& rnd) { return QColor(int(rnd.Below(256)), int(rnd.Below(256)), int(rnd.Below(256))); }

// Builds a test picture: a linear gradient between two random colours, its end point at a random
// height, with six random ellipses drawn on top. Each ellipse radius is at most a third of the
// side it lies along.
QImage Picture(Random& rnd, int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient grad(0, 0, w, h * rnd.Uniform());
    grad.setColorAt(0, RandomColour(rnd));
    grad.setColorAt(1, RandomColour(rnd));
    p.fillRect(img.rect(), grad);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(RandomColour(rnd));
        p.drawEllipse(QPointF(rnd.Uniform(0, w), rnd.Uniform(0, h)), rnd.Uniform(2, w / 3.0), rnd.Uniform(2, h / 3.0));
    }
    return img;
}

// Builds a rough ellipse around (cx, cy) with 5 to 8 corners. Each corner's angle is shifted by up
// to 0.3 of one corner step, and each radius is scaled by 0.8 to 1.0, so the outline is irregular
// but never folds back on itself.
std::vector<TPointF> Polygon(Random& rnd, double cx, double cy, double rx, double ry)
{
    std::vector<TPointF> pts;
    const int corners = 5 + int(rnd.Below(4));
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * kPi * (i + rnd.Uniform(-0.3, 0.3)) / corners;
        pts.push_back({float(cx + rx * std::cos(a) * rnd.Uniform(0.8, 1.0)), float(cy + ry * std::sin(a) * rnd.Uniform(0.8, 1.0))});
    }
    // Repeats the first corner so the outline is closed, the same form as the large region's
    // outline below.
    pts.push_back(pts.front());
    return pts;
}

struct Data {
    std::vector<TPattern> photos;            // 1001 photo samples, 50 x 50
    std::vector<std::vector<TPattern>> regions; // turned samples of a few regions
    ColorTables tables;
};

const Data& TheData()
{
    // Built once on first use with a fixed seed, so every benchmark and every run sees the same
    // photos and regions.
    static const std::unique_ptr<Data> data = [] {
        auto d = std::make_unique<Data>();
        Random rnd(20260402);
        d->photos.reserve(kMaxPhotos);
        for (int i = 0; i < kMaxPhotos; ++i)
            d->photos.push_back(PhotoSample(Picture(rnd, 64, 48), 50));
        const QImage source = Picture(rnd, 1000, 1000);
        // Three regions cut from one 1000 x 1000 source, centred on it with radii of 40 to 300.
        // Only their turned 30 x 30 samples are kept; the preparation log is dropped.
        for (int r = 0; r < 3; ++r) {
            QStringList log;
            const TRegionWork w =
                PrepareRegion(r, Polygon(rnd, 500, 500, rnd.Uniform(40, 300), rnd.Uniform(40, 300)), source, 30, log);
            d->regions.push_back(w.TurnSamples);
        }
        return d;
    }();
    return *data;
}

std::optional<PhotoChoice> Search(const Data& d, std::size_t region, PhotoSearchMode mode, int threads)
{
    PhotoSearchOptions o;
    o.Mode = mode;
    o.Threads = threads;
    // Points at the tables inside the static data, which outlive every search.
    o.Tables = &d.tables;
    return SearchPhotoSamples(d.regions[region], d.photos, o);
}

void BM_RegionSearchReference(benchmark::State& state)
{
    const Data& d = TheData();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Search(d, i++ % d.regions.size(), PhotoSearchMode::Reference, 1));
    // Items are photo and turn pairs, so the rates of all variants compare directly.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kMaxPhotos * kTurnCount);
}
BENCHMARK(BM_RegionSearchReference)->Unit(benchmark::kMillisecond)->Iterations(3);

// Argument: threads (0 = one per processor core).
void BM_RegionSearchFast(benchmark::State& state)
{
    const Data& d = TheData();
    const int threads = int(state.range(0));
    // Checked before timing, for every region. Comparing the optionals also treats two empty
    // results as the same choice.
    for (std::size_t r = 0; r < d.regions.size(); ++r)
        if (Search(d, r, PhotoSearchMode::Fast, threads) != Search(d, r, PhotoSearchMode::Reference, 1)) {
            state.SkipWithError("the fast search chose differently from the reference");
            return;
        }
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Search(d, i++ % d.regions.size(), PhotoSearchMode::Fast, threads));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kMaxPhotos * kTurnCount);
    // For 0, reports the hardware thread count, which the standard library may give as 0 when it
    // cannot tell.
    state.counters["threads"] = threads > 0 ? threads : int(std::thread::hardware_concurrency());
}
// Real time, since the work runs on several threads and the main thread's processor time would
// leave theirs out.
BENCHMARK(BM_RegionSearchFast)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// A region spanning most of a 4000 x 4000 project (frame side about 5,000, photo square about
// 8,300): its six turned samples, and its piece cut from a 2000 x 2000 photo.
struct LargeRegion {
    QImage source;
    std::vector<TPointF> outline;
    QImage photo;
    std::vector<TPattern> photoSamples;
};

const LargeRegion& TheLargeRegion()
{
    static const std::unique_ptr<LargeRegion> data = [] {
        auto d = std::make_unique<LargeRegion>();
        Random rnd(7);
        d->source = Picture(rnd, 4000, 4000);
        // Five corners plus the first one again, spanning nearly the whole 4000 x 4000 source.
        d->outline = {{100, 300}, {3000, 100}, {3900, 2000}, {3500, 3900}, {400, 3600}, {100, 300}};
        d->photo = Picture(rnd, 2000, 2000);
        d->photoSamples.push_back(PhotoSample(d->photo, 50));
        return d;
    }();
    return *data;
}

void BM_PrepareLargeRegion(benchmark::State& state)
{
    const LargeRegion& d = TheLargeRegion();
    for (auto _ : state) {
        // A new log every iteration keeps messages from piling up across iterations.
        QStringList log;
        benchmark::DoNotOptimize(PrepareRegion(0, d.outline, d.source, 30, log));
    }
}
BENCHMARK(BM_PrepareLargeRegion)->Unit(benchmark::kMillisecond);

void BM_CutLargePiece(benchmark::State& state)
{
    const LargeRegion& d = TheLargeRegion();
    QStringList log;
    // The preparation and the search run once, outside the timing. With a single photo sample, the
    // choice can only be that photo, and an empty result skips the bench.
    const TRegionWork w = PrepareRegion(0, d.outline, d.source, 30, log);
    const std::optional<PhotoChoice> choice = SearchPhotoSamples(w.TurnSamples, d.photoSamples);
    if (!choice) {
        state.SkipWithError("no match");
        return;
    }
    QImage mosaic(4000, 4000, QImage::Format_ARGB32);
    // Every iteration draws the same piece onto the same transparent mosaic, so only cutting and
    // drawing are timed.
    mosaic.fill(0);
    for (auto _ : state) {
        const PhotoPiece piece = MakePhotoPiece(w, *choice, d.photoSamples[0], d.photo, 50, 0.5, mosaic.size());
        DrawPhotoPiece(mosaic, piece);
    }
}
BENCHMARK(BM_CutLargePiece)->Unit(benchmark::kMillisecond);

} // namespace
