#pragma once
// Sample matching: slide a region sample's mask box over a photo sample and find the window with
// the smallest sum of squared differences over R, G, B and luma.
//
// FindBestPlacement is the literal exhaustive search through MatchSqDiffTable and serves as the
// reference; PlacementSearch (placement_search.h) returns exactly the same result (same window,
// same tie-breaking, same score) many times faster, and is what the photo mosaic uses.

#include "base/geometry.h"
#include "imaging/color.h"
#include "imaging/pattern.h"

#include <cstdint>
#include <optional>

namespace tess {

// A window in a photo sample, inclusive bounds.
struct MatchWindow {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    friend bool operator==(const MatchWindow&, const MatchWindow&) = default;
};

struct TMatchResult {
    std::int64_t Score = 0;     // smallest sum of squared differences found
    std::int32_t MeanScore = 0; // Score div Count
    std::int32_t Count = 0;     // mask pixels compared at the best window
    MatchWindow Window;
    TPointF Centre;             // ((2 left + w - 1) / 2, (2 top + h - 1) / 2)

    friend bool operator==(const TMatchResult&, const TMatchResult&) = default;
};

// Scores start at this bound: every real sum is below it (at most 100 x 100 pixels x 4 x 255^2).
constexpr std::int64_t kNoMatchScore = 4294967295LL;

// The literal search: every window of the region's box size inside the photo's Width x Height, in
// rows from the top and left to right within a row; ties keep the earlier window. nullopt when
// nothing can be compared: the region's box is inverted or outside the planes, it does not fit in
// the photo, or it holds no mask pixel.
std::optional<TMatchResult> FindBestPlacement(const ColorTables& tables, const TPattern& region, const TPattern& photo);

struct ColorOffset {
    std::int32_t dR = 0;
    std::int32_t dG = 0;
    std::int32_t dB = 0;

    friend bool operator==(const ColorOffset&, const ColorOffset&) = default;
};

// Mean region colour minus mean photo colour over the region's mask, each region pixel paired with
// the photo pixel the match compared it with; divisions truncate toward zero. (0, 0, 0) when the
// region has no mask pixel or the window does not lie inside the photo planes.
ColorOffset MeanColorOffset(const TPattern& region, const TPattern& photo, const TMatchResult& match);

} // namespace tess
