// CIEDE2000 against pairs published with Sharma, Wu and Dalal's formulation, symmetric and zero on
// equal colours; and sRGB to Lab at the white, black and primary points.

#include "imaging/ciede2000.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

TEST(Ciede2000, PublishedPairs)
{
    struct Pair {
        LabColor x, y;
        double dE;
    };
    const Pair pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, 3.1571, -77.2803}, {50.0, 0.0, -82.7485}, 2.8615},
        {{50.0, 2.8361, -74.0200}, {50.0, 0.0, -82.7485}, 3.4412},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{50.0, 2.5, 0.0}, {50.0, 0.0, -2.5}, 4.3065},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const Pair& p : pairs) {
        EXPECT_NEAR(Ciede2000(p.x, p.y), p.dE, 1e-4);
        EXPECT_NEAR(Ciede2000(p.y, p.x), p.dE, 1e-4);
        EXPECT_EQ(Ciede2000(p.x, p.x), 0.0);
    }
}

TEST(Ciede2000, SrgbToLab)
{
    const LabColor white = SrgbToLab(255, 255, 255), black = SrgbToLab(0, 0, 0), red = SrgbToLab(255, 0, 0);
    EXPECT_NEAR(white.L, 100.0, 1e-3);
    EXPECT_NEAR(white.a, 0.0, 1e-3);
    EXPECT_NEAR(white.b, 0.0, 1e-3);
    EXPECT_NEAR(black.L, 0.0, 1e-9);
    EXPECT_NEAR(red.L, 53.24, 0.01);
    EXPECT_NEAR(red.a, 80.09, 0.02);
    EXPECT_NEAR(red.b, 67.20, 0.02);
}

} // namespace
} // namespace tess
