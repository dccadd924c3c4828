#pragma once
// Small networks for the crack tests, drawn from a few points.

#include "crack/crack_network.h"
#include "crack/vector_file.h"

#include <initializer_list>

namespace tess::test {

// A path through the given points (Step and Angle left 0).
inline TcrackPathA MakePath(std::initializer_list<TPointF> points)
{
    TcrackPathA p;
    for (TPointF pt : points)
        p.pn[p.ct++].P = pt;
    return p;
}

// A network of the given paths only, no frame.
inline CrackNetwork MakeNetwork(std::initializer_list<TcrackPathA> paths)
{
    CrackNetwork net;
    for (const TcrackPathA& p : paths)
        AddCrackPath(net, p);
    return net;
}

inline TPointF First(const TcrackPathA& p) { return p.pn[0].P; }
inline TPointF Last(const TcrackPathA& p) { return p.pn[p.ct - 1].P; }

// The stored form of the network: two networks with the same bytes have the same paths.
inline QByteArray Snapshot(const CrackNetwork& net) { return VectorFileBytes(net); }

// Every field of every path, all 200 point slots included.
inline bool SamePaths(const CrackNetwork& a, const CrackNetwork& b)
{
    if (a.CrackCount() != b.CrackCount())
        return false;
    for (int i = 0; i < a.CrackCount(); ++i) {
        const TcrackPathA& p = a.CrackPaths[i];
        const TcrackPathA& q = b.CrackPaths[i];
        if (p.ct != q.ct || p.Level != q.Level || p.cpid != q.cpid || p.IsBorder != q.IsBorder ||
            p.IsSingle != q.IsSingle || !(p.BoundEx == q.BoundEx) || !(p.bound == q.bound) || p.Selected != q.Selected)
            return false;
        for (int k = 0; k < kMaxPathPoints; ++k)
            if (!(p.pn[k].P == q.pn[k].P) || p.pn[k].Angle != q.pn[k].Angle || p.pn[k].Step != q.pn[k].Step)
                return false;
    }
    return true;
}

} // namespace tess::test
