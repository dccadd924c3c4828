#include "imaging/paint_pool.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <exception>

namespace tess {

void RunOnPaintPool(const std::function<void()>& work)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool || pool->contains(QThread::currentThread())) {
        work();
        return;
    }
    QSemaphore done;
    std::exception_ptr error;
    const bool started = pool->tryStart([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        done.release();
    });
    // With no pool thread free now, queueing would only wait longer than painting here.
    if (!started) {
        work();
        return;
    }
    done.acquire();
    if (error)
        std::rethrow_exception(error);
}

} // namespace tess
