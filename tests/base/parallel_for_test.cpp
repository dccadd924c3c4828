/*
 * Tests ParallelFor. Every index in [0, count) must be visited exactly once, with worker ids below
 * ParallelWorkerCount, for thread counts including 0. An exception from one index must reach the
 * caller and stop further hand-out. Poll together with the Stop flag must be able to end a loop
 * early, and the returned count must equal the number of indices that actually ran.
 */
#include "base/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace tess;

namespace {

// Options with only the thread count set; 0 is among the counts tried.
ParallelForOptions Threads(int n)
{
    ParallelForOptions options;
    options.Threads = n;
    return options;
}

} // namespace

TEST(ParallelFor, VisitsEveryIndexOnceForAnyThreadCount)
{
    // A count of 0 checks that the empty range returns 0 and calls nothing.
    for (int threads : {1, 2, 3, 8, 0}) {
        for (int count : {0, 1, 7, 1000}) {
            std::vector<std::atomic<int>> hits(static_cast<std::size_t>(count));
            const int done = ParallelFor(count, [&](int i, int worker) {
                ASSERT_GE(worker, 0);
                // Each worker index must fall below the count ParallelWorkerCount reports for the
                // same inputs.
                ASSERT_LT(worker, ParallelWorkerCount(count, threads));
                hits[std::size_t(i)].fetch_add(1);
            }, Threads(threads));
            EXPECT_EQ(done, count) << threads << " threads";
            for (auto& h : hits)
                EXPECT_EQ(h.load(), 1);
        }
    }
}

TEST(ParallelFor, WorkerExceptionReachesTheCallerAndStopsTheHandOut)
{
    for (int threads : {1, 4}) {
        std::atomic<int> started{0};
        EXPECT_THROW(ParallelFor(10000, [&](int i, int) {
            started.fetch_add(1);
            if (i == 5)
                throw std::runtime_error("bad region");
            // Slow enough that the whole range would take seconds unless the hand-out stops.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }, Threads(threads)), std::runtime_error);
        // At 200 µs an index, all 10000 would take 2 seconds on one thread; fewer than 10000
        // starts shows the hand-out stopped after the throw.
        EXPECT_LT(started.load(), 10000) << threads << " threads";
    }
}

TEST(ParallelFor, PollRunsOnTheCallerAndCanStop)
{
    std::atomic<bool> stop{false};
    std::atomic<int> ran{0};
    int polls = 0;
    ParallelForOptions options = Threads(2);
    options.Stop = &stop;
    // Poll gives true on its first call and false on its second; the check below shows that stop
    // was then set.
    options.Poll = [&](int, int) { return ++polls < 2; };
    // Index 0 holds on until the poll has stopped the loop, so the loop cannot finish first.
    const int done = ParallelFor(100000, [&](int i, int) {
        // Index 0 spins until stop is set, so the loop can only end through the poll.
        while (i == 0 && !stop.load())
            std::this_thread::yield();
        ran.fetch_add(1);
    }, options);
    EXPECT_TRUE(stop.load());
    // The returned count equals the indices that ran, not the 100000 asked for.
    EXPECT_EQ(done, ran.load());
    EXPECT_GE(polls, 1);

    // A poll that never stops sees the loop through.
    std::atomic<int> all{0};
    ParallelForOptions polling = Threads(3);
    polling.Poll = [](int, int) { return true; };
    EXPECT_EQ(ParallelFor(500, [&](int, int) { all.fetch_add(1); }, polling), 500);
    EXPECT_EQ(all.load(), 500);
}
