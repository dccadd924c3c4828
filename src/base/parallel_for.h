#pragma once
// Parallel loops over an index range with a worker's exception carried back to the caller.

#include <atomic>
#include <functional>

namespace tess {

// One thread per core as the machine reports it, at least one.
int DefaultThreadCount();

struct ParallelForOptions {
    // Worker threads; 0 or less means DefaultThreadCount(). Never more than the number of indices.
    int Threads = 0;
    // Set by the caller (or by the loop, when Poll says stop) to end the hand-out of indices early;
    // bodies already running finish. May be null.
    std::atomic<bool>* Stop = nullptr;
    // When set, the calling thread does no work itself: it asks Poll(done, total) whenever an
    // index finishes and a few times a second meanwhile; a false answer stops the loop. It is the
    // only thread that calls Poll, so Poll may touch what belongs to the caller.
    std::function<bool(int done, int total)> Poll;
};

// Calls body(index, worker) for every index in [0, count), indices handed out one at a time in
// increasing order to whichever worker is free; `worker` is in [0, threads) and lets a body use
// per-worker scratch space. The calling thread takes part unless Poll is set. When a body throws,
// no further index is handed out, every worker is joined, and the first exception is rethrown
// here. Returns the number of indices whose body completed.
int ParallelFor(int count, const std::function<void(int index, int worker)>& body,
                const ParallelForOptions& options = {});

// The number of workers ParallelFor will use for `count` indices with `threads` asked for.
int ParallelWorkerCount(int count, int threads);

} // namespace tess
