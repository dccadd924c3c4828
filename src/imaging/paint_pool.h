#pragma once
// Painting from threads of one's own.
//
// QPainter's raster engine hands a fill of many spans to Qt's shared thread pool in pieces and
// waits for them, unless the painting thread is itself one of that pool's threads; then it fills
// in place. Many threads of a loop that each paint a little spend more time queueing on the pool
// than filling. RunOnPaintPool runs a piece of painting work on a pool thread as a whole instead.

#include <functional>

namespace tess {

// Runs work on a thread of Qt's shared pool and waits for it; in place when called on such a
// thread or when no pool thread is free. An exception thrown by work is rethrown here.
void RunOnPaintPool(const std::function<void()>& work);

} // namespace tess
