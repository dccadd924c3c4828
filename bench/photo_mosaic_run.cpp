// Choosing photos for a whole mosaic: 1,000 regions of a 2000 x 1500 picture against a full
// library of 1,001 photos, with no variety limit.
//
// BM_ChooseRegionByRegion is the earlier way, kept here as the baseline: regions one after the
// other, each region's photos dealt to the threads in chunks, every photo packed again for every
// region, the best mean so far shared between the threads. BM_ChooseWholeRun is PlanPhotoMosaic:
// the library packed once, regions spread over the threads, the most promising photos first,
// photos or turns skipped by their exact colour-range bound and windows by their exact cell bound.
// The earlier search packs each photo without cell sums (PreparedPhoto), so it runs as it did.
// Both prepare the regions' samples the
// same way and must choose the same photo, turn and window for every region; the bench stops with
// an error otherwise. Argument: threads.
//
// The two baselines that matter: BM_ChooseRegionByRegion/8 against BM_ChooseWholeRun/8 (the speed
// up), and BM_ChooseWholeRun/1 against BM_ChooseWholeRun/8 (the thread scaling).

#include "base/random.h"
#include "imaging/photo_library.h"
#include "imaging/photo_mosaic.h"
#include "imaging/photo_mosaic_run.h"
#include "imaging/placement_search.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

using namespace tess;

QColor RandomColour(Random& rnd) { return QColor(int(rnd.Below(256)), int(rnd.Below(256)), int(rnd.Below(256))); }

QImage Picture(Random& rnd, int w, int h, int shapes)
{
    QImage img(w, h, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient grad(0, 0, w, h * rnd.Uniform());
    grad.setColorAt(0, RandomColour(rnd));
    grad.setColorAt(1, RandomColour(rnd));
    p.fillRect(img.rect(), grad);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < shapes; ++i) {
        p.setBrush(RandomColour(rnd));
        p.drawEllipse(QPointF(rnd.Uniform(0, w), rnd.Uniform(0, h)), rnd.Uniform(2, w / 6.0), rnd.Uniform(2, h / 6.0));
    }
    return img;
}

struct Data {
    QImage source; // 2000 x 1500
    std::vector<TRegionJob> jobs; // 40 x 25 jittered cells
    PhotoLibContent library;     // 1001 samples
};

const Data& TheData()
{
    static const std::unique_ptr<Data> data = [] {
        auto d = std::make_unique<Data>();
        Random rnd(20261217);
        d->source = Picture(rnd, 2000, 1500, 400);
        for (int i = 0; i < kMaxPhotos; ++i) {
            d->library.Samples.push_back(PhotoSample(Picture(rnd, 64, 48, 6), 50));
            d->library.Paths << QStringLiteral("photo%1.png").arg(i);
        }
        // Corner points of a 41 x 26 grid, moved at random; each cell a quadrilateral.
        const int cols = 40, rows = 25;
        const double cw = 2000.0 / cols, ch = 1500.0 / rows;
        std::vector<TPointF> corners;
        for (int y = 0; y <= rows; ++y)
            for (int x = 0; x <= cols; ++x) {
                const bool edgeX = x == 0 || x == cols, edgeY = y == 0 || y == rows;
                corners.push_back({float(x * cw + (edgeX ? 0 : rnd.Uniform(-0.3, 0.3) * cw)),
                                   float(y * ch + (edgeY ? 0 : rnd.Uniform(-0.3, 0.3) * ch))});
            }
        const auto at = [&](int x, int y) { return corners[std::size_t(y * (cols + 1) + x)]; };
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                d->jobs.push_back({y * cols + x, {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1), at(x, y)}});
        return d;
    }();
    return *data;
}

// The earlier search of one region, as it was: chunks of four photos handed to the threads in
// increasing order, each photo packed for the region, the smallest mean shared between threads.
struct Best {
    std::int32_t mean = kNoMeanScore;
    int photo = -1;
    int turn = -1;
    TMatchResult match;
    bool Before(const Best& o) const
    {
        if (mean != o.mean)
            return mean < o.mean;
        if (photo != o.photo)
            return photo < o.photo;
        return turn < o.turn;
    }
};

std::optional<PhotoChoice> SearchRegionAsBefore(std::span<const TPattern> turns, std::span<const TPattern> photos, int threads)
{
    std::vector<std::optional<PlacementSearch>> searches(turns.size());
    for (std::size_t t = 0; t < turns.size(); ++t)
        if (turns[t].Count > 0)
            searches[t].emplace(turns[t]);
    constexpr int kPhotosPerChunk = 4;
    const int photoCount = int(photos.size());
    std::atomic<int> nextChunk{0};
    std::atomic<std::int32_t> sharedMean{kNoMeanScore};
    const auto work = [&](Best& best) {
        for (;;) {
            const int first = nextChunk.fetch_add(kPhotosPerChunk);
            if (first >= photoCount)
                return;
            const int last = std::min(photoCount, first + kPhotosPerChunk);
            for (int p = first; p < last; ++p) {
                const PreparedPhoto prepared(photos[std::size_t(p)]);
                for (std::size_t t = 0; t < searches.size(); ++t) {
                    const std::optional<PlacementSearch>& s = searches[t];
                    if (!s || !s->Searchable())
                        continue;
                    const std::int64_t n = s->Count();
                    const std::int64_t limit = std::min(std::int64_t(best.mean) * n, (std::int64_t(sharedMean.load()) + 1) * n);
                    const std::optional<TMatchResult> m = s->Find(prepared, limit);
                    if (!m || m->MeanScore >= best.mean)
                        continue;
                    best = {m->MeanScore, p, int(t), *m};
                    std::int32_t seen = sharedMean.load();
                    while (best.mean < seen && !sharedMean.compare_exchange_weak(seen, best.mean)) {
                    }
                }
            }
        }
    };
    const int n = std::clamp(threads, 1, std::max(1, (photoCount + kPhotosPerChunk - 1) / kPhotosPerChunk));
    std::vector<Best> bests(static_cast<std::size_t>(n));
    std::vector<std::thread> pool;
    for (int i = 1; i < n; ++i)
        pool.emplace_back(work, std::ref(bests[std::size_t(i)]));
    work(bests[0]);
    for (std::thread& th : pool)
        th.join();
    Best best;
    for (const Best& b : bests)
        if (b.photo >= 0 && (best.photo < 0 || b.Before(best)))
            best = b;
    if (best.photo < 0)
        return std::nullopt;
    return PhotoChoice{best.photo, best.turn, best.match};
}

std::vector<std::optional<PhotoChoice>> ChooseRegionByRegion(const Data& d, int threads)
{
    std::vector<std::optional<PhotoChoice>> out;
    for (const TRegionJob& job : d.jobs) {
        QStringList log;
        const TRegionWork w = PrepareRegion(job.Index, job.Outline, d.source, 30, log);
        out.push_back(w.Valid && w.CurrentSample().Count > 0 ? SearchRegionAsBefore(w.TurnSamples, d.library.Samples, threads)
                                                             : std::nullopt);
    }
    return out;
}

std::vector<std::optional<PhotoChoice>> ChooseWholeRun(const Data& d, int threads)
{
    PhotoMosaicParams params;
    TPhotoMosaicRunControl control;
    control.Threads = threads;
    return PlanPhotoMosaic(d.jobs, d.source, d.library, params, control).Choices;
}

const std::vector<std::optional<PhotoChoice>>& Expected()
{
    static const std::vector<std::optional<PhotoChoice>> expected = ChooseRegionByRegion(TheData(), 8);
    return expected;
}

// Processor time of the whole process (every thread, user and system), in seconds.
double ProcessCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// Runs `choose` once per iteration, timed; the choices are checked against the expected ones
// outside the timed part. Counters: the processor time of all threads during the timed part
// ("cpu_s") and its ratio to the real time ("busy_cores"): on a machine shared with other work the
// real time says little, while a busy_cores close to the thread count shows the threads never wait.
template <class Choose>
void RunChoices(benchmark::State& state, const Choose& choose, const char* mismatch)
{
    const Data& d = TheData();
    const int threads = int(state.range(0));
    const auto& expected = Expected(); // made before the clock starts
    double cpu = 0, real = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu0 = ProcessCpuSeconds();
        const auto choices = choose(d, threads);
        cpu += ProcessCpuSeconds() - cpu0;
        real += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        const bool same = choices == expected;
        state.ResumeTiming();
        if (!same) {
            state.SkipWithError(mismatch);
            return;
        }
    }
    state.counters["threads"] = threads;
    state.counters["cpu_s"] = cpu;
    state.counters["busy_cores"] = real > 0 ? cpu / real : 0.0;
}

void BM_ChooseRegionByRegion(benchmark::State& state)
{
    RunChoices(state, ChooseRegionByRegion, "the earlier search chose differently with another thread count");
}
BENCHMARK(BM_ChooseRegionByRegion)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ChooseWholeRun(benchmark::State& state)
{
    RunChoices(state, ChooseWholeRun, "the whole-run search chose differently from the region-by-region search");
}
BENCHMARK(BM_ChooseWholeRun)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
