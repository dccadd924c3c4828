#pragma once
// Generated crack networks for the region tests and the region benchmark: a jittered grid of cells
// whose sides are paths meeting at shared ends, with optional trouble mixed in (stubs pointing
// into cells, loops inside cells, missing sides, ends that join only through the looser end
// tolerance, doubled sides).

#include "base/random.h"
#include "crack/crack_network.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tess::test {

struct GridNetworkOptions {
    int cols = 4;
    int rows = 4;
    float cell = 40.0f;        // side of a cell before jitter, pixels
    int maxInnerPoints = 3;    // each side gets 0..maxInnerPoints points between its corners
    double stubChance = 0.0;   // per node: a short path from the node into the picture
    double loopChance = 0.0;   // per cell: a small closed path inside it
    double dropChance = 0.0;   // per inner side: left out
    double nudgeChance = 0.0;  // per inner side: its last point moved by 0.005
    double twinChance = 0.0;   // per inner side: added a second time, reversed
};

// Every side is added by AddCrackPath; sides on the outside of the grid are border paths.
inline CrackNetwork MakeGridNetwork(Random& rng, const GridNetworkOptions& opt)
{
    const float origin = 60.0f;
    auto node = [&](int i, int j) -> TPointF { return {origin + i * opt.cell, origin + j * opt.cell}; };
    std::vector<TPointF> nodes(std::size_t((opt.cols + 1) * (opt.rows + 1)));
    for (int j = 0; j <= opt.rows; ++j) {
        for (int i = 0; i <= opt.cols; ++i) {
            TPointF p = node(i, j);
            if (i > 0 && i < opt.cols && j > 0 && j < opt.rows) {
                p.x += float(rng.Uniform(-0.25, 0.25)) * opt.cell;
                p.y += float(rng.Uniform(-0.25, 0.25)) * opt.cell;
            }
            nodes[std::size_t(j * (opt.cols + 1) + i)] = p;
        }
    }
    auto at = [&](int i, int j) { return nodes[std::size_t(j * (opt.cols + 1) + i)]; };

    CrackNetwork net;
    auto side = [&](TPointF a, TPointF b, bool border) {
        TcrackPathA p;
        const int inner = border ? 0 : int(rng.Below(std::uint64_t(opt.maxInnerPoints + 1)));
        p.pn[p.ct++].P = a;
        for (int m = 1; m <= inner; ++m) {
            const float t = float(m) / float(inner + 1);
            const float wobble = float(rng.Uniform(-0.1, 0.1)) * opt.cell;
            const float dx = b.x - a.x, dy = b.y - a.y;
            p.pn[p.ct++].P = {a.x + t * dx - dy / opt.cell * wobble, a.y + t * dy + dx / opt.cell * wobble};
        }
        p.pn[p.ct++].P = b;
        if (!border && rng.Uniform() < 0.5)
            p.pn.Reverse(p.ct);
        p.IsBorder = border ? 1 : 0;
        if (!border && rng.Uniform() < opt.dropChance)
            return;
        if (!border && rng.Uniform() < opt.nudgeChance)
            p.pn[p.ct - 1].P.x += 0.005f;
        AddCrackPath(net, p);
        if (!border && rng.Uniform() < opt.twinChance) {
            p.pn.Reverse(p.ct);
            AddCrackPath(net, p);
        }
    };
    for (int j = 0; j <= opt.rows; ++j)
        for (int i = 0; i < opt.cols; ++i)
            side(at(i, j), at(i + 1, j), j == 0 || j == opt.rows);
    for (int i = 0; i <= opt.cols; ++i)
        for (int j = 0; j < opt.rows; ++j)
            side(at(i, j), at(i, j + 1), i == 0 || i == opt.cols);

    for (int j = 0; j <= opt.rows; ++j) {
        for (int i = 0; i <= opt.cols; ++i) {
            if (rng.Uniform() >= opt.stubChance)
                continue;
            const double a = rng.Uniform(0.0, 2.0 * kPi);
            const TPointF p = at(i, j);
            TcrackPathA stub;
            stub.ct = 2;
            stub.pn[0].P = p;
            stub.pn[1].P = {p.x + float(std::cos(a)) * 0.3f * opt.cell, p.y + float(std::sin(a)) * 0.3f * opt.cell};
            if (rng.Uniform() < 0.5)
                std::swap(stub.pn[0], stub.pn[1]);
            AddCrackPath(net, stub);
        }
    }
    for (int j = 0; j < opt.rows; ++j) {
        for (int i = 0; i < opt.cols; ++i) {
            if (rng.Uniform() >= opt.loopChance)
                continue;
            const TPointF a = at(i, j), b = at(i + 1, j + 1);
            const TPointF c{(a.x + b.x) / 2, (a.y + b.y) / 2};
            TcrackPathA loop;
            const int n = 6 + int(rng.Below(8));
            for (int k = 0; k < n; ++k) {
                const double t = 2.0 * kPi * k / n;
                loop.pn[loop.ct++].P = {c.x + float(std::cos(t)) * 0.1f * opt.cell,
                                        c.y + float(std::sin(t)) * 0.1f * opt.cell};
            }
            loop.pn[loop.ct++].P = loop.pn[0].P;
            AddCrackPath(net, loop);
        }
    }
    return net;
}

} // namespace tess::test
