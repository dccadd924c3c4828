#pragma once
// The frame the regions fill: the box of the network's border paths.

#include "base/geometry.h"
#include "crack/crack_network.h"

#include <optional>

namespace tess {

// The bounding box of every border path's points; nullopt when the network has no border path.
std::optional<TRectF> BorderFrame(const CrackNetwork& net);

} // namespace tess
