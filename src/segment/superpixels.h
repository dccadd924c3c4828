#pragma once
// Superpixels: a picture cut into about N compact pieces whose borders follow its edges
// (OpenCV's ximgproc module does the cutting; nothing outside this file's .cpp sees OpenCV).

#include "segment/label_map.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>
#include <vector>

namespace tess {

enum class SuperpixelMethod { SLIC, LSC, SEEDS };

struct SuperpixelParams {
    int Pieces = 200; // about this many pieces
    float Compactness = 10.0f; // higher: rounder pieces, lower: borders follow colour more closely
    std::uint64_t Seed = 0; // shifts the starting grid; the same seed gives the same pieces
    SuperpixelMethod Method = SuperpixelMethod::SLIC;
};

// Labels of the pixels of `area` (inside `picture`), not yet renumbered: some labels may be
// unused and a label may cover several unconnected parts. Large pictures are cut on a smaller copy
// and the borders settled again at full size. `stop` is asked between the steps; when it answers
// true the result is empty (Width 0 in both maps). Throws Error for an empty area or a piece count
// below 1. With `smallLabels` the labels come in SmallLabels (half the memory) whenever there are
// few enough of them (always so for the counts Auto Crack asks for), else in Labels as without.
struct SuperpixelResult {
    LabelMap Labels;
    SmallLabelMap SmallLabels;
};
SuperpixelResult ComputeSuperpixels(const QImage& picture, const QRect& area, const SuperpixelParams& params,
                                    const std::function<bool()>& stop = {}, bool smallLabels = false);

// The blurred Lab picture of `area` shrunk to `size` by area averaging, as the superpixels are cut
// on it: 3 bytes a pixel, row by row. `reference` makes it the straightforward way (the whole Lab
// picture, then OpenCV's resize); otherwise it is summed from bands of rows, with the same result.
std::vector<std::uint8_t> ShrunkLabPicture(const QImage& picture, const QRect& area, const QSize& size,
                                           bool reference);

// Parses "slic", "lsc" or "seeds"; the names are what the command line and the dialog show.
bool SuperpixelMethodFromName(const QString& name, SuperpixelMethod& method);
QString SuperpixelMethodName(SuperpixelMethod method);

} // namespace tess
