/*
 * Computes the frame the regions fill as the union of the stored `bound` boxes of all border
 * paths, skipping border paths that hold no points.
 */
#include "crack/border_frame.h"

#include <algorithm>

namespace tess {

std::optional<TRectF> BorderFrame(const CrackNetwork& net)
{
    std::optional<TRectF> frame;
    for (const TcrackPathA& path : net.CrackPaths) {
        if (!path.IsBorder || path.ct <= 0)
            continue;
        // The first border path seeds the box, so its own min/max steps below leave it unchanged;
        // later paths can only widen it.
        if (!frame)
            frame = path.bound;
        frame->Left = std::min(frame->Left, path.bound.Left);
        frame->Top = std::min(frame->Top, path.bound.Top);
        frame->Right = std::max(frame->Right, path.bound.Right);
        frame->Bottom = std::max(frame->Bottom, path.bound.Bottom);
    }
    return frame;
}

} // namespace tess
