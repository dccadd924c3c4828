#pragma once
// Small geometry of automatic filling, in double precision and cell-plan units: vectors, a tile's
// convex polygon with its edge normals and box, the separating-axis gap between two polygons.

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/geometry.h"

namespace tess::fill {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kCellUnitsPerWorld = 100.0; // 1 / kWorldPerCellUnit

struct Vec {
    double x = 0.0;
    double y = 0.0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(double k, Vec a) { return {k * a.x, k * a.y}; }
inline double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
inline double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
inline double Length(Vec a) { return std::sqrt(Dot(a, a)); }
inline Vec Rotated(Vec v, double c, double s) { return {c * v.x - s * v.y, s * v.x + c * v.y}; }

inline double PointSegmentDistance(Vec p, Vec a, Vec b)
{
    const Vec ab = b - a;
    const double len2 = Dot(ab, ab);
    double t = len2 > 0.0 ? Dot(p - a, ab) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return Length(p - (a + t * ab));
}

inline double SegmentSegmentDistance(Vec a, Vec b, Vec c, Vec d)
{
    const double o1 = Cross(b - a, c - a), o2 = Cross(b - a, d - a);
    const double o3 = Cross(d - c, a - c), o4 = Cross(d - c, b - c);
    if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
        return 0.0; // a proper crossing; touching cases give a zero end-point distance below
    return std::min({PointSegmentDistance(a, c, d), PointSegmentDistance(b, c, d), PointSegmentDistance(c, a, b),
                     PointSegmentDistance(d, a, b)});
}

// A convex polygon with its outward edge normals and its box.
struct Poly {
    int n = 0;
    std::array<Vec, b2_maxPolygonVertices> v{};
    std::array<Vec, b2_maxPolygonVertices> nrm{}; // outward unit normal of the edge v[i] -> v[i+1]
    Vec lo, hi;
};

inline void UpdateBox(Poly& p)
{
    p.lo = {kInf, kInf};
    p.hi = {-kInf, -kInf};
    for (int i = 0; i < p.n; ++i) {
        p.lo = {std::min(p.lo.x, p.v[i].x), std::min(p.lo.y, p.v[i].y)};
        p.hi = {std::max(p.hi.x, p.v[i].x), std::max(p.hi.y, p.v[i].y)};
    }
}

// The tile's polygon at angle 0 about its body origin, in cell-plan units.
inline Poly BasePoly(const b2PolygonShape& shape)
{
    Poly p;
    p.n = shape.m_count;
    for (int i = 0; i < p.n; ++i)
        p.v[i] = {double(shape.m_vertices[i].x) * kCellUnitsPerWorld, double(shape.m_vertices[i].y) * kCellUnitsPerWorld};
    double area2 = 0.0;
    for (int i = 0; i < p.n; ++i)
        area2 += Cross(p.v[i], p.v[(i + 1) % p.n]);
    const double sign = area2 >= 0.0 ? 1.0 : -1.0;
    for (int i = 0; i < p.n; ++i) {
        const Vec e = p.v[(i + 1) % p.n] - p.v[i];
        const double len = Length(e);
        p.nrm[i] = {sign * e.y / len, -sign * e.x / len};
    }
    UpdateBox(p);
    return p;
}

inline double PolyArea(const Poly& p)
{
    double area2 = 0.0;
    for (int i = 0; i < p.n; ++i)
        area2 += Cross(p.v[i], p.v[(i + 1) % p.n]);
    return std::fabs(area2) / 2.0;
}

inline Poly Placed(const Poly& base, Vec centre, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    Poly p;
    p.n = base.n;
    for (int i = 0; i < p.n; ++i) {
        p.v[i] = Rotated(base.v[i], c, s) + centre;
        p.nrm[i] = Rotated(base.nrm[i], c, s);
    }
    UpdateBox(p);
    return p;
}

inline bool InsideConvex(const Poly& p, Vec q)
{
    for (int i = 0; i < p.n; ++i)
        if (Dot(p.nrm[i], q - p.v[i]) > 0.0)
            return false;
    return true;
}

// The largest gap along an edge normal of either polygon (negative when they overlap). Never more
// than the true distance between them, so "at least g" is a safe test.
inline double Separation(const Poly& a, const Poly& b)
{
    double best = -kInf;
    for (int i = 0; i < a.n; ++i) {
        double m = kInf;
        for (int k = 0; k < b.n; ++k)
            m = std::min(m, Dot(a.nrm[i], b.v[k]));
        best = std::max(best, m - Dot(a.nrm[i], a.v[i]));
    }
    for (int j = 0; j < b.n; ++j) {
        double m = kInf;
        for (int k = 0; k < a.n; ++k)
            m = std::min(m, Dot(b.nrm[j], a.v[k]));
        best = std::max(best, m - Dot(b.nrm[j], b.v[j]));
    }
    return best;
}

inline bool Apart(const Poly& a, const Poly& b, double g)
{
    if (a.hi.x + g <= b.lo.x || b.hi.x + g <= a.lo.x || a.hi.y + g <= b.lo.y || b.hi.y + g <= a.lo.y)
        return true;
    return Separation(a, b) >= g;
}

} // namespace tess::fill
