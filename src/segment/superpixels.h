#pragma once
// Superpixels: a picture cut into about N compact pieces whose borders follow its edges
// (OpenCV's ximgproc module does the cutting; nothing outside this file's .cpp sees OpenCV).

#include "segment/label_map.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>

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
// true the result is empty (Width 0). Throws Error for an empty area or a piece count below 1.
struct SuperpixelResult {
    LabelMap Labels;
};
SuperpixelResult ComputeSuperpixels(const QImage& picture, const QRect& area, const SuperpixelParams& params,
                                    const std::function<bool()>& stop = {});

// Parses "slic", "lsc" or "seeds"; the names are what the command line and the dialog show.
bool SuperpixelMethodFromName(const QString& name, SuperpixelMethod& method);
QString SuperpixelMethodName(SuperpixelMethod method);

} // namespace tess
