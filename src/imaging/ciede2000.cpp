/*
 * Converts 8-bit sRGB to CIELAB and measures the CIEDE2000 difference between two Lab colours.
 * SrgbToLab decodes the sRGB curve, maps linear light to XYZ scaled by the D65 white and applies
 * the Lab f function; Ciede2000 then works only on L, a and b.
 */
#include "imaging/ciede2000.h"

#include <cmath>
#include <numbers>

namespace tess {

namespace {

double Linear(std::uint8_t v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double F(double t)
{
    // e and k are the CIE constants epsilon and kappa; below e a straight line that meets the cube
    // root replaces it.
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

double Deg(double rad) { return rad * 180.0 / std::numbers::pi; }
double Rad(double deg) { return deg * std::numbers::pi / 180.0; }

} // namespace

LabColor SrgbToLab(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8)
{
    const double r = Linear(r8), g = Linear(g8), b = Linear(b8);
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = F(x), fy = F(y), fz = F(z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double Ciede2000(const LabColor& p, const LabColor& q)
{
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    const double cm = (c1 + c2) / 2.0;
    const double cm7 = std::pow(cm, 7.0);
    // With mean chroma 0, g is 0.5 and a* is scaled by 1.5; g falls toward 0 as chroma grows well
    // past 25.
    const double g = 0.5 * (1.0 - std::sqrt(cm7 / (cm7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * p.a, a2 = (1.0 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    auto hue = [](double b, double a) {
        if (a == 0.0 && b == 0.0)
            return 0.0;
        const double h = Deg(std::atan2(b, a));
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    const double dL = q.L - p.L, dC = c2p - c1p;
    double dh = 0.0;
    // Example: h1 = 350 and h2 = 10 give dh = -340, wrapped to 20; if either chroma is zero, dh
    // stays 0.
    if (c1p * c2p != 0.0) {
        dh = h2 - h1;
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(c1p * c2p) * std::sin(Rad(dh / 2.0));
    const double lm = (p.L + q.L) / 2.0, cmp = (c1p + c2p) / 2.0;
    double hm = h1 + h2;
    // For the same hues the difference exceeds 180 and the sum is 360, so hm = 0; with a zero
    // chroma the plain sum is kept.
    if (c1p * c2p != 0.0) {
        if (std::fabs(h1 - h2) <= 180.0)
            hm = (h1 + h2) / 2.0;
        else
            hm = h1 + h2 < 360.0 ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos(Rad(hm - 30.0)) + 0.24 * std::cos(Rad(2.0 * hm)) +
                     0.32 * std::cos(Rad(3.0 * hm + 6.0)) - 0.20 * std::cos(Rad(4.0 * hm - 63.0));
    const double dTheta = 30.0 * std::exp(-std::pow((hm - 275.0) / 25.0, 2.0));
    const double cmp7 = std::pow(cmp, 7.0);
    const double rc = 2.0 * std::sqrt(cmp7 / (cmp7 + std::pow(25.0, 7.0)));
    const double lm50 = (lm - 50.0) * (lm - 50.0);
    const double sl = 1.0 + 0.015 * lm50 / std::sqrt(20.0 + lm50);
    const double sc = 1.0 + 0.045 * cmp;
    const double sh = 1.0 + 0.015 * cmp * t;
    // dTheta peaks at 30 degrees for hm = 275, so this rotation term acts mainly on blue hues.
    const double rt = -std::sin(Rad(2.0 * dTheta)) * rc;
    const double l = dL / sl, c = dC / sc, h = dH / sh;
    return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

} // namespace tess
