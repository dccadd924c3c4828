#include "imaging/photo_mosaic_run.h"

#include "base/parallel_for.h"
#include "imaging/lab_colour.h"
#include "imaging/paint_pool.h"
#include "imaging/photo_assignment.h"
#include "imaging/photo_search.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tess {

namespace {

// Candidates kept per region when a limit applies: enough that the assignment can trade a region's
// best photo for a near one, few enough that the bound of each search stays tight.
constexpr int kCandidatesPerRegion = 24;

// The colour error in the integer units of the assignment's costs.
constexpr double kCostPerError = 1000.0;

// The cost of each use of a photo after its first, as a share of the regions' mean best error.
constexpr double kRepeatCostShare = 0.2;

struct RegionPlan {
    QPointF centre;
    std::vector<PhotoChoice> candidates; // best first, distinct photos
    std::vector<std::int64_t> costs;     // each candidate's colour error, in kCostPerError units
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

// A region prepared for its piece before the source is let go: its work holds the chosen turn's
// sample alone (none without a choice), LastCount the last turn's Count.
struct KeptRegion {
    TRegionWork Work;
    QStringList Log;
    std::int32_t LastCount = 0;
};

KeptRegion KeepRegion(const TRegionJob& job, const QImage& source, int sampleSize, const std::optional<PhotoChoice>& choice)
{
    KeptRegion k;
    RunOnPaintPool([&] { k.Work = PrepareRegion(job.Index, job.Outline, source, sampleSize, k.Log, false); });
    if (k.Work.TurnSamples.empty())
        return k;
    k.LastCount = k.Work.CurrentSample().Count;
    std::vector<TPattern> turns;
    if (choice)
        turns.push_back(k.Work.TurnSamples.at(std::size_t(choice->Turn)));
    k.Work.TurnSamples = std::move(turns);
    return k;
}

// The kept region as the work of a render: six turns again, the chosen one in its place.
void RestoreRegion(KeptRegion& k, const std::optional<PhotoChoice>& choice, RegionRender& r)
{
    r.Work = std::move(k.Work);
    r.Log = std::move(k.Log);
    if (!r.Work.Valid)
        return;
    std::vector<TPattern> turns(kTurnCount);
    if (choice)
        turns[std::size_t(choice->Turn)] = r.Work.TurnSamples.at(0);
    turns.back().Count = k.LastCount;
    r.Work.TurnSamples = std::move(turns);
}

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
            TRegionWork w;
            RunOnPaintPool([&] { w = PrepareRegion(job.Index, job.Outline, source, params.RegionSampleSize, log, false); });
            RegionPlan& plan = plans[std::size_t(i)];
            if (w.Valid)
                plan.centre = CentreOf(w.Bounds);
            if (w.Valid && w.CurrentSample().Count > 0) {
                std::vector<TPattern> lab;
                const std::span<const TPattern> turns = SearchTurns(w, params.ColourSpace, lab);
                plan.candidates = SearchBestPhotos(RegionSearch(turns), set, keep, perRegion);
                if (limited)
                    for (const PhotoChoice& c : plan.candidates)
                        plan.costs.push_back(std::llround(
                            kCostPerError * ChoiceColourError(turns[std::size_t(c.Turn)], photos[std::size_t(c.Photo)], c.Match)));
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
        // The assignment of least total colour error among the kept candidates under the limit.
        std::vector<std::vector<AssignmentCandidate>> offers(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const RegionPlan& plan = plans[std::size_t(i)];
            for (std::size_t k = 0; k < plan.candidates.size(); ++k)
                offers[std::size_t(i)].push_back({plan.candidates[k].Photo, plan.costs[k]});
        }
        // Every repeat of a photo costs a share of the mean best error, so that a region takes a
        // photo not yet used when it matches nearly as well.
        std::int64_t bestSum = 0;
        for (const int i : order)
            bestSum += *std::min_element(plans[std::size_t(i)].costs.begin(), plans[std::size_t(i)].costs.end());
        const std::int64_t repeatCost = order.empty() ? 0 : std::llround(kRepeatCostShare * double(bestSum) / double(order.size()));
        const std::vector<int> flow = AssignPhotosByFlow(offers, photoCount, params.MaxUses > 0 ? maxUses : 0, repeatCost);
        std::vector<int> uses(static_cast<std::size_t>(photoCount), 0); // taken or set aside by the flow
        for (int i = 0; i < n; ++i)
            if (flow[std::size_t(i)] >= 0)
                ++uses[std::size_t(plans[std::size_t(i)].candidates[std::size_t(flow[std::size_t(i)])].Photo)];

        // The distance is kept region by region, those whose best choice beats their second best
        // by the most first; a region that cannot keep its photo of the flow (or got none) takes
        // its allowed candidate of least error, or else searches the allowed photos.
        const auto regret = [&](int i) {
            const std::vector<PhotoChoice>& c = plans[std::size_t(i)].candidates;
            return c.size() < 2 ? std::int64_t(INT_MAX) : std::int64_t(c[1].Match.MeanScore) - c[0].Match.MeanScore;
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return regret(a) > regret(b); });

        std::vector<std::vector<QPointF>> shownAt(static_cast<std::size_t>(photoCount));
        const double minDist2 = params.MinDistance * params.MinDistance;
        const auto apart = [&](int photo, QPointF centre) {
            if (minDist2 > 0)
                for (const QPointF& c : shownAt[std::size_t(photo)]) {
                    const QPointF d = c - centre;
                    if (d.x() * d.x() + d.y() * d.y() < minDist2)
                        return false;
                }
            return true;
        };
        const auto allowed = [&](int photo, QPointF centre, bool distance) {
            return uses[std::size_t(photo)] < maxUses && (!distance || apart(photo, centre));
        };
        for (const int i : order) {
            if (Stopped(control)) {
                summary.Cancelled = true;
                return summary;
            }
            const RegionPlan& plan = plans[std::size_t(i)];
            std::optional<PhotoChoice> pick;
            if (const int f = flow[std::size_t(i)]; f >= 0) {
                const PhotoChoice& mine = plan.candidates[std::size_t(f)];
                --uses[std::size_t(mine.Photo)]; // set aside for this region; counted again when taken
                if (apart(mine.Photo, plan.centre))
                    pick = mine;
            }
            if (!pick) {
                std::optional<std::size_t> least;
                for (std::size_t k = 0; k < plan.candidates.size(); ++k)
                    if (allowed(plan.candidates[k].Photo, plan.centre, true) && (!least || plan.costs[k] < plan.costs[*least]))
                        least = k;
                if (least)
                    pick = plan.candidates[*least];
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

    // With Planned, what the pieces need of each region is kept while the source is still there.
    std::vector<KeptRegion> kept;
    if (control.Planned) {
        kept.resize(std::size_t(n));
        ParallelFor(
            n,
            [&](int i, int) {
                if (!Stopped(control))
                    kept[std::size_t(i)] = KeepRegion(jobs[std::size_t(i)], source, params.RegionSampleSize, chosen[std::size_t(i)]);
            },
            loop);
        if (Stopped(control)) {
            summary.Cancelled = true;
            return summary;
        }
        control.Planned();
    }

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
                if (kept.empty())
                    r.Work = PrepareRegion(job.Index, job.Outline, source, params.RegionSampleSize, r.Log);
                else
                    RestoreRegion(kept[std::size_t(i)], chosen[std::size_t(i)], r);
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
