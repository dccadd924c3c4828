/*
 * Lays tile polygons along a line. The line's base width picks one of eight size classes, the line
 * is sampled into 1000 smoothed points, and a rectangle of that class is placed at the first
 * sample and then each time the distance walked exceeds the class width plus kTileGap. Each tile
 * is built centred on the origin by MakeShape, then moved and turned to the local direction of
 * travel by PlaceShape through a 3 x 3 matrix.
 */
#include "drawing/line_tiles.h"

#include "drawing/line.h"
#include "drawing/smoothing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace tess {

namespace {

// Width and height of each class; the spacing is the width plus kTileGap.
constexpr std::array<TileSize, kTileClassCount> kClassSizes{{
    {10, 10}, {15, 10}, {10, 15}, {15, 15}, {20, 15}, {15, 20}, {20, 20}, {25, 25},
}};
constexpr float kTileGap = 5.0f;
constexpr int kWidestClass = kTileClassCount - 1;

// A 3 x 3 homogeneous transform in single precision, applied to column vectors (x, y, 1).
struct Matrix3 {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    static Matrix3 Translation(float dx, float dy)
    {
        Matrix3 t;
        t.m[0][2] = dx;
        t.m[1][2] = dy;
        return t;
    }
    static Matrix3 Rotation(float angle)
    {
        Matrix3 r;
        const float c = std::cos(angle), s = std::sin(angle);
        r.m[0][0] = c;
        r.m[0][1] = -s;
        r.m[1][0] = s;
        r.m[1][1] = c;
        return r;
    }
    // Ordinary matrix product; when A * B is applied to a vector, B acts first.
    Matrix3 operator*(const Matrix3& o) const
    {
        Matrix3 p;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                p.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
        return p;
    }
    TPointF Apply(TPointF p) const
    {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2], m[1][0] * p.x + m[1][1] * p.y + m[1][2]};
    }
};

// Direction of travel from b to a.
float TravelAngle(TPointF b, TPointF a) { return float(-SegmentAngle(a, b)); }

} // namespace

// Any class outside 0..kWidestClass falls back to the widest, 25 x 25.
TileSize TileSizeOfClass(int tileClass)
{
    if (tileClass < 0 || tileClass > kWidestClass)
        tileClass = kWidestClass;
    return kClassSizes[size_t(tileClass)];
}

int WidthClass(float baseWidth)
{
    // Compared as a double so that a huge or non-finite width never reaches an integer conversion.
    const double whole = std::trunc(double(baseWidth));
    // Each 5 units of width moves up one class: 12.7 truncates to 12, giving class 2 (10 x 15); 35
    // or more, -1 or less, or NaN all give the widest class.
    if (!(whole >= 0.0) || whole >= 5.0 * kWidestClass)
        return kWidestClass;
    return int(whole) / 5;
}

int linewidthToTileID(const Tooline& line) { return WidthClass(line.data.BaseWidth); }

// E.g. class 0 is 10 wide, so tiles are 15 apart.
float TileSpacing(int tileClass) { return TileSizeOfClass(tileClass).Width + kTileGap; }

TtilePoly TileShape(int tileClass)
{
    const TileSize size = TileSizeOfClass(tileClass);
    return MakeShape(size.Width, size.Height, kShapeRectangle);
}

TtilePoly MakeShape(float a, float b, int kind)
{
    TtilePoly shape;
    // Shapes are centred on the origin with a across x and b across y; an unknown kind gives a
    // shape with no points.
    const float ha = a / 2, hb = b / 2;
    auto put = [&shape](float x, float y) { shape.Pts[shape.Count++] = {x, y}; };
    switch (kind) {
    case kShapeRectangle:
        put(-ha, -hb);
        put(ha, -hb);
        put(ha, hb);
        put(-ha, hb);
        break;
    case kShapeDiamond:
        put(0, -hb);
        put(ha, 0);
        put(0, hb);
        put(-ha, 0);
        break;
    case kShapeTriangle:
        put(0, -hb);
        put(ha, hb);
        put(-ha, hb);
        break;
    case kShapeEllipse:
        for (int i = 1; i <= kEllipseShapePoints; ++i) {
            // Ellipse points step by pi/18, 10 degrees, starting at 10 degrees.
            const float u = float(double(i) * kPi / 18.0);
            put(ha * std::cos(u), hb * std::sin(u));
        }
        break;
    default:
        break;
    }
    return shape;
}

TPointF RotateAbout(TPointF p, TPointF centre, float angle)
{
    // Read from right to left: move the centre to the origin, rotate, then move back.
    const Matrix3 m = Matrix3::Translation(centre.x, centre.y) * Matrix3::Rotation(angle) *
                      Matrix3::Translation(-centre.x, -centre.y);
    return m.Apply(p);
}

TtilePoly PlaceShape(const TtilePoly& shape, TPointF centre, float angle)
{
    TtilePoly placed = shape;
    placed.Center = centre;
    // Count is clamped to the Pts array, so a bad count never indexes past it.
    const int n = std::min(std::max(shape.Count, 0), kTilePolyPoints);
    for (int i = 0; i < n; ++i) {
        // Shape points are offsets from the centre; they are moved there and then turned about it.
        const TPointF q{shape.Pts[i].x + centre.x, shape.Pts[i].y + centre.y};
        placed.Pts[i] = RotateAbout(q, centre, angle);
    }
    return placed;
}

double SegmentAngle(TPointF a, TPointF b)
{
    // Horizontal segments are handled apart to avoid dividing by zero: -pi when b lies to the
    // right, else 0.
    if (a.y == b.y)
        return b.x > a.x ? -kPi : 0.0;
    const double t = std::atan((double(b.x) - double(a.x)) / (double(b.y) - double(a.y)));
    // E.g. a=(0,10), b=(0,0): t is 0 and b lies below, giving -pi/2, which TravelAngle negates to
    // pi/2 for travel from (0,0) to (0,10).
    return b.y > a.y ? t + kPi / 2 : t - kPi / 2;
}

void TCPtotiles(Tooline& line, const Tcp1k& mytcp)
{
    const int tileClass = linewidthToTileID(line);
    const float spacing = TileSpacing(tileClass);
    const TtilePoly shape = TileShape(tileClass);
    const Tcpoint* p = mytcp.p;

    // p[0] and p[1] are always read, so the samples must hold a filled curve; LineToTiles only
    // calls this with at least two control points.
    line.AddTile(PlaceShape(shape, p[0].P, TravelAngle(p[0].P, p[1].P)));
    float s = 0.0f;
    // i stops at kSmoothPoints1k - 2 so that p[i + 1] exists for the heading; s is the distance
    // walked since the last tile and resets when one is placed.
    for (int i = 1; i <= kSmoothPoints1k - 2; ++i) {
        s += float(Distance(p[i - 1].P, p[i].P));
        // Tiles stop at kMaxTilesAlongLine here, and AddTile refuses any beyond kMaxLineTiles as
        // well.
        if (s > spacing && line.Tilecount() < kMaxTilesAlongLine) {
            line.AddTile(PlaceShape(shape, p[i].P, TravelAngle(p[i].P, p[i + 1].P)));
            s = 0.0f;
        }
    }
}

void LineToTiles(Tooline& line)
{
    // Tiles are rebuilt from scratch, and LineLength is refreshed even when too few control points
    // leave the line without tiles.
    line.Tiles.clear();
    line.updatelength();
    if (line.data.cpcount < 2)
        return;
    // 24 kB of samples: kept off the stack.
    const auto samples = std::make_unique<Tcp1k>();
    // Head and tail lengths are zero because only the sample positions are used for placing tiles.
    line.GetSmoothPoints1k(0, line.data.cpcount - 1, 0.0, 0.0, 0.0, *samples);
    TCPtotiles(line, *samples);
}

} // namespace tess
