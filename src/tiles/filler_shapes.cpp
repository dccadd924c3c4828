/*
 * Builds Box2D polygons for tiles: six table shapes sized from a base width and height, regular
 * polygons, and a checked path for any vertex list. TileShape gets vertices from
 * TileShapeVertices, gives the rectangles straight to SetAsBox and every other shape to
 * MakeCheckedPolygon. MakeCheckedPolygon welds, hulls and bounds the points in double precision
 * before Box2D sees them.
 */
#include "tiles/filler_shapes.h"

#include "base/error.h"
#include "base/geometry.h"

#include <algorithm>
#include <cmath>

namespace tess {

QStringList FillerShapeNames()
{
    return {QStringLiteral("Rectangle"),         QStringLiteral("Half Width Rectangle"),
            QStringLiteral("90-45-45 Triangle"), QStringLiteral("90-45-45 Small"),
            QStringLiteral("Eq. Triangle "),     QStringLiteral("30-75-75 Triangle")};
}

bool ShapeUsesHeight(int shapeIndex)
{
    // Items 2, 3 and 4 take only w; every other index, unknown ones included, reports that it uses
    // the height.
    return !(shapeIndex == 2 || shapeIndex == 3 || shapeIndex == 4);
}

std::vector<b2Vec2> RegularPolygonVertices(float r, int n)
{
    std::vector<b2Vec2> v;
    if (n < 3 || n > b2_maxPolygonVertices)
        return v;
    // The step is formed in double but summed as a 32-bit float, so later vertices carry
    // accumulated rounding; n = 4, r = 1 gives points near (1,0), (0,1), (-1,0), (0,-1).
    const float step = float(2.0 * kPi / n);
    float theta = 0.0f;
    for (int k = 0; k < n; ++k) {
        v.push_back({float(double(r) * std::cos(double(theta))), float(double(r) * std::sin(double(theta)))});
        theta += step;
    }
    return v;
}

bool RegularPolygon(b2PolygonShape& shape, float r, int n)
{
    const std::vector<b2Vec2> v = RegularPolygonVertices(r, n);
    if (v.empty())
        return false;
    const auto polygon = MakeCheckedPolygon(v.data(), int(v.size()));
    if (!polygon)
        return false;
    shape = *polygon;
    return true;
}

namespace {

std::vector<b2Vec2> BoxVertices(float hx, float hy) { return {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}}; }

// Half-extent or vertex coordinate: the product is formed in double and stored as a 32-bit float.
float Times(float a, double f) { return float(double(a) * f); }

double Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b)
{
    // Twice the signed area of triangle o, a, b: positive when a to b turns counter-clockwise
    // about o, zero when collinear; for o = (0,0), a = (1,0), b = (0,1) it is 1.
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

double Dist(const b2Vec2& a, const b2Vec2& b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

} // namespace

std::vector<b2Vec2> TileShapeVertices(int shapeIndex, float w, float h)
{
    // g is the base width in world units: w = 15 gives g = 0.15, the unit the triangles below are
    // laid out in.
    const float g = float(double(w) * 0.01);
    switch (shapeIndex) {
    case 1:
        // Half extents of a quarter and a half of the world size: w = 15, h = 15 gives a box 0.075
        // wide and 0.15 high.
        return BoxVertices(Times(w, 0.0025), Times(h, 0.005));
    case 2:
        return {{-g / 2, -g / 2}, {g / 2, g / 2}, {-g / 2, g / 2}};
    case 3:
        return {{0.0f, -g / 4}, {g / 2, g / 4}, {-g / 2, g / 4}};
    case 4:
        return RegularPolygonVertices(Times(w, 0.0057735), 3);
    case 5:
        return {{0.0f, Times(g, -0.46593)}, {Times(g, 0.25882), Times(g, 0.5)}, {Times(g, -0.25882), Times(g, 0.5)}};
    default:
        return BoxVertices(Times(w, 0.005), Times(h, 0.005));
    }
}

b2PolygonShape TileShape(int shapeIndex, float w, float h)
{
    auto sizeOk = [](float s) { return std::isfinite(s) && s >= kMinTileSize && s <= kMaxTileSize; };
    if (!sizeOk(w) || !sizeOk(h))
        throw Error(QStringLiteral("tile size %1 x %2 is outside %3..%4")
                        .arg(double(w))
                        .arg(double(h))
                        .arg(double(kMinTileSize))
                        .arg(double(kMaxTileSize)));
    const std::vector<b2Vec2> v = TileShapeVertices(shapeIndex, w, h);
    b2PolygonShape shape;
    // These are the same indices TileShapeVertices answers with a box, negative ones included, so
    // v has four entries here.
    if (shapeIndex < 2 || shapeIndex >= kFillerShapeCount) {
        // Both rectangles: v[2] is the corner (hx, hy).
        shape.SetAsBox(v[2].x, v[2].y);
        return shape;
    }
    QString why;
    const auto polygon = MakeCheckedPolygon(v.data(), int(v.size()), &why);
    if (!polygon)
        throw Error(QStringLiteral("tile shape %1 of size %2: %3").arg(shapeIndex).arg(double(w)).arg(why));
    return *polygon;
}

std::optional<b2PolygonShape> MakeCheckedPolygon(const b2Vec2* vertices, int count, QString* why)
{
    auto refuse = [why](const QString& reason) -> std::optional<b2PolygonShape> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (count < 3 || count > b2_maxPolygonVertices)
        return refuse(QStringLiteral("%1 vertices; a polygon has 3 to %2").arg(count).arg(b2_maxPolygonVertices));
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y))
            return refuse(QStringLiteral("vertex %1 is not a finite number").arg(i));

    // Weld as Box2D does, with a little margin so that Box2D's own 32-bit test never merges two of
    // the points that are handed over.
    const double weld = 0.5 * double(b2_linearSlop) * 1.01;
    std::vector<b2Vec2> pts;
    // Each vertex is kept only when it is at least the weld distance from every point kept so far,
    // so the first of a cluster survives; with at most eight points the quadratic scan stays
    // small.
    for (int i = 0; i < count; ++i) {
        bool unique = true;
        for (const b2Vec2& q : pts)
            if (Dist(vertices[i], q) < weld) {
                unique = false;
                break;
            }
        if (unique)
            pts.push_back(vertices[i]);
    }
    if (pts.size() < 3)
        return refuse(QStringLiteral("the vertices weld into %1 points").arg(pts.size()));

    // Convex hull, counter-clockwise (monotone chain), collinear points dropped.
    std::sort(pts.begin(), pts.end(), [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        // A clockwise or straight turn (Cross <= 0) pops the last point, so collinear points never
        // stay. For (0,0), (1,0), (0,1), sorted as (0,0), (0,1), (1,0), the lower chain pops (0,1)
        // and keeps (0,0), (1,0).
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0.0)
            --k;
        hull[k++] = pts[i];
    }
    // The upper chain walks back from the second-to-last point, and t keeps it from popping into
    // the lower chain. In the example it adds (0,1) then (0,0), giving (0,0), (1,0), (0,1), (0,0),
    // whose repeated end the resize drops.
    for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0.0)
            --k;
        hull[k++] = pts[i];
    }
    hull.resize(k > 0 ? k - 1 : 0);

    // Drop hull points that turn by less than about a millionth of a radian: in 32-bit floats
    // their side of the neighbouring edge is a coin toss.
    bool dropped = true;
    while (dropped && hull.size() >= 3) {
        dropped = false;
        for (size_t i = 0; i < hull.size(); ++i) {
            const b2Vec2& a = hull[(i + hull.size() - 1) % hull.size()];
            const b2Vec2& b = hull[i];
            const b2Vec2& c = hull[(i + 1) % hull.size()];
            // Cross equals |ab| times |bc| times the sine of the turn at b, so this compares that
            // sine with one millionth; after an erase the scan restarts because the neighbours
            // have changed.
            if (Cross(a, b, c) <= 1e-6 * Dist(a, b) * Dist(b, c)) {
                hull.erase(hull.begin() + std::ptrdiff_t(i));
                dropped = true;
                break;
            }
        }
    }
    if (hull.size() < 3)
        return refuse(QStringLiteral("the vertices lie on one line"));

    double area = 0.0;
    double diameter = 0.0;
    for (size_t i = 0; i < hull.size(); ++i) {
        area += Cross({0.0f, 0.0f}, hull[i], hull[(i + 1) % hull.size()]) / 2.0;
        for (size_t j = i + 1; j < hull.size(); ++j)
            diameter = std::max(diameter, Dist(hull[i], hull[j]));
    }
    if (area < double(kMinPolygonArea))
        return refuse(QStringLiteral("the polygon's area %1 is below %2").arg(area).arg(double(kMinPolygonArea)));
    if (diameter > double(kMaxPolygonExtent))
        return refuse(QStringLiteral("the polygon is %1 units wide; at most %2").arg(diameter).arg(double(kMaxPolygonExtent)));
    // Every vertex must lie within four diameters of the origin: a tile 0.15 across passes only if
    // no vertex is more than 0.6 from its body origin.
    for (const b2Vec2& v : hull)
        if (Dist(v, {0.0f, 0.0f}) > double(kMaxOriginDistanceRatio) * diameter)
            return refuse(QStringLiteral("the polygon lies too far from its body's origin"));

    b2PolygonShape shape;
    shape.Set(hull.data(), int(hull.size()));
    return shape;
}

} // namespace tess
