#pragma once
// Photos with transparent areas are flattened over one background colour before they are sampled
// and again before a piece of them is drawn, so that the search matches the very pixels the
// mosaic shows: a photo that is mostly transparent matches as (and is drawn as) mostly white, not
// as whatever colour its transparent pixels happen to hide.

#include "imaging/color.h"

#include <QImage>

namespace tess {

// The colour photos are flattened over: opaque white, the colour a piece shows where the photo
// does not reach.
inline constexpr AlphaColor kPhotoBackground = 0xFFFFFFFFu;

// The picture drawn over kPhotoBackground, as Format_ARGB32 and fully opaque. A picture without
// transparent pixels comes back unchanged (converted to Format_ARGB32).
QImage FlattenPhoto(const QImage& picture);

} // namespace tess
