#pragma once
// Whole-bitmap operations shared by the photo mosaic, the samples and the tile mosaic. Every bitmap
// is a QImage in Format_ARGB32 (a bitmap in another format is converted first); none of these
// reads or writes files.

#include "imaging/color.h"

#include <QImage>

#include <cstdint>

namespace tess {

// Every pixel's R, G and B move by dR, dG and dB, clamped to 0..255; alpha is kept.
void OffsetRGB(QImage& bitmap, std::int32_t dR, std::int32_t dG, std::int32_t dB);

// Average colour of the bitmap reduced to 8 x 8 by ScaleToFill: over all 64 pixels, or over the
// inner 6 x 6 when centreOnly. A = 255, L = float luma. An empty bitmap averages to black.
TColor5 AverageColor(const QImage& bitmap, bool centreOnly);

// The mask's blue channel becomes the target's alpha; where it is 0 the target pixel becomes
// 0x00000000. Covers the part of the mask that lies inside the target.
void MaskToAlpha(const QImage& mask, QImage& target);

// Turns the picture about its centre by angle radians (positive is clockwise on screen, y down) and
// grows the canvas to the truncated bounding box of the turned picture; uncovered corners are
// transparent. An angle of exactly 0, or one that is not finite, leaves the bitmap as it is.
void RotateBitmap(QImage& bitmap, float angle);

// target := source stretched to width x height with smooth resampling. source may be target.
void StretchBitmap(const QImage& source, QImage& target, std::int32_t width, std::int32_t height);

// target := the centre part of source that has the aspect ratio of width x height, stretched to
// width x height with smooth resampling. source may be target.
void ScaleToFill(const QImage& source, QImage& target, std::int32_t width, std::int32_t height);

// The source rectangle ScaleToFill draws from, as left, top, right, bottom in source pixels.
struct FillCrop {
    float Left, Top, Right, Bottom;
};
FillCrop ScaleToFillCrop(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width, std::int32_t height);

// Moves the picture by (dx, dy) inside its own bounds; uncovered area becomes opaque white and what
// moves past an edge is lost.
void ShiftBitmap(QImage& bitmap, std::int32_t dx, std::int32_t dy);

// The bitmap as Format_ARGB32 (shared, not copied, when it already is).
QImage ToArgb32(const QImage& bitmap);

} // namespace tess
