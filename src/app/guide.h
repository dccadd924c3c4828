#pragma once
// The composition guide over the canvas: quarter lines, concentric ellipses and sixteen rays from
// the centre, thin and dashed, so that a design can be balanced by eye.

class QPainter;

namespace tess {

inline constexpr unsigned kGuideColor = 0xA0404040;

// Draws the guide for a W x H picture in picture coordinates. The pen is solid again afterwards.
void DrawGuide(QPainter& canvas, int W, int H);

} // namespace tess
