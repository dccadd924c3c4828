/*
 * Recolours samples in CIE L*a*b* stored as bytes. LabBytes decodes sRGB through a 256-entry
 * linear table built once, goes through XYZ scaled by the D65 white and packs L*, a* and b* into
 * bytes; ToLabPattern applies it to every pixel of a sample's colour planes.
 */
#include "imaging/lab_colour.h"

#include <algorithm>
#include <cmath>

namespace tess {

namespace {

// sRGB channel byte -> linear light.
const std::array<double, 256>& LinearTable()
{
    // As a function-local static it is built on the first call, and C++ runs that initialisation
    // once, even across threads.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[std::size_t(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

double LabF(double t)
{
    constexpr double d = 6.0 / 29.0;
    // This is the same curve as the epsilon and kappa form: (6/29)^3 = 216/24389 and 1/(3
    // (6/29)^2) = 841/108.
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}

std::uint8_t ToByte(double v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

} // namespace

std::array<std::uint8_t, 3> LabBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const std::array<double, 256>& lin = LinearTable();
    const double R = lin[r], G = lin[g], B = lin[b];
    // sRGB to XYZ, divided by the D65 white point.
    const double x = (0.4124564 * R + 0.3575761 * G + 0.1804375 * B) / 0.95047;
    const double y = 0.2126729 * R + 0.7151522 * G + 0.0721750 * B;
    const double z = (0.0193339 * R + 0.1191920 * G + 0.9503041 * B) / 1.08883;
    const double fx = LabF(x), fy = LabF(y), fz = LabF(z);
    const double L = 116 * fy - 16, A = 500 * (fx - fy), Bb = 200 * (fy - fz);
    // Example: black gives L* = 0 and a* = b* = 0, so the bytes are {0, 128, 128}; white's
    // lightness of 100 becomes 255.
    return {ToByte(L * 2.55), ToByte(A + 128), ToByte(Bb + 128)};
}

TPattern ToLabPattern(const TPattern& rgb)
{
    TPattern lab = rgb;
    // Clamping keeps any Width or Height inside the planes; pixels beyond them stay as copied from
    // rgb.
    const int w = std::clamp(rgb.Width, 0, kPatternSide), h = std::clamp(rgb.Height, 0, kPatternSide);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            // Every pixel in the area is converted, masked or not; the planes are indexed [x][y].
            const std::array<std::uint8_t, 3> c = LabBytes(rgb.R[x][y], rgb.G[x][y], rgb.B[x][y]);
            lab.R[x][y] = c[0];
            lab.G[x][y] = c[1];
            lab.B[x][y] = c[2];
            lab.L[x][y] = 0;
        }
    return lab;
}

} // namespace tess
