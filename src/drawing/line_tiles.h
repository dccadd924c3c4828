#pragma once
// Tiles laid along a line: a row of small rectangular outlines, each centred on the line's curve
// and turned to follow it, spaced by the line's width class. Also the polygon routines that build,
// move and turn the outlines.

#include "base/geometry.h"
#include "drawing/tile_poly.h"

namespace tess {

class Tooline;
struct Tcp1k;

// Tiles LineToTiles lays at most (the line itself has one slot more).
inline constexpr int kMaxTilesAlongLine = 100;
// Width classes 0..kTileClassCount-1, chosen from the whole millimetres of the base width.
inline constexpr int kTileClassCount = 8;

enum TileShapeKind : int {
    kShapeRectangle = 0, // the only kind laid along lines
    kShapeDiamond = 1,
    kShapeTriangle = 2,
    kShapeEllipse = 3,   // 36 points
};
inline constexpr int kEllipseShapePoints = 36;

// Tile width (along the line) and height (across it) of a width class, in pixels.
struct TileSize {
    float Width = 0.0f;
    float Height = 0.0f;
};
TileSize TileSizeOfClass(int tileClass);

// Width class of a base width in millimetres: Trunc(w) 0-4 -> 0, 5-9 -> 1, ... 30-34 -> 6, and
// class 7 for 35 and above, for negative widths and for a width that is not a number.
int WidthClass(float baseWidth);
// The width class of the line's BaseWidth.
int linewidthToTileID(const Tooline& line);
// Distance between tile centres along the line: the tile width plus 5 pixels.
float TileSpacing(int tileClass);
// The centred rectangle of a width class.
TtilePoly TileShape(int tileClass);

// A centred outline (Center (0,0), Reserved zero) of width a along x and height b along y. Kinds
// are TileShapeKind; any other kind gives an outline of no points.
TtilePoly MakeShape(float a, float b, int kind);
// The outline moved so that its centre is `centre`, then turned about it by `angle` radians.
TtilePoly PlaceShape(const TtilePoly& shape, TPointF centre, float angle);
// p turned about centre by angle (radians; a positive angle turns from +x towards +y).
TPointF RotateAbout(TPointF p, TPointF centre, float angle);
// The angle that turns a tile sitting on b to look towards a; its negation is the direction of
// travel from b to a, atan2(a - b) in (-pi, pi], 0 when the points coincide.
double SegmentAngle(TPointF a, TPointF b);

// Appends tiles along 1000 smoothed points: one on the first point, then one each time the
// distance covered since the last tile exceeds the spacing, up to kMaxTilesAlongLine tiles.
void TCPtotiles(Tooline& line, const Tcp1k& mytcp);
// Replaces the line's tiles: measures it, samples it into 1000 points and lays the tiles. A line
// with fewer than two control points ends with no tiles.
void LineToTiles(Tooline& line);

} // namespace tess
