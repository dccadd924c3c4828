#include "imaging/photo_mosaic_run.h"

#include "base/parallel_for.h"
#include "imaging/lab_colour.h"
#include "imaging/photo_search.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tess {

namespace {

// Candidates kept per region when a limit applies: enough that most regions find an allowed one
// among them, few enough that the bound of each search stays tight.
constexpr int kCandidatesPerRegion = 12;

struct RegionPlan {
    QPointF centre;
    std::vector<PhotoChoice> candidates; // best first, distinct photos
};

bool Stopped(const TPhotoMosaicRunControl& control) { return control.Cancel && control.Cancel->load(); }

// The turns as searched: the region's own samples, or (Lab) recoloured copies kept in `lab`.
std::span<const TPattern> SearchTurns(const TRegionWork& w, MatchColourSpace space, std::vector<TPattern>& lab)
{
    if (space == MatchColourSpace::Rgb)
        return w.TurnSamples;
    lab.clear();
    lab.reserve(w.TurnSamples.size());
    for (const TPattern& t : w.TurnSamples)
        lab.push_back(ToLabPattern(t));
    return lab;
}

QPointF CentreOf(const TRectF& b) { return {(double(b.Left) + b.Right) / 2.0, (double(b.Top) + b.Bottom) / 2.0}; }

} // namespace

double ChoiceColourError(const TPattern& a, const TPattern& b, const TMatchResult& match)
{
    if (a.Count <= 0 || a.MinX < 0 || a.MinY < 0 || a.MaxX >= kPatternSide || a.MaxY >= kPatternSide)
        return 0;
    std::int64_t sum = 0, n = 0;
    for (int x = a.MinX; x <= a.MaxX; ++x)
        for (int y = a.MinY; y <= a.MaxY; ++y) {
            if (a.Mask[x][y] == 0)
                continue;
            const int bx = x - a.MinX + match.Window.Left, by = y - a.MinY + match.Window.Top;
            if (bx < 0 || by < 0 || bx >= kPatternSide || by >= kPatternSide)
                continue;
            const int dr = a.R[x][y] - b.R[bx][by], dg = a.G[x][y] - b.G[bx][by], db = a.B[x][y] - b.B[bx][by];
            sum += dr * dr + dg * dg + db * db;
            ++n;
        }
    return n > 0 ? std::sqrt(double(sum) / double(n)) : 0.0;
}

TPhotoMosaicPlan PlanPhotoMosaic(std::span<const TRegionJob> jobs, const QImage& source, const PhotoLibContent& library,
                                 const PhotoMosaicParams& params, const TPhotoMosaicRunControl& control)
{
    TPhotoMosaicPlan summary;
    const int n = int(jobs.size());
    const int photoCount = library.Count();
    const bool limited = params.MaxUses > 0 || params.MinDistance > 0;
    const int keep = limited ? std::clamp(kCandidatesPerRegion, 1, std::max(1, photoCount)) : 1;
    const int threads = control.Threads > 0 ? control.Threads : DefaultThreadCount();
    ParallelForOptions loop;
    loop.Threads = threads;

    // The library, packed once for the run (and recoloured once for perceptual matching).
    std::vector<TPattern> labPhotos;
    if (params.ColourSpace == MatchColourSpace::Lab) {
        labPhotos.resize(library.Samples.size());
        ParallelFor(
            int(labPhotos.size()), [&](int i, int) { labPhotos[std::size_t(i)] = ToLabPattern(library.Samples[std::size_t(i)]); }, loop);
    }
    const std::span<const TPattern> photos = params.ColourSpace == MatchColourSpace::Lab ? std::span<const TPattern>(labPhotos)
                                                                                          : std::span<const TPattern>(library.Samples);
    const PhotoSearchSet set(photos, threads);

    // Every region's candidates, the regions spread over the threads; a range of fewer regions
    // than threads deals each region's photos over the threads left.
    const int perRegion = n > 0 && n < threads ? std::max(1, threads / n) : 1;
    std::vector<RegionPlan> plans(static_cast<std::size_t>(n));
    std::atomic<int> searched{0};
    ParallelFor(
        n,
        [&](int i, int) {
            if (Stopped(control))
                return;
            const TRegionJob& job = jobs[std::size_t(i)];
            QStringList log;
            const TRegionWork w = PrepareRegion(job.Index, job.Outline, source, params.RegionSampleSize, log, false);
            RegionPlan& plan = plans[std::size_t(i)];
            if (w.Valid)
                plan.centre = CentreOf(w.Bounds);
            if (w.Valid && w.CurrentSample().Count > 0) {
                std::vector<TPattern> lab;
                const std::span<const TPattern> turns = SearchTurns(w, params.ColourSpace, lab);
                plan.candidates = SearchBestPhotos(RegionSearch(turns), set, keep, perRegion);
            }
            const int done = searched.fetch_add(1) + 1;
            if (control.Searched)
                control.Searched(done, n);
        },
        loop);
    if (Stopped(control)) {
        summary.Cancelled = true;
        return summary;
    }

    // Assignment.
    std::vector<std::optional<PhotoChoice>>& chosen = summary.Choices;
    chosen.resize(std::size_t(n));
    if (!limited) {
        for (int i = 0; i < n; ++i)
            if (!plans[std::size_t(i)].candidates.empty())
                chosen[std::size_t(i)] = plans[std::size_t(i)].candidates.front();
    } else {
        std::vector<int> order;
        for (int i = 0; i < n; ++i)
            if (!plans[std::size_t(i)].candidates.empty())
                order.push_back(i);
        const int searchable = int(order.size());
        int maxUses = INT_MAX;
        if (params.MaxUses > 0) {
            maxUses = std::max(params.MaxUses, (searchable + photoCount - 1) / std::max(1, photoCount));
            summary.MaxUses = maxUses;
        }
        const auto regret = [&](int i) {
            const std::vector<PhotoChoice>& c = plans[std::size_t(i)].candidates;
            return c.size() < 2 ? std::int64_t(INT_MAX) : std::int64_t(c[1].Match.MeanScore) - c[0].Match.MeanScore;
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return regret(a) > regret(b); });

        std::vector<int> uses(static_cast<std::size_t>(photoCount), 0);
        std::vector<std::vector<QPointF>> shownAt(static_cast<std::size_t>(photoCount));
        const double minDist2 = params.MinDistance * params.MinDistance;
        const auto allowed = [&](int photo, QPointF centre, bool distance) {
            if (uses[std::size_t(photo)] >= maxUses)
                return false;
            if (distance && minDist2 > 0)
                for (const QPointF& c : shownAt[std::size_t(photo)]) {
                    const QPointF d = c - centre;
                    if (d.x() * d.x() + d.y() * d.y() < minDist2)
                        return false;
                }
            return true;
        };
        for (const int i : order) {
            if (Stopped(control)) {
                summary.Cancelled = true;
                return summary;
            }
            const RegionPlan& plan = plans[std::size_t(i)];
            std::optional<PhotoChoice> pick;
            for (const PhotoChoice& c : plan.candidates)
                if (allowed(c.Photo, plan.centre, true)) {
                    pick = c;
                    break;
                }
            if (!pick) {
                // None of the kept candidates is allowed: search the allowed photos.
                const TRegionJob& job = jobs[std::size_t(i)];
                QStringList log;
                const TRegionWork w = PrepareRegion(job.Index, job.Outline, source, params.RegionSampleSize, log, false);
                std::vector<TPattern> lab;
                const RegionSearch region(SearchTurns(w, params.ColourSpace, lab));
                for (const bool distance : {true, false}) {
                    std::vector<bool> mask(static_cast<std::size_t>(photoCount));
                    bool any = false;
                    for (int p = 0; p < photoCount; ++p)
                        any |= (mask[std::size_t(p)] = allowed(p, plan.centre, distance));
                    if (!any)
                        continue;
                    const std::vector<PhotoChoice> found = SearchBestPhotos(region, set, 1, threads, &mask);
                    if (!found.empty()) {
                        pick = found.front();
                        break;
                    }
                }
                if (!pick)
                    pick = plan.candidates.front();
            }
            chosen[std::size_t(i)] = pick;
            ++uses[std::size_t(pick->Photo)];
            shownAt[std::size_t(pick->Photo)].push_back(plan.centre);
        }
    }
    return summary;
}

TPhotoMosaicSummary RenderPhotoMosaic(std::span<const TRegionJob> jobs, const QImage& source, const PhotoLibContent& library,
                                      QSize targetSize, const PhotoMosaicParams& params, const TPhotoMosaicRunControl& control)
{
    TPhotoMosaicSummary summary;
    summary.Photos = library.Count();
    const TPhotoMosaicPlan plan = PlanPhotoMosaic(jobs, source, library, params, control);
    summary.MaxUses = plan.MaxUses;
    if (plan.Cancelled) {
        summary.Cancelled = true;
        return summary;
    }
    const std::vector<std::optional<PhotoChoice>>& chosen = plan.Choices;
    const int n = int(jobs.size());
    const int photoCount = library.Count();
    const int threads = control.Threads > 0 ? control.Threads : DefaultThreadCount();
    ParallelForOptions loop;
    loop.Threads = threads;

    // The pieces, a batch of regions at a time over the threads, handed over in order.
    std::vector<int> shown(static_cast<std::size_t>(photoCount), 0);
    double errorSum = 0;
    const int batch = std::max(1, 2 * ParallelWorkerCount(n, threads));
    for (int start = 0; start < n; start += batch) {
        if (Stopped(control)) {
            summary.Cancelled = true;
            break;
        }
        const int count = std::min(batch, n - start);
        std::vector<RegionRender> renders(static_cast<std::size_t>(count));
        ParallelFor(
            count,
            [&](int j, int) {
                const int i = start + j;
                const TRegionJob& job = jobs[std::size_t(i)];
                RegionRender& r = renders[std::size_t(j)];
                r.Work = PrepareRegion(job.Index, job.Outline, source, params.RegionSampleSize, r.Log);
                if (!r.Work.Valid || r.Work.CurrentSample().Count <= 0)
                    return;
                if (!chosen[std::size_t(i)]) {
                    r.Log << QStringLiteral("region %1: no photo sample is large enough for it").arg(job.Index);
                    return;
                }
                r.Choice = chosen[std::size_t(i)];
                CutChosenPiece(r, library, targetSize, params);
            },
            loop);
        for (RegionRender& r : renders) {
            if (r.Choice) {
                const PhotoChoice& c = *r.Choice;
                ++summary.Regions;
                ++shown[std::size_t(c.Photo)];
                errorSum += ChoiceColourError(r.Work.TurnSamples.at(std::size_t(c.Turn)), library.Samples.at(std::size_t(c.Photo)), c.Match);
                if (!r.PhotoError.isEmpty()) {
                    ++summary.UndrawnRegions;
                    const QString path = library.Paths.value(c.Photo);
                    if (!summary.MissingPhotos.contains(path))
                        summary.MissingPhotos << path;
                }
            }
            if (control.Rendered)
                control.Rendered(r);
        }
    }
    for (int p = 0; p < photoCount; ++p) {
        const int k = shown[std::size_t(p)];
        summary.DistinctPhotos += k > 0 ? 1 : 0;
        if (k > summary.LargestRepeat) {
            summary.LargestRepeat = k;
            summary.LargestRepeatPhoto = p;
        }
    }
    summary.MeanColourError = summary.Regions > 0 ? errorSum / summary.Regions : 0.0;
    return summary;
}

QStringList SummaryLines(const TPhotoMosaicSummary& s, int requestedMaxUses)
{
    QStringList lines;
    if (requestedMaxUses > 0 && s.MaxUses > requestedMaxUses)
        lines << QStringLiteral("max uses raised from %1 to %2 so that every region gets a photo").arg(requestedMaxUses).arg(s.MaxUses);
    QString repeat = QString::number(s.LargestRepeat);
    if (s.LargestRepeatPhoto >= 0)
        repeat += QStringLiteral(" (photo %1)").arg(s.LargestRepeatPhoto);
    lines << QStringLiteral("photos used %1 of %2, largest repeat %3, mean colour error %4")
                 .arg(s.DistinctPhotos)
                 .arg(s.Photos)
                 .arg(repeat)
                 .arg(s.MeanColourError, 0, 'f', 2);
    return lines;
}

} // namespace tess
