#pragma once
// Perceptual matching: samples recoloured in CIE L*a*b* (sRGB, D65 white), so that the sample
// search's squared differences become squared colour distances (CIE 1976) rather than RGB ones.

#include "imaging/pattern.h"

#include <array>
#include <cstdint>

namespace tess {

// The colour of an sRGB pixel as three bytes: L* x 2.55, a* + 128 and b* + 128, each rounded and
// kept within 0..255.
std::array<std::uint8_t, 3> LabBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The sample with its R, G and B planes holding LabBytes of each pixel inside Width x Height and
// its luma plane cleared (lightness is already the first channel); mask, box and counts as they are.
TPattern ToLabPattern(const TPattern& rgb);

} // namespace tess
