#pragma once
// The crack path record: one polyline of the crack network, in picture pixels.

#include "base/geometry.h"

#include <cstdint>

namespace tess {

inline constexpr int kMaxPathPoints = 200; // point slots of one path
inline constexpr int kMaxCrackPaths = 10000;

struct TcrackPoint {
    TPointF P;
    float Angle = 0.0f; // direction in radians
    float Step = 0.0f;  // 1000 for points of spline, closed-spline, polyline and polygon lines
};
static_assert(sizeof(TcrackPoint) == 16);

struct TcrackPathA {
    TcrackPoint pn[kMaxPathPoints];
    std::int32_t ct = 0;    // points in use, pn[0]..pn[ct-1]
    std::int32_t Level = 0; // split generation; 100 for border paths
    std::int32_t cpid = 0;  // own index in the path table
    std::uint8_t IsBorder = 0;
    std::uint8_t IsSingle = 0;
    TRectF BoundEx; // hit-test box: bound grown by 20
    TRectF bound;   // exact bounding box of pn[0..ct-1]
    std::uint8_t Selected = 0;

    // Clearing sets the counts and flags to 0 and leaves the point slots as they are.
    void Clear()
    {
        ct = 0;
        Level = 0;
        cpid = 0;
        IsBorder = 0;
        IsSingle = 0;
        Selected = 0;
    }
};
static_assert(sizeof(TcrackPathA) == 3252);

} // namespace tess
