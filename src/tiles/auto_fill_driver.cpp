// The all-regions driver of automatic filling: regions packed on worker threads through
// ParallelFor, each into its own slot, so the result is the same whatever the thread count; a
// worker's error comes back to the caller.

#include "tiles/auto_fill.h"

#include "base/error.h"
#include "base/parallel_for.h"

#include <algorithm>
#include <atomic>

namespace tess {

std::vector<RegionPacking> PackRegions(const AutoFiller& filler, const CrackNetwork& net, const std::vector<int>& regions,
                                       const AutoFillProgress& progress, int threads)
{
    std::vector<int> list;
    if (regions.empty()) {
        for (int k = 0; k < net.RegionCount(); ++k)
            list.push_back(k);
    } else {
        for (int k : regions) {
            if (k < 0 || k >= net.RegionCount())
                throw Error(QStringLiteral("region %1 does not exist: there are %2 regions").arg(k).arg(net.RegionCount()));
            if (std::find(list.begin(), list.end(), k) == list.end())
                list.push_back(k);
        }
    }
    const int total = int(list.size());
    std::vector<RegionPacking> out(list.size());
    if (total == 0)
        return out;

    std::atomic<bool> stop{false};
    ParallelForOptions options;
    options.Threads = threads;
    options.Stop = &stop;
    const bool alone = ParallelWorkerCount(total, threads) == 1;
    if (!alone && progress) {
        // The callback is asked from this thread only: when a region is done, and a few times a
        // second meanwhile, so that a large region can be cancelled too.
        options.Poll = [&](int done, int all) { return progress(done, all); };
    }
    ParallelFor(
        total,
        [&](int i, int) {
            const int k = list[size_t(i)];
            AutoFillProgress inner = [&](int, int) { return !stop.load(); };
            if (alone && progress) {
                // On the calling thread alone: the callback is asked inside each region as well.
                if (!progress(i, total)) {
                    stop = true;
                    return;
                }
                inner = [&, i](int, int) {
                    if (!progress(i, total))
                        stop = true;
                    return !stop.load();
                };
            }
            out[size_t(i)] = filler.Pack(net.CrackRegions[size_t(k)], k, inner, NestedRegions(net, k));
        },
        options);
    if (!stop && progress && !progress(total, total))
        stop = true;
    if (stop) {
        for (RegionPacking& p : out) {
            p.Tiles.clear();
            p.Cancelled = true;
        }
    }
    return out;
}

AutoFillSummary AutoFillRegions(const CrackNetwork& net, const std::vector<int>& regions, CellPlan& plan,
                                const AutoFillParams& params, const AutoFillProgress& progress, int threads)
{
    const AutoFiller filler(params);
    const std::vector<RegionPacking> packings = PackRegions(filler, net, regions, progress, threads);
    for (const RegionPacking& p : packings)
        if (p.Cancelled) {
            AutoFillSummary summary;
            summary.Cancelled = true;
            return summary;
        }
    return CommitPackings(net, packings, plan, params);
}

} // namespace tess
