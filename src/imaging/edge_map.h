#pragma once
// The edge layer under the drawing: a Sobel gradient over each colour channel, thresholded into
// opaque black edge pixels on a transparent background.

#include <QImage>

#include <cstdint>

namespace tess {

// For every interior pixel of source (the outermost rows and columns are left as the caller
// cleared them): S = sum over R, G and B of truncate(|Sobel gradient|); the target pixel becomes
// 0xFF000000 when S > threshold, otherwise 0x00000000. Pixels outside the target are skipped.
// Callers pass a target of the source's size cleared to 0x01010101, and threshold 100.
void EdgeMap(const QImage& source, QImage& target, std::int32_t threshold);

} // namespace tess
