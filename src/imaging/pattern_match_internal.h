#pragma once
// Pieces shared by the reference search and the fast search, so both agree on what can be searched
// and on how a result is filled.

#include "imaging/pattern_match.h"

namespace tess::match_detail {

// The region's mask box, when it is a proper box inside the planes.
struct Box {
    std::int32_t minX, minY, w, h;
};
std::optional<Box> RegionBox(const TPattern& region);

// Mask pixels inside the box.
std::int32_t MaskCountInBox(const TPattern& region, const Box& box);

// Whether windows of the box's size fit inside the photo (whose size must lie within the planes).
bool BoxFitsPhoto(const Box& box, const TPattern& photo);

TMatchResult MakeResult(std::int64_t best, std::int32_t count, std::int32_t left, std::int32_t top, const Box& box);

} // namespace tess::match_detail
