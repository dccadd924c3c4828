#pragma once
// Drawing the tile filler's world and its gravity indicator.
//
// Colours: static bodies blue (0xFF0000FF), filled and outlined; other bodies outlined only, red
// (0xFFFF0000) while they overlap another body, black while awake, green (0xFF00FF00) asleep. The
// boundary's edges are lines in the static colour.

#include <QImage>
#include <QRect>

class QPainter;
class b2Body;

namespace tess {

class TileFiller;

inline constexpr unsigned kFillerStaticColor = 0xFF0000FFu;
inline constexpr unsigned kFillerOverlapColor = 0xFFFF0000u;
inline constexpr unsigned kFillerAwakeColor = 0xFF000000u;
inline constexpr unsigned kFillerAsleepColor = 0xFF00FF00u;

// The colour a body is drawn in (the overlap test only runs for bodies that are not static).
unsigned FillerBodyColor(const b2Body* body);

// Paints the part `exposed` (view pixels) of the world at view scale s: white background, then the
// bodies whose boxes reach into `exposed`, in the world's body order. Bodies wholly outside are
// skipped, overlap tests included, so a large view costs only what is visible.
void PaintFillerWorld(QPainter& painter, const TileFiller& filler, float s, const QRect& exposed);

// The whole view as one bitmap of filler.ViewSize(s) (Format_ARGB32).
QImage DrawFillerWorld(const TileFiller& filler, float s);

// The 128 x 128 direction indicator: white, a line of width 2 from the centre 64 pixels toward
// `angle`, and the outline (width 2) of the ellipse filling the bitmap's bounds.
void DrawGravityIndicator(QImage& bitmap, float angle);

} // namespace tess
