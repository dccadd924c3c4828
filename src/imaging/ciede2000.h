#pragma once
// CIELAB colours from 8-bit sRGB (D65 white) and the CIEDE2000 colour difference (Sharma, Wu and
// Dalal's formulation), for choosing tiles by what the eye sees rather than by RGB distance.

#include <cstdint>

namespace tess {

struct LabColor {
    double L = 0.0;
    double a = 0.0;
    double b = 0.0;
};

// 8-bit sRGB to CIELAB (D65).
LabColor SrgbToLab(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// CIEDE2000 difference with kL = kC = kH = 1.
double Ciede2000(const LabColor& x, const LabColor& y);

} // namespace tess
