#pragma once
// The tile shapes of the tile filler and the checks that keep vertex lists Box2D cannot take away
// from it. Box2D (as Debian builds it, with assertions on) aborts the whole program on a polygon
// of more than 8 vertices, on vertices that weld into fewer than 3 points or on a hull without
// area, so every list that does not come from the shape table goes through MakeCheckedPolygon.
//
// Units: the base sizes w, h are cell-plan units (the size boxes); vertices are world units
// (cell-plan units x 0.01) in the body's own coordinates.

#include <box2d/box2d.h>

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tess {

inline constexpr int kFillerShapeCount = 6;
inline constexpr float kMinTileSize = 5.0f;    // smallest base size, cell-plan units
inline constexpr float kMaxTileSize = 1000.0f; // largest base size, cell-plan units
inline constexpr float kDefaultTileSize = 15.0f;

// The combo box items, index = shape index: "Rectangle", "Half Width Rectangle",
// "90-45-45 Triangle", "90-45-45 Small", "Eq. Triangle " and "30-75-75 Triangle".
QStringList FillerShapeNames();

// False for the shapes that use only the width (items 2, 3 and 4): their height box is disabled.
bool ShapeUsesHeight(int shapeIndex);

// Vertices (r cos t_k, r sin t_k) for k = 0..n-1, t_0 = 0 and t_{k+1} = t_k + (2 pi / n as a
// 32-bit float), accumulated in 32-bit floats. Empty unless 3 <= n <= 8.
std::vector<b2Vec2> RegularPolygonVertices(float r, int n);

// Sets `shape` to the regular polygon; false (shape untouched) unless 3 <= n <= 8 and the vertices
// make a polygon Box2D takes.
bool RegularPolygon(b2PolygonShape& shape, float r, int n);

// The vertex list of a tile of the table, in the table's order, before Box2D orders it: boxes
// as (-hx,-hy), (hx,-hy), (hx,hy), (-hx,hy). Unknown indices give the rectangle.
std::vector<b2Vec2> TileShapeVertices(int shapeIndex, float w, float h);

// The polygon of a tile of the table. Throws Error for a base size outside kMinTileSize..kMaxTileSize
// or not finite (smaller tiles would weld into a degenerate polygon).
b2PolygonShape TileShape(int shapeIndex, float w, float h);

// Limits a vertex list must meet before it reaches Box2D.
inline constexpr float kMinPolygonArea = b2_linearSlop * b2_linearSlop; // world units squared
inline constexpr float kMaxPolygonExtent = 1000.0f;                      // world units
// A vertex farther than this many times the polygon's diameter from the body origin makes the
// inertia about the centre cancel out in 32-bit floats, and Box2D aborts when the body turns
// dynamic ("Unfreeze").
inline constexpr float kMaxOriginDistanceRatio = 4.0f;

// Builds a polygon from a vertex list that may come from a file. Returns the polygon, or nothing
// with the reason in `why`, when: fewer than 3 or more than 8 vertices, a vertex not finite, fewer
// than 3 points left after welding points closer than half of b2_linearSlop (as Box2D does), a hull
// with less than kMinPolygonArea or wider than kMaxPolygonExtent, or a vertex too far from the
// origin (see kMaxOriginDistanceRatio). Only the strictly convex hull of the welded points reaches
// Box2D (points on or within a hair of a hull edge are left out), so Box2D's own hull step sees no
// near-collinear points it could order inconsistently.
std::optional<b2PolygonShape> MakeCheckedPolygon(const b2Vec2* vertices, int count, QString* why = nullptr);

} // namespace tess
