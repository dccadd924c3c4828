#pragma once
// Plain geometry records shared by every subsystem: single-precision points and rectangles in
// picture pixels (origin top-left, y downward).

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tess {

struct TPointF {
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const TPointF&, const TPointF&) = default;
};
static_assert(sizeof(TPointF) == 8);

struct TRectF {
    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;

    friend bool operator==(const TRectF&, const TRectF&) = default;

    // Left <= x < Right and Top <= y < Bottom.
    bool Contains(TPointF p) const { return Left <= p.x && p.x < Right && Top <= p.y && p.y < Bottom; }

    // Moves Left and Top by -d and Right and Bottom by +d.
    TRectF Grown(float d) const { return {Left - d, Top - d, Right + d, Bottom + d}; }

    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
};
static_assert(sizeof(TRectF) == 16);

// 32-bit ARGB colour word: alpha in the top byte.
using AlphaColor = std::uint32_t;

constexpr double kPi = 3.14159265358979323846;

// Angle of point a seen from point b: the direction that points from b to a, in radians.
inline double AngleOf(TPointF a, TPointF b)
{
    return std::atan2(double(a.y) - double(b.y), double(a.x) - double(b.x));
}

inline double Distance(TPointF a, TPointF b)
{
    return std::hypot(double(a.x) - double(b.x), double(a.y) - double(b.y));
}

// Two values are equal when |a - b| <= max(|a|, |b|) * 1.25e-6 (or, when that bound is 0,
// |a - b| <= 6.25e-37): the single-precision "same value" test.
inline bool SameValue(float a, float b)
{
    const float bound = std::max(std::fabs(a), std::fabs(b)) * 1.25e-6f;
    const float diff = std::fabs(a - b);
    if (bound == 0.0f)
        return diff <= 6.25e-37f;
    return diff <= bound;
}

inline bool PointsEqual(TPointF a, TPointF b) { return SameValue(a.x, b.x) && SameValue(a.y, b.y); }

// Round half to even, as the program's "round" is everywhere.
inline long long RoundHalfEven(double v) { return static_cast<long long>(std::nearbyint(v)); }

} // namespace tess
