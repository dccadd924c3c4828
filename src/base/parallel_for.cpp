/*
 * Runs a body over an index range on a pool of threads that each take the next index from one
 * shared atomic counter. Completed indices are counted under a mutex and announced on a condition
 * variable, which a polling caller waits on. The first exception from a body is stored, raises the
 * stop flag so no further index is handed out, and is rethrown after every thread has been joined.
 */
#include "base/parallel_for.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tess {

int DefaultThreadCount()
{
    // hardware_concurrency may report 0 when the count is unknown; the max keeps at least one
    // thread.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

int ParallelWorkerCount(int count, int threads)
{
    if (threads <= 0)
        threads = DefaultThreadCount();
    // Example: count 3 with 8 threads asked for gives 3 workers; count 0 still gives 1.
    return std::clamp(threads, 1, std::max(1, count));
}

int ParallelFor(int count, const std::function<void(int, int)>& body, const ParallelForOptions& options)
{
    if (count <= 0)
        return 0;
    std::atomic<bool> localStop{false};
    // When the caller passes a flag, the loop writes to it, so a failure or a false Poll also sets
    // the caller's flag.
    std::atomic<bool>& stop = options.Stop ? *options.Stop : localStop;
    const int workers = ParallelWorkerCount(count, options.Threads);

    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable wake;
    int finished = 0;
    std::exception_ptr failure;

    auto work = [&](int worker) {
        for (;;) {
            if (stop.load())
                return;
            const int i = next.fetch_add(1);
            if (i >= count)
                return;
            try {
                body(i, worker);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                stop.store(true);
                wake.notify_all();
                return;
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++finished;
            }
            wake.notify_all();
        }
    };

    const bool polling = bool(options.Poll);
    if (workers == 1 && !polling) {
        work(0);
    } else {
        std::vector<std::thread> pool;
        // With Poll the caller only watches, so every worker is a new thread numbered from 0;
        // otherwise the caller is worker 0 and only the rest are spawned.
        const int spawned = polling ? workers : workers - 1;
        pool.reserve(std::size_t(spawned));
        const int first = polling ? 0 : 1;
        try {
            for (int w = first; w < workers; ++w)
                pool.emplace_back(work, w);
        } catch (...) {
            // A thread could not be started, so the ones already running are stopped and joined
            // before the exception leaves; destroying a joinable std::thread would terminate the
            // program.
            stop.store(true);
            for (std::thread& t : pool)
                t.join();
            throw;
        }
        if (!polling) {
            work(0);
        } else {
            int seen = -1;
            for (;;) {
                int done = 0;
                bool failed = false;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    // Wakes when an index finishes or a failure is stored, and otherwise after 50
                    // ms, so Poll still runs a few times a second while long bodies run.
                    wake.wait_for(lock, std::chrono::milliseconds(50), [&] { return finished != seen || failure; });
                    done = finished;
                    failed = bool(failure);
                }
                seen = done;
                if (failed || done >= count || stop.load())
                    break;
                if (!options.Poll(done, count)) {
                    stop.store(true);
                    break;
                }
            }
        }
        for (std::thread& t : pool)
            t.join();
    }
    if (failure)
        std::rethrow_exception(failure);
    return finished;
}

} // namespace tess
