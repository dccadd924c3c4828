// Painting work handed to Qt's shared pool: run once, on a pool thread when called from outside
// the pool, in place from inside it, and a thrown error comes back to the caller.
#include "imaging/paint_pool.h"

#include "base/error.h"

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tess {
namespace {

TEST(PaintPool, WorkRunsOnceOnAPoolThreadAndItsErrorComesBack)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->waitForDone();
    int runs = 0;
    bool onPool = false;
    RunOnPaintPool([&] {
        ++runs;
        onPool = pool->contains(QThread::currentThread());
    });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(onPool);

    EXPECT_THROW(RunOnPaintPool([] { throw Error(QStringLiteral("region sample side 0 lies outside 1..100")); }), Error);

    // From a pool thread, in place; from a thread of one's own while every pool thread is taken,
    // in place too rather than queued behind them.
    std::atomic<bool> inPlace{false};
    pool->start([&] {
        const QThread* self = QThread::currentThread();
        RunOnPaintPool([&] { inPlace = QThread::currentThread() == self; });
    });
    pool->waitForDone();
    EXPECT_TRUE(inPlace);

    std::atomic<bool> release{false};
    std::atomic<int> started{0};
    const int busy = pool->maxThreadCount();
    for (int i = 0; i < busy; ++i)
        pool->start([&] {
            ++started;
            while (!release)
                QThread::msleep(1);
        });
    while (started < busy)
        QThread::msleep(1);
    std::atomic<bool> ranHere{false}, done{false};
    std::thread caller([&] {
        const std::thread::id self = std::this_thread::get_id();
        RunOnPaintPool([&] { ranHere = std::this_thread::get_id() == self; });
        done = true;
    });
    // Work queued behind the busy threads would wait for them: give it a few seconds, then let
    // them go so that the test ends either way.
    for (int ms = 0; ms < 5000 && !done; ++ms)
        QThread::msleep(1);
    release = true;
    caller.join();
    pool->waitForDone();
    EXPECT_TRUE(ranHere);
}

} // namespace
} // namespace tess
