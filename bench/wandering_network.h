// Networks for the crossing benchmarks: the frame of a 2000 x 1500 picture filled with short
// wandering paths, and a spline-like curve across it that meets many of them.
#pragma once

#include "base/random.h"
#include "crack/crossings.h"

#include <cmath>

namespace tess::bench {

// The frame and short wandering paths of 2 to 10 points until the network holds `paths` paths;
// always the same network for the same count.
inline CrackNetwork WanderingNetwork(int paths)
{
    CrackNetwork n;
    ResetCrackNetwork(n, 2000, 1500);
    Random rng(2024);
    while (n.CrackCount() < paths) {
        TcrackPathA p;
        const int points = 2 + int(rng.Below(9));
        TPointF at{float(rng.Uniform(60, 1940)), float(rng.Uniform(60, 1440))};
        double heading = rng.Uniform(0, 2 * kPi);
        for (int k = 0; k < points; ++k) {
            p.pn[p.ct++].P = at;
            heading += rng.Uniform(-0.5, 0.5);
            at = {float(at.x + 15 * std::cos(heading)), float(at.y + 15 * std::sin(heading))};
        }
        AddCrackPath(n, p);
    }
    return n;
}

// A 100-point curve across the picture.
inline TcrackPathA Curve()
{
    TcrackPathA q;
    for (int k = 0; k < 100; ++k)
        q.pn[q.ct++].P = {float(30 + 19.5 * k), float(750 + 500 * std::sin(k * 0.09))};
    return q;
}

} // namespace tess::bench
