/*
 * Finds the photos whose best window matches a region, given as several turned samples, with the
 * lowest mean score. PhotoSearchSet holds the packed library plus each photo's channel ranges and
 * mean RGB. RegionSearch holds, for each turn, prefix sums of the mask pixels' value histograms.
 * Best visits photos nearest the region's mean colour first and keeps a top list ordered by
 * ChoiceKey; the worst entry of that list bounds every later Find, and the range bound skips turns
 * outright. SearchBestPhotos splits this work over threads, and SearchReference is the exhaustive
 * search.
 */
#include "imaging/photo_search.h"

#include "base/parallel_for.h"

#include <algorithm>
#include <limits>

namespace tess {

namespace {

constexpr std::uint64_t kNoKey = std::numeric_limits<std::uint64_t>::max();

// The largest score a match of photo p, turn t and `count` mask pixels may have to come before
// the key `bound`, as a strict limit: mean scores are Score div count, so a mean below m means a
// Score below m x count, and a mean of at most m a Score below (m + 1) x count.
std::int64_t LimitFor(std::uint64_t bound, int p, int t, std::int64_t count)
{
    if (bound == kNoKey)
        return kNoMatchScore;
    const std::int64_t m = std::int64_t(bound >> 32);
    const std::uint64_t boundRest = bound & 0xFFFFFFFFu;
    const std::uint64_t mine = ChoiceKey(0, p, t);
    return mine < boundRest ? (m + 1) * count : m * count;
}

// Squared distances of values below lo and above hi to the range, from the prefix sums.
std::int64_t OutsideRange(const std::array<std::int64_t, 257>& n, const std::array<std::int64_t, 257>& s1,
                          const std::array<std::int64_t, 257>& s2, int lo, int hi)
{
    // Index v of each prefix array covers the values below v, so the sum of (lo - v)^2 for v < lo
    // expands to n·lo² - 2·lo·s1 + s2. Two pixels at 10 with lo = 12 give 288 - 480 + 200 = 8. The
    // values above hi are the totals at 256 minus the prefix at hi + 1.
    const std::int64_t below = n[std::size_t(lo)] * lo * lo - 2 * lo * s1[std::size_t(lo)] + s2[std::size_t(lo)];
    const std::int64_t cn = n[256] - n[std::size_t(hi) + 1];
    const std::int64_t c1 = s1[256] - s1[std::size_t(hi) + 1];
    const std::int64_t c2 = s2[256] - s2[std::size_t(hi) + 1];
    const std::int64_t above = c2 - 2 * hi * c1 + cn * hi * hi;
    return below + above;
}

bool ValidSize(const TPattern& p)
{
    return p.Width >= 0 && p.Width <= kPatternSide && p.Height >= 0 && p.Height <= kPatternSide;
}

} // namespace

std::uint64_t ChoiceKey(std::int32_t mean, int photo, int turn)
{
    // The mean sits in the high 32 bits, with the photo and three bits of turn below it, so keys
    // order by mean, then by photo, then by turn.
    return std::uint64_t(std::uint32_t(mean)) << 32 | std::uint64_t(std::uint32_t(photo)) << 3 | std::uint64_t(turn & 7);
}

TPhotoRange PhotoRange(const TPattern& photo)
{
    TPhotoRange r;
    r.lo.fill(255);
    r.hi.fill(0);
    // A photo that is empty or outside the allowed size gets the full range 0..255, whose lower
    // bound is 0, so the range test never skips it.
    if (!ValidSize(photo) || photo.Width == 0 || photo.Height == 0) {
        r.lo.fill(0);
        r.hi.fill(255);
        return r;
    }
    const auto widen = [&](std::size_t c, std::uint8_t v) {
        r.lo[c] = std::min(r.lo[c], v);
        r.hi[c] = std::max(r.hi[c], v);
    };
    for (int x = 0; x < photo.Width; ++x)
        for (int y = 0; y < photo.Height; ++y) {
            widen(0, photo.R[x][y]);
            widen(1, photo.G[x][y]);
            widen(2, photo.B[x][y]);
            widen(3, photo.L[x][y]);
        }
    return r;
}

PhotoSearchSet::PhotoSearchSet(std::span<const TPattern> photos, int threads)
    : packed_(photos, BestPlacementKernel(), threads), ranges_(photos.size()), means_(photos.size())
{
    ParallelForOptions options;
    options.Threads = threads;
    // Each index writes only its own slots of ranges_ and means_, so the workers never write to
    // the same place.
    ParallelFor(int(photos.size()), [&](int i, int) {
        const TPattern& p = photos[std::size_t(i)];
        ranges_[std::size_t(i)] = PhotoRange(p);
        std::array<double, 3> mean{};
        if (ValidSize(p) && p.Width > 0 && p.Height > 0) {
            std::array<std::int64_t, 3> sum{};
            for (int x = 0; x < p.Width; ++x)
                for (int y = 0; y < p.Height; ++y) {
                    sum[0] += p.R[x][y];
                    sum[1] += p.G[x][y];
                    sum[2] += p.B[x][y];
                }
            for (int c = 0; c < 3; ++c)
                mean[std::size_t(c)] = double(sum[std::size_t(c)]) / (double(p.Width) * p.Height);
        }
        means_[std::size_t(i)] = mean;
    }, options);
}

RegionSearch::RegionSearch(std::span<const TPattern> turns)
{
    turns_.resize(turns.size());
    bool haveMean = false;
    for (std::size_t t = 0; t < turns.size(); ++t) {
        const TPattern& s = turns[t];
        Turn& turn = turns_[t];
        // A turn without mask pixels, or one its search cannot use, keeps no search, and Best
        // skips it.
        if (s.Count <= 0)
            continue;
        turn.search.emplace(s);
        if (!turn.search->Searchable()) {
            turn.search.reset();
            continue;
        }
        // Histograms of the mask pixels in the box (the pixels every window compares).
        std::array<std::array<std::int64_t, 256>, 4> hist{};
        std::array<std::int64_t, 3> sum{};
        std::int64_t count = 0;
        for (int x = s.MinX; x <= s.MaxX; ++x)
            for (int y = s.MinY; y <= s.MaxY; ++y) {
                if (s.Mask[x][y] == 0)
                    continue;
                ++hist[0][s.R[x][y]];
                ++hist[1][s.G[x][y]];
                ++hist[2][s.B[x][y]];
                ++hist[3][s.L[x][y]];
                sum[0] += s.R[x][y];
                sum[1] += s.G[x][y];
                sum[2] += s.B[x][y];
                ++count;
            }
        // Entry v + 1 adds the histogram count at v: three pixels of value 10 add 3 to n, 30 to s1
        // and 300 to s2 from index 11 on.
        for (std::size_t c = 0; c < 4; ++c)
            for (std::size_t v = 0; v < 256; ++v) {
                const std::int64_t k = hist[c][v], iv = std::int64_t(v);
                turn.n[c][v + 1] = turn.n[c][v] + k;
                turn.s1[c][v + 1] = turn.s1[c][v] + k * iv;
                turn.s2[c][v + 1] = turn.s2[c][v] + k * iv * iv;
            }
        // The region's mean RGB comes from the first usable turn that has mask pixels; it only
        // orders the photos.
        if (!haveMean && count > 0) {
            for (std::size_t c = 0; c < 3; ++c)
                meanColour_[c] = double(sum[c]) / double(count);
            haveMean = true;
        }
    }
}

// Best treats this as a score that no window of the photo can go below for this turn.
std::int64_t RegionSearch::LowerBound(int t, const std::array<std::uint8_t, 4>& lo, const std::array<std::uint8_t, 4>& hi) const
{
    const Turn& turn = turns_[std::size_t(t)];
    std::int64_t sum = 0;
    for (std::size_t c = 0; c < 4; ++c)
        sum += OutsideRange(turn.n[c], turn.s1[c], turn.s2[c], lo[c], hi[c]);
    return sum;
}

std::vector<int> RegionSearch::PhotoOrder(const PhotoSearchSet& set) const
{
    // Photos are sorted by the squared distance of their mean RGB to the region's mean, with ties
    // going to the lower index, so good matches fill the kept list early and tighten its bound.
    std::vector<std::pair<double, int>> d(std::size_t(set.Size()));
    for (int p = 0; p < set.Size(); ++p) {
        const std::array<double, 3>& m = set.Mean(p);
        double s = 0;
        for (std::size_t c = 0; c < 3; ++c)
            s += (m[c] - meanColour_[c]) * (m[c] - meanColour_[c]);
        d[std::size_t(p)] = {s, p};
    }
    std::sort(d.begin(), d.end());
    std::vector<int> order;
    order.reserve(d.size());
    for (const auto& e : d)
        order.push_back(e.second);
    return order;
}

std::vector<PhotoChoice> RegionSearch::Best(const PhotoSearchSet& set, std::span<const int> order, int keep,
                                             const std::vector<bool>* allowed) const
{
    keep = std::max(1, keep);
    std::vector<std::pair<std::uint64_t, PhotoChoice>> top; // best first, distinct photos
    top.reserve(std::size_t(keep) + 1);
    for (const int p : order) {
        if (p < 0 || p >= set.Size() || (allowed && !(*allowed)[std::size_t(p)]))
            continue;
        const placement_detail::PhotoView& view = set.Packed().View(p);
        const TPhotoRange& range = set.Range(p);
        std::uint64_t photoKey = kNoKey;
        PhotoChoice photoBest;
        for (int t = 0; t < int(turns_.size()); ++t) {
            const Turn& turn = turns_[std::size_t(t)];
            if (!turn.search || !turn.search->Fits(view.width, view.height))
                continue;
            // The bound is the lower of the worst kept key (once keep photos are held) and this
            // photo's best so far, so a turn matters only if it beats both.
            const std::uint64_t bound = std::min(std::ssize(top) == keep ? top.back().first : kNoKey, photoKey);
            // A limit of 0 or less arises when the bound's mean is 0 and this key orders after it;
            // nothing can then come first.
            const std::int64_t limit = LimitFor(bound, p, t, turn.search->Count());
            // Every window of this turn scores at least the bound: nothing here can come first.
            if (limit <= 0 || LowerBound(t, range.lo, range.hi) >= limit)
                continue;
            // Find is given the strict limit, so any match it returns beats both keys in the bound
            // and simply replaces photoBest.
            const std::optional<TMatchResult> m = turn.search->Find(view, limit);
            if (!m)
                continue;
            photoKey = ChoiceKey(m->MeanScore, p, t);
            photoBest = {p, t, *m};
        }
        if (photoKey == kNoKey)
            continue;
        // Inserting at upper_bound keeps the list sorted, and trimming it back to keep drops its
        // worst entry.
        const auto at = std::upper_bound(top.begin(), top.end(), photoKey, [](std::uint64_t k, const auto& e) { return k < e.first; });
        top.insert(at, {photoKey, photoBest});
        if (std::ssize(top) > keep)
            top.pop_back();
    }
    std::vector<PhotoChoice> out;
    out.reserve(top.size());
    for (const auto& e : top)
        out.push_back(e.second);
    return out;
}

std::vector<PhotoChoice> SearchBestPhotos(const RegionSearch& region, const PhotoSearchSet& set, int keep, int threads,
                                           const std::vector<bool>* allowed)
{
    const std::vector<int> order = region.PhotoOrder(set);
    // A thread's share should hold enough photos for its bound to tighten.
    constexpr int kMinPhotosPerThread = 8;
    // Shares are capped so that each gets at least 8 photos: 50 photos with 16 workers available
    // give min(16, 6) = 6 shares.
    const int shares = std::min(ParallelWorkerCount(set.Size(), threads), std::max(1, set.Size() / kMinPhotosPerThread));
    if (shares <= 1)
        return region.Best(set, order, keep, allowed);
    std::vector<std::vector<int>> dealt(static_cast<std::size_t>(shares));
    // Photos are dealt round-robin from the colour order, so each share also begins near the
    // region's mean.
    for (std::size_t i = 0; i < order.size(); ++i)
        dealt[i % std::size_t(shares)].push_back(order[i]);
    // Each share keeps its own best keep. Any photo in the overall best keep is among its share's
    // best keep, so merging the shares and cutting back to keep loses nothing.
    std::vector<std::vector<PhotoChoice>> found(static_cast<std::size_t>(shares));
    ParallelForOptions options;
    options.Threads = shares;
    ParallelFor(
        shares, [&](int i, int) { found[std::size_t(i)] = region.Best(set, dealt[std::size_t(i)], keep, allowed); }, options);
    std::vector<PhotoChoice> all;
    for (const std::vector<PhotoChoice>& f : found)
        all.insert(all.end(), f.begin(), f.end());
    std::sort(all.begin(), all.end(), [](const PhotoChoice& a, const PhotoChoice& b) { return ChoiceKey(a) < ChoiceKey(b); });
    if (std::ssize(all) > keep)
        all.resize(std::size_t(std::max(1, keep)));
    return all;
}

namespace {

// Tries every photo with every turn that has mask pixels, with no bound. Only a strictly lower
// mean replaces the best, so ties go to the lower photo and then the lower turn, as ChoiceKey
// orders them.
std::optional<PhotoChoice> SearchReference(std::span<const TPattern> turns, std::span<const TPattern> photos, const ColorTables& tables)
{
    std::int32_t bestMean = kNoMeanScore;
    std::optional<PhotoChoice> best;
    for (std::size_t p = 0; p < photos.size(); ++p) {
        for (std::size_t t = 0; t < turns.size(); ++t) {
            if (turns[t].Count <= 0)
                continue;
            const std::optional<TMatchResult> m = FindBestPlacement(tables, turns[t], photos[p]);
            if (m && m->MeanScore < bestMean) {
                bestMean = m->MeanScore;
                best = PhotoChoice{int(p), int(t), *m};
            }
        }
    }
    return best;
}

} // namespace

std::optional<PhotoChoice> SearchPhotoSamples(std::span<const TPattern> turns, std::span<const TPattern> photos,
                                               const PhotoSearchOptions& options)
{
    if (options.Mode == PhotoSearchMode::Reference) {
        if (options.Tables)
            return SearchReference(turns, photos, *options.Tables);
        const ColorTables tables;
        return SearchReference(turns, photos, tables);
    }
    // The set and the region search are built for this call alone, and only the single best choice
    // is kept; there is none when no window matches.
    const PhotoSearchSet set(photos);
    const RegionSearch region(turns);
    const std::vector<PhotoChoice> best = SearchBestPhotos(region, set, 1, options.Threads);
    if (best.empty())
        return std::nullopt;
    return best.front();
}

} // namespace tess
