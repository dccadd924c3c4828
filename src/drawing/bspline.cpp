/*
 * Implements TBSpline, a cubic B-spline over a list of 1-based points, with optional knuckle
 * (corner) flags. Changing a point, a flag, Closed or Interpolated calls Invalidate, which drops
 * the built vertex list; every query (Value, the derivatives, vertex access, Known) rebuilds
 * lazily while FBuild is false. Rebuild turns the points into an open vertex list with an
 * extrapolated vertex at each end and each knuckle tripled; when interpolating, it solves a
 * tridiagonal system so the curve passes through the points. A closed interpolated curve instead
 * solves a cyclic system and stores a wrapped vertex list marked periodic. Evaluation then sums
 * basis weights over at most four vertices.
 */
#include "drawing/bspline.h"

#include "base/error.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tess {

namespace {

// Uniform cubic B-spline basis centred on 0, with its first and second derivatives, as functions
// of the signed distance d = i - T between a vertex index and the curve position.
double BasisWeight(double d)
{
    // The function is symmetric, so only |d| matters: d = 0 gives 2/3 and d = 1 gives 1/6, the
    // weights used in the interpolation rows below.
    d = std::fabs(d);
    if (d >= 2.0)
        return 0.0;
    if (d < 1.0)
        return 2.0 / 3.0 - d * d + d * d * d / 2.0;
    const double e = 2.0 - d;
    return e * e * e / 6.0;
}

double BasisSlope(double d) // B'(d)
{
    // The intervals overlap at -1, 0 and 1, and the first match wins; the pieces agree there (both
    // give 1/2 at -1, 0 at 0 and -1/2 at 1), so the result does not depend on which branch is
    // taken.
    if (d > -2.0 && d <= -1.0)
        return (d + 2.0) * (d + 2.0) / 2.0;
    if (d >= -1.0 && d <= 0.0)
        return -2.0 * d - 1.5 * d * d;
    if (d >= 0.0 && d <= 1.0)
        return -2.0 * d + 1.5 * d * d;
    if (d >= 1.0 && d < 2.0)
        return -(2.0 - d) * (2.0 - d) / 2.0;
    return 0.0;
}

double BasisCurvature(double d) // B''(d)
{
    // As with BasisSlope, the pieces meet at the shared ends: 1 at -1, -2 at 0 and 1 at 1.
    if (d >= -2.0 && d <= -1.0)
        return d + 2.0;
    if (d >= -1.0 && d <= 0.0)
        return -2.0 - 3.0 * d;
    if (d >= 0.0 && d <= 1.0)
        return 3.0 * d - 2.0;
    if (d >= 1.0 && d <= 2.0)
        return 2.0 - d;
    return 0.0;
}

// Adds weight * v to the running sum, which is kept in single precision.
void Accumulate(TPointF& sum, double weight, TPointF v)
{
    // Each addition is rounded back to float, so the sum takes single-precision rounding at every
    // step; PeriodicAt rounds only once.
    sum.x = static_cast<float>(double(sum.x) + weight * double(v.x));
    sum.y = static_cast<float>(double(sum.y) + weight * double(v.y));
}

// Segment index and local parameter of a periodic build with n points. Out-of-range or NaN
// parameters fall into the first or last segment (extrapolating), never outside the list.
void PeriodicSegment(double t, int n, int& seg, double& u)
{
    // t of 1 or more is pinned to the end of the last segment. For other t, e.g. n = 5 and t =
    // 0.5: tn = 2.5, seg 2, u = 0.5.
    if (t >= 1.0) {
        seg = n - 1;
        u = 1.0;
        return;
    }
    const double tn = t * n;
    double s = std::trunc(tn);
    // Negative t and NaN both fail s >= 0 and fall into segment 0, where u = tn keeps the negative
    // (or NaN) value.
    if (!(s >= 0.0))
        s = 0.0;
    if (s > n - 1)
        s = n - 1;
    seg = static_cast<int>(s);
    u = tn - s;
}

} // namespace

TBSpline::TBSpline()
{
    // Clear sets every default, including capacity 0 and the unbuilt state.
    Clear();
}

TBSpline::~TBSpline() = default;

QString TBSpline::RangeMessage(const char* Method, int Index, bool Dot) const
{
    return QStringLiteral("List index out of bounds in ") + ClassName() + (Dot ? QStringLiteral(".") : QString())
        + QString::fromLatin1(Method) + QStringLiteral(". (") + QString::number(Index) + QStringLiteral(").");
}

// Resets only the built data; points, knuckles, capacity and settings are kept. FMin and FMax fall
// back to the unit box until the next build.
void TBSpline::Invalidate()
{
    FVertexList.clear();
    FVertexList.shrink_to_fit();
    FNoVertices = 0;
    FMin = {0.0f, 0.0f};
    FMax = {1.0f, 1.0f};
    FBuild = false;
    FPeriodic = false;
}

void TBSpline::SetBuild(bool Value)
{
    // SetBuild(true) only raises the flag and does not build. The vertex list can therefore be
    // empty while FBuild is true, which is the case the range checks in FGetpointf and
    // OpenWindowAt allow for.
    if (!Value)
        Invalidate();
    else
        FBuild = true;
}

void TBSpline::SetCapacity(int Value)
{
    // A value above kBSplineMaxPoints throws before anything changes; zero or less frees both
    // lists.
    if (Value == FCapacity)
        return;
    if (Value > kBSplineMaxPoints)
        throw Error(ClassName() + QStringLiteral(".SetCapacity: a curve holds at most %1 points (%2 requested)")
                                      .arg(kBSplineMaxPoints)
                                      .arg(Value));
    if (Value <= 0) {
        FPointList.clear();
        FPointList.shrink_to_fit();
        FKnuckleList.clear();
        FKnuckleList.shrink_to_fit();
        FCapacity = 0;
        // The build is dropped only if points were actually lost.
        if (FNoPoints > 0) {
            FNoPoints = 0;
            Invalidate();
        }
        return;
    }
    // Growing keeps the first FNoPoints points and flags, and new knuckle slots start false; the
    // build stays valid unless points are cut off below.
    FPointList.resize(static_cast<size_t>(Value));
    FKnuckleList.resize(static_cast<size_t>(Value), false);
    FCapacity = Value;
    if (FNoPoints > Value) {
        FNoPoints = Value;
        Invalidate();
    }
}

void TBSpline::SetFragments(int Value)
{
    // Clamped rather than rejected, so outputPoints and TotalLength sample at most
    // kBSplineMaxFragments + 1 parameters.
    FFragments = std::clamp(Value, 0, kBSplineMaxFragments);
}

void TBSpline::SetInterpolated(bool Value)
{
    // Only a real change invalidates, so setting the current value keeps the build.
    if (Value != FInterpolated) {
        FInterpolated = Value;
        Invalidate();
    }
}

void TBSpline::SetClosed(bool Value)
{
    if (Value != FClosed) {
        FClosed = Value;
        Invalidate();
    }
}

int TBSpline::GetNumberOfVertices()
{
    // With fewer than two points Rebuild returns early and the count stays 0.
    if (!FBuild)
        Rebuild();
    return FNoVertices;
}

TPointF TBSpline::FGetPoint(int Index) const
{
    // Points are 1-based: index 1 is FPointList[0].
    if (Index < 1 || Index > FNoPoints)
        throw Error(RangeMessage("FGetPoint", Index));
    return FPointList[static_cast<size_t>(Index - 1)];
}

void TBSpline::FSetPoint(int Index, TPointF Value)
{
    if (Index < 1 || Index > FNoPoints)
        throw Error(RangeMessage("FSetPoint", Index));
    FPointList[static_cast<size_t>(Index - 1)] = Value;
    Invalidate();
}

// Reads the built vertex list, which is 0-based; slots 0 and NV + 1 hold the extrapolated end
// vertices. With fewer than two points it returns the origin instead of throwing.
TPointF TBSpline::FGetpointf(int Index)
{
    if (!FBuild)
        Rebuild();
    if (FNoPoints < 2)
        return {0.0f, 0.0f};
    // The list may be shorter than NV + 2 only after SetBuild(true) on an unbuilt curve.
    if (Index < 0 || Index > FNoVertices + 1 || Index >= static_cast<int>(FVertexList.size()))
        throw Error(RangeMessage("FGetpointf", Index));
    return FVertexList[static_cast<size_t>(Index)];
}

void TBSpline::FSetpointf(int Index, TPointF Value)
{
    // Without a vertex list there is nothing to write into, whatever NV says.
    if (Index < 0 || Index > FNoVertices + 1 || Index >= static_cast<int>(FVertexList.size()))
        throw Error(RangeMessage("FSetpointf", Index));
    // Writes into the build without invalidating it. The edited vertex is used by later
    // evaluations until a change to the points causes a rebuild.
    FVertexList[static_cast<size_t>(Index)] = Value;
}

// The end check comes first, so on an empty curve index 0 matches FNoPoints and reads false
// instead of throwing.
bool TBSpline::FGetKnuckle(int Index) const
{
    // The ends of a curve cannot be corners: whatever is stored, they read false.
    if (Index == 1 || Index == FNoPoints)
        return false;
    if (Index < 1 || Index > FNoPoints)
        throw Error(RangeMessage("FGetKnuckle", Index, false));
    return FKnuckleList[static_cast<size_t>(Index - 1)];
}

void TBSpline::FSetKnuckle(int Index, bool Value)
{
    if (Index < 1 || Index > FNoPoints)
        throw Error(RangeMessage("FSetKnuckle", Index));
    FKnuckleList[static_cast<size_t>(Index - 1)] = Value;
    Invalidate();
}

// Growth is in steps of kBSplineCapacityStep, capped at kBSplineMaxPoints. The first check turns a
// full curve into an Error rather than a write past the list.
void TBSpline::EnsureRoomForOne()
{
    if (FNoPoints >= kBSplineMaxPoints)
        throw Error(ClassName() + QStringLiteral(": a curve holds at most %1 points").arg(kBSplineMaxPoints));
    if (FNoPoints == FCapacity)
        SetCapacity(std::min(FCapacity + kBSplineCapacityStep, kBSplineMaxPoints));
}

void TBSpline::AddPoint(TPointF Vertex)
{
    EnsureRoomForOne();
    FPointList[static_cast<size_t>(FNoPoints)] = Vertex;
    FKnuckleList[static_cast<size_t>(FNoPoints)] = false;
    ++FNoPoints;
    Invalidate();
}

void TBSpline::InsertPoint(int Index, TPointF Vertex)
{
    // Index must name an existing point and the new point goes before it, so adding at the end
    // needs AddPoint.
    if (Index < 1 || Index > FNoPoints)
        throw Error("Index out of range");
    EnsureRoomForOne();
    // Shifts from the top down so each slot is read before it is overwritten. With 3 points and
    // Index 2 (0-based slots): slot 3 takes slot 2, slot 2 takes slot 1, then slot 1 takes the new
    // point.
    for (int k = FNoPoints; k >= Index; --k) {
        FPointList[static_cast<size_t>(k)] = FPointList[static_cast<size_t>(k - 1)];
        FKnuckleList[static_cast<size_t>(k)] = FKnuckleList[static_cast<size_t>(k - 1)];
    }
    FPointList[static_cast<size_t>(Index - 1)] = Vertex;
    FKnuckleList[static_cast<size_t>(Index - 1)] = false;
    ++FNoPoints;
    Invalidate();
}

void TBSpline::DeletePoint(int Index)
{
    // Index 0 or below names no point; removing one anyway would silently drop the wrong point.
    if (FNoPoints < 1 || Index < 1)
        return;
    // An index past the end removes the last point.
    if (Index > FNoPoints)
        Index = FNoPoints;
    for (int k = Index; k < FNoPoints; ++k) {
        FPointList[static_cast<size_t>(k - 1)] = FPointList[static_cast<size_t>(k)];
        FKnuckleList[static_cast<size_t>(k - 1)] = FKnuckleList[static_cast<size_t>(k)];
    }
    --FNoPoints;
    Invalidate();
    // Clear also resets colour, fragments, Interpolated and Closed, not just the lists.
    if (FNoPoints == 0)
        Clear();
}

// Only widens the Min and Max passed in: the caller seeds them, and an empty curve leaves them
// unchanged.
void TBSpline::Extents(TPointF& Min, TPointF& Max) const
{
    for (int i = 0; i < FNoPoints; ++i) {
        const TPointF p = FPointList[static_cast<size_t>(i)];
        Min.x = std::min(Min.x, p.x);
        Min.y = std::min(Min.y, p.y);
        Max.x = std::max(Max.x, p.x);
        Max.y = std::max(Max.y, p.y);
    }
}

// Returns the 1-based index of the last point whose truncated squared distance from (x, y) is
// below 100, so within about 10 units; -1 when no point is that close.
int TBSpline::findpoint(int x, int y) const
{
    int result = -1;
    for (int i = 0; i < FNoPoints; ++i) {
        const TPointF p = FPointList[static_cast<size_t>(i)];
        const double dx = double(x) - double(p.x);
        const double dy = double(y) - double(p.y);
        if (std::trunc(dx * dx + dy * dy) < 100.0)
            result = i + 1;
    }
    return result;
}

// Adds Offset to every point and clears all knuckle flags, then zeroes Offset so a second call
// moves nothing.
void TBSpline::ApplyOffest()
{
    if (FNoPoints > 0) {
        // Moving a point re-inserts it, which grows a full list once, as an insertion does.
        if (FNoPoints == FCapacity && FCapacity < kBSplineMaxPoints)
            SetCapacity(std::min(FCapacity + kBSplineCapacityStep, kBSplineMaxPoints));
        for (int i = 0; i < FNoPoints; ++i) {
            TPointF& p = FPointList[static_cast<size_t>(i)];
            p.x = p.x + Offset.x;
            p.y = p.y + Offset.y;
            FKnuckleList[static_cast<size_t>(i)] = false;
        }
        Invalidate();
    }
    Offset = {0.0f, 0.0f};
}

void TBSpline::Clear()
{
    FColor = 0xFF000000u;
    FShowVertices = false;
    FNoPoints = 0;
    Invalidate();
    SetCapacity(0);
    FFragments = 100;
    FInterpolated = true;
    FClosed = false;
}

// --- building ----------------------------------------------------------------------------------

void TBSpline::Rebuild()
{
    // With fewer than two points nothing is built and FBuild stays false, so each later query
    // tries again.
    if (FNoPoints < 2)
        return;
    // Only a curve that is both closed and interpolated takes the periodic build; a closed curve
    // that is not interpolated is built as open.
    if (FClosed && FInterpolated) {
        FInterpolatePeriodic();
        FBuild = true;
        return;
    }

    FVertexList.clear();
    FPeriodic = false;
    auto isKnuckle = [this](int i) { // 1-based; the ends never are
        return i != 1 && i != FNoPoints && FKnuckleList[static_cast<size_t>(i - 1)];
    };
    int nv = 0;
    // Each knuckle adds three copies of its point and every other point adds one: points A, B
    // (knuckle), C give nv = 5 vertices A B B B C.
    for (int i = 1; i <= FNoPoints; ++i)
        nv += isKnuckle(i) ? 3 : 1;
    FNoVertices = nv;
    // Two extra slots: 0 and nv + 1 hold the end vertices written by FSetEndVertices.
    FVertexList.assign(static_cast<size_t>(nv) + 2, TPointF{});

    size_t slot = 1;
    TPointF lo = FPointList[0], hi = FPointList[0];
    for (int i = 1; i <= FNoPoints; ++i) {
        const TPointF p = FPointList[static_cast<size_t>(i - 1)];
        const int copies = isKnuckle(i) ? 3 : 1;
        for (int c = 0; c < copies; ++c)
            FVertexList[slot++] = p;
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    }
    FMin = lo;
    FMax = hi;

    // Outside 3 .. kBSplineMaxInterpolatedVertices the points are used directly as control
    // vertices, so the curve only approaches them.
    if (FInterpolated && nv >= 3 && nv <= kBSplineMaxInterpolatedVertices) {
        InterpolationWeights M(nv);
        FBuildInterpolationMatrix(M);
        FSolveInterpolation(M);
    }

    FBuild = true;
    // Runs after the solve so the end vertices are extrapolated from the solved vertices, not from
    // the raw points.
    FSetEndVertices();
}

// Rows 2 .. nv - 1 hold the basis weights 1/6, 2/3, 1/6 at vertices i - 1, i, i + 1, so row i
// requires the curve at T = i to equal the i-th vertex.
void TBSpline::FBuildInterpolationMatrix(InterpolationWeights& M)
{
    const int nv = M.Size;
    for (int i = 2; i <= nv - 1; ++i) {
        M.Sub[static_cast<size_t>(i)] = 1.0 / 6.0;
        M.Diag[static_cast<size_t>(i)] = 2.0 / 3.0;
        M.Super[static_cast<size_t>(i)] = 1.0 / 6.0;
    }
    // The end points are kept as they are.
    M.Diag[1] = 1.0;
    M.Diag[static_cast<size_t>(nv)] = 1.0;

    // Three (nearly) equal vertices in a row - a knuckle point or a repeated point - are kept
    // exactly, so the curve runs through them with a corner.
    auto near = [](TPointF a, TPointF b) {
        return std::fabs(double(a.x) - double(b.x)) < 1e-5 && std::fabs(double(a.y) - double(b.y)) < 1e-5;
    };
    // Rows 1 and nv are already identity rows, so the triples checked run from rows 2..4 up to nv
    // - 2..nv. For A B B B C (nv = 5), j = 3 matches and rows 2 to 4 keep B exactly.
    int j = 3;
    while (j < nv - 1) {
        const TPointF v = FVertexList[static_cast<size_t>(j)];
        if (near(v, FVertexList[static_cast<size_t>(j - 1)]) && near(v, FVertexList[static_cast<size_t>(j + 1)])) {
            for (int r = j - 1; r <= j + 1; ++r) {
                M.Sub[static_cast<size_t>(r)] = 0.0;
                M.Diag[static_cast<size_t>(r)] = 1.0;
                M.Super[static_cast<size_t>(r)] = 0.0;
            }
            j += 2;
        } else {
            j += 1;
        }
    }
}

// Tridiagonal solve over the 1-based rows 1 .. nv. The solved control vertices replace
// FVertexList, with slots 0 and nv + 1 left zero for FSetEndVertices to fill.
void TBSpline::FSolveInterpolation(InterpolationWeights& M)
{
    const int nv = M.Size;
    // Right-hand sides: the vertices, held in single precision throughout.
    std::vector<TPointF> rhs(FVertexList.begin(), FVertexList.begin() + nv + 1);

    // Forward elimination without pivoting. M is tridiagonal, so only the row directly below a
    // pivot has a non-zero entry in the pivot column.
    for (int i = 1; i < nv; ++i) {
        const size_t pi = static_cast<size_t>(i), pj = pi + 1;
        // Each row's diagonal is at least the sum of its off-diagonals, which keeps every pivot
        // non-zero without row swaps.
        const double f = M.Sub[pj] / M.Diag[pi];
        M.Sub[pj] -= f * M.Diag[pi];
        M.Diag[pj] -= f * M.Super[pi];
        rhs[pj].x = static_cast<float>(double(rhs[pj].x) - f * double(rhs[pi].x));
        rhs[pj].y = static_cast<float>(double(rhs[pj].y) - f * double(rhs[pi].y));
    }

    // Back substitution with the diagonal and the entry to its right.
    std::vector<TPointF> s(static_cast<size_t>(nv) + 2, TPointF{});
    const size_t last = static_cast<size_t>(nv);
    s[last].x = static_cast<float>(double(rhs[last].x) / M.Diag[last]);
    s[last].y = static_cast<float>(double(rhs[last].y) / M.Diag[last]);
    for (int i = nv - 1; i >= 1; --i) {
        const size_t k = static_cast<size_t>(i);
        const double inv = 1.0 / M.Diag[k];
        s[k].x = static_cast<float>(inv * (double(rhs[k].x) - M.Super[k] * double(s[k + 1].x)));
        s[k].y = static_cast<float>(inv * (double(rhs[k].y) - M.Super[k] * double(s[k + 1].y)));
    }
    FVertexList = std::move(s);
}

// Reflects the second vertex through the first (V0 = 2 V1 - V2), and the same at the far end. Then
// 1/6 V0 + 2/3 V1 + 1/6 V2 = V1, so the curve starts exactly at V1; e.g. V1 = (0,0), V2 = (3,0)
// gives V0 = (-3,0).
void TBSpline::FSetEndVertices()
{
    const size_t nv = static_cast<size_t>(FNoVertices);
    // Skipped when nothing is built or the list is too short.
    if (nv < 2 || FVertexList.size() < nv + 2)
        return;
    std::vector<TPointF>& v = FVertexList;
    v[0].x = static_cast<float>(2.0 * double(v[1].x) - double(v[2].x));
    v[0].y = static_cast<float>(2.0 * double(v[1].y) - double(v[2].y));
    v[nv + 1].x = static_cast<float>(2.0 * double(v[nv].x) - double(v[nv - 1].x));
    v[nv + 1].y = static_cast<float>(2.0 * double(v[nv].y) - double(v[nv - 1].y));
}

// Solves the cyclic system (1/6, 2/3, 1/6, with the corner entries wrapping around) so the closed
// curve passes through every point. It uses FPointList only, so knuckle flags play no part. The N
// x N system is solved densely by Gaussian elimination.
void TBSpline::FInterpolatePeriodic()
{
    const int n = FNoPoints;
    const size_t N = static_cast<size_t>(n);
    std::vector<double> A(N * N, 0.0);
    auto a = [&A, N](size_t r, size_t c) -> double& { return A[r * N + c]; };
    std::vector<double> X(N), Y(N);
    for (size_t j = 0; j < N; ++j) {
        a(j, j) = 2.0 / 3.0;
        a(j, (j + N - 1) % N) = 1.0 / 6.0;
        a(j, (j + 1) % N) = 1.0 / 6.0;
        X[j] = FPointList[j].x;
        Y[j] = FPointList[j].y;
    }

    // Gaussian elimination with partial pivoting.
    for (size_t k = 0; k + 1 < N; ++k) {
        size_t p = k;
        for (size_t r = k + 1; r < N; ++r)
            if (std::fabs(a(r, k)) > std::fabs(a(p, k)))
                p = r;
        if (p != k) {
            for (size_t c = k; c < N; ++c)
                std::swap(a(p, c), a(k, c));
            std::swap(X[p], X[k]);
            std::swap(Y[p], Y[k]);
        }
        for (size_t l = k + 1; l < N; ++l) {
            const double f = a(l, k) / a(k, k);
            for (size_t c = k + 1; c < N; ++c)
                a(l, c) -= f * a(k, c);
            X[l] -= f * X[k];
            Y[l] -= f * Y[k];
        }
    }

    std::vector<TPointF> S(N);
    std::vector<double> sx(N), sy(N);
    // Back substitution uses the double values sx and sy for the rows still to come and rounds to
    // float only for storage.
    for (size_t l = N; l-- > 0;) {
        double rx = X[l], ry = Y[l];
        for (size_t m = l + 1; m < N; ++m) {
            rx -= a(l, m) * sx[m];
            ry -= a(l, m) * sy[m];
        }
        sx[l] = rx / a(l, l);
        sy[l] = ry / a(l, l);
        S[l] = {static_cast<float>(sx[l]), static_cast<float>(sy[l])};
    }

    // S[n-1], S[0 .. n-1], S[0], S[1], S[2]: every segment finds its four vertices in a row.
    FVertexList.assign(N + 6, TPointF{});
    FVertexList[0] = S[N - 1];
    for (size_t j = 0; j < N; ++j)
        FVertexList[j + 1] = S[j];
    for (size_t k = 0; k < 3; ++k)
        FVertexList[N + 1 + k] = S[k % N];
    // NV is set to n + 4 so that PeriodicAt, which passes nv - 4, gets back the n segments.
    FNoVertices = n + 4;
    FPeriodic = true;

    // Here FMin and FMax box the solved control vertices, whereas the open build boxes the input
    // points.
    TPointF lo = S[0], hi = S[0];
    for (const TPointF& p : S) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    }
    FMin = lo;
    FMax = hi;
}

// --- evaluation --------------------------------------------------------------------------------

namespace {

// The vertex window of an open build at T = (NV - 1) t + 1: indices lo .. hi, never outside the
// list (a parameter outside 0 .. 1 simply finds fewer vertices).
struct OpenWindow {
    double T = 0.0;
    int lo = 0, hi = -1;
};

// T maps t = 0 to vertex 1 and t = 1 to vertex nv, and the window covers four indices from floor(T
// - 1), clipped to the list. E.g. nv = 5, t = 0.5: T = 3, window 2..5, weights 1/6, 2/3, 1/6, 0.
OpenWindow OpenWindowAt(double t, int nv, int listSize)
{
    OpenWindow w;
    w.T = double(nv - 1) * t + 1.0;
    double s = std::trunc(w.T - 1.0);
    if (!(s >= 0.0))
        s = 0.0;
    // An empty list gives -1, leaving lo = 0 above hi = -1, so no vertex is read.
    const int topIndex = std::min(nv + 1, listSize - 1);
    if (topIndex < 0)
        return w; // no vertex list (only after SetBuild(true) on an unbuilt curve)
    const double top = double(topIndex);
    w.lo = static_cast<int>(std::min(s, top));
    w.hi = static_cast<int>(std::min(s + 3.0, top));
    return w;
}

// Sum of weight(i - T) * V[i] over the open-build window at t, kept in single precision; vertices
// of weight 0 are not read.
template <class Weight>
TPointF OpenSum(const std::vector<TPointF>& vertices, int nv, double t, Weight weight)
{
    const OpenWindow w = OpenWindowAt(t, nv, static_cast<int>(vertices.size()));
    TPointF sum{0.0f, 0.0f};
    for (int i = w.lo; i <= w.hi; ++i) {
        const double b = weight(double(i) - w.T);
        if (b != 0.0)
            Accumulate(sum, b, vertices[static_cast<size_t>(i)]);
    }
    return sum;
}

// b[0] V[seg] + ... + b[3] V[seg + 3] of a periodic build, summed in double and rounded once.
// A periodic build at t: the segment and local parameter u of PeriodicSegment, and the four
// vertices from that segment weighted by basis(u).
template <typename Basis>
TPointF PeriodicAt(const std::vector<TPointF>& vertices, int nv, double t, Basis basis)
{
    int seg = 0;
    double u = 0.0;
    // nv - 4 is the point count n, because the periodic build sets NV to n + 4.
    PeriodicSegment(t, nv - 4, seg, u);
    const std::array<double, 4> b = basis(u);
    // Segment seg reads slots seg .. seg + 3, which the wrapped list holds for every seg from 0 to
    // n - 1. With n = 4, seg 3 reads S2, S3, S0, S1.
    const TPointF* v = &vertices[static_cast<size_t>(seg)];
    return {static_cast<float>(b[0] * v[0].x + b[1] * v[1].x + b[2] * v[2].x + b[3] * v[3].x),
            static_cast<float>(b[0] * v[0].y + b[1] * v[1].y + b[2] * v[2].y + b[3] * v[3].y)};
}

} // namespace

TPointF TBSpline::Value(double Parameter)
{
    if (FNoPoints < 2)
        return {0.0f, 0.0f};
    if (!FBuild)
        Rebuild();

    if (FPeriodic)
        return PeriodicAt(FVertexList, FNoVertices, Parameter, [](double u) {
            // At u = 0 the weights are 1/6, 2/3, 1/6, 0, so each segment starts exactly at its
            // input point.
            return std::array<double, 4>{(1.0 - u) * (1.0 - u) * (1.0 - u) / 6.0,
                                         (3.0 * u * u * u - 6.0 * u * u + 4.0) / 6.0,
                                         (-3.0 * u * u * u + 3.0 * u * u + 3.0 * u + 1.0) / 6.0, u * u * u / 6.0};
        });
    // Open builds use the centred basis over the vertex window, with T = 1 at t = 0.
    return OpenSum(FVertexList, FNoVertices, Parameter, BasisWeight);
}

TPointF TBSpline::FirstDerive(double Parameter)
{
    if (FNoPoints < 2)
        return {0.0f, 0.0f};
    if (!FBuild)
        Rebuild();

    if (FPeriodic) // the same segment and local parameter as Value, differentiated by u
        return PeriodicAt(FVertexList, FNoVertices, Parameter, [](double u) {
            // The result is a rate per unit u, not per unit Parameter; the open build's rate is
            // likewise per unit T.
            return std::array<double, 4>{-(1.0 - u) * (1.0 - u) / 2.0, 1.5 * u * u - 2.0 * u, -1.5 * u * u + u + 0.5,
                                         u * u / 2.0};
        });
    // The curve is sum B(i - T) V[i], so its slope in T is sum -B'(i - T) V[i].
    return OpenSum(FVertexList, FNoVertices, Parameter, [](double d) { return -BasisSlope(d); });
}

TPointF TBSpline::SecondDerive(double Parameter)
{
    if (FNoPoints < 2)
        return {0.0f, 0.0f};
    if (!FBuild)
        Rebuild();

    if (FPeriodic)
        return PeriodicAt(FVertexList, FNoVertices, Parameter, [](double u) {
            return std::array<double, 4>{1.0 - u, 3.0 * u - 2.0, -3.0 * u + 1.0, u};
        });
    // Two sign changes (d = i - T differentiated twice by T) cancel: the weight is B''(i - T).
    return OpenSum(FVertexList, FNoVertices, Parameter, BasisCurvature);
}

// Samples f + 1 evenly spaced parameters from 0 to 1, e.g. f = 4 gives 0, 0.25, 0.5, 0.75, 1; f =
// 0 gives a single point at t = 0.
Toopoints TBSpline::outputPoints()
{
    Toopoints result;
    const int f = FFragments;
    for (int k = 0; k <= f; ++k) {
        const float t = f == 0 ? 0.0f : static_cast<float>(double(k) / double(f));
        result.points[static_cast<size_t>(k)] = Value(t);
    }
    result.pointcount = f + 1;
    return result;
}

// Length of the polyline through the same samples as outputPoints. A chord sum never exceeds the
// arc it spans, so this approaches the curve's length from below as Fragments grows.
double TBSpline::TotalLength()
{
    const int f = FFragments;
    if (f == 0)
        return 0.0;
    double length = 0.0;
    TPointF previous = Value(0.0f);
    for (int k = 1; k <= f; ++k) {
        const TPointF current = Value(static_cast<float>(double(k) / double(f)));
        length += Distance(previous, current);
        previous = current;
    }
    return length;
}

// Throws once kBSplineMaxResults hits are stored; the hits already recorded stay in Results.
void TBSpline::AddResult(T2DResults& Results, double Parameter, TPointF Point, bool IsX) const
{
    if (Results.NumberOfHits >= kBSplineMaxResults)
        throw Error(IsX ? "Max. number of results exceeded in TBSpline.KnownX"
                        : "Max. number of results exceeded in TBSpline.KnownY");
    const size_t k = static_cast<size_t>(Results.NumberOfHits);
    Results.Parameter[k] = Parameter;
    Results.Point[k] = Point;
    ++Results.NumberOfHits;
}

bool TBSpline::KnownX(double XValue, T2DResults& Results)
{
    return Known(XValue, true, Results);
}

bool TBSpline::KnownY(double YValue, T2DResults& Results)
{
    return Known(YValue, false, Results);
}

// Finds the parameters where the chosen coordinate equals Target. With fewer than two points
// FBuild is still false after Rebuild, and the call returns false before Results is reset.
bool TBSpline::Known(double Target, bool IsX, T2DResults& Results)
{
    if (!FBuild)
        Rebuild();
    if (!FBuild)
        return false;
    Results.NumberOfHits = 0;
    if (FNoPoints == 0)
        return false;

    auto coord = [IsX](TPointF p) { return IsX ? double(p.x) : double(p.y); };
    // The hit keeps Target exactly in the searched coordinate; the other coordinate comes from
    // Value.
    auto record = [&](double t) {
        TPointF p = Value(t);
        if (IsX)
            p.x = static_cast<float>(Target);
        else
            p.y = static_cast<float>(Target);
        AddResult(Results, t, p, IsX);
    };

    if (FNoPoints == 2) {
        // The curve is the straight segment from point 1 to point 2.
        const double a = coord(FPointList[0]);
        const double b = coord(FPointList[1]);
        if (std::min(a, b) <= Target && Target <= std::max(a, b)) {
            // t is the linear fraction, e.g. a = 2, b = 6, Target 3 gives t = 0.25. A coordinate
            // that barely changes along the segment gives t = 0.5.
            const double t = std::fabs(b - a) < 1e-6 ? 0.5 : (Target - a) / (b - a);
            record(t);
        }
        return Results.NumberOfHits > 0;
    }

    // The curve is scanned in 150 equal steps of t. Each step whose end values bracket Target is
    // refined on its own, so a curve that crosses the value several times gives several hits.
    constexpr int kScanSteps = 150;
    constexpr int kMaxEvaluations = 81;
    double xa = coord(FPointList[0]);
    for (int i = 1; i <= kScanSteps; ++i) {
        const double xb = coord(Value(double(i) / kScanSteps));
        const bool rising = xa <= Target && Target <= xb;
        const bool falling = xa >= Target && Target >= xb;
        if (!rising && !falling) {
            xa = xb;
            continue;
        }
        // Regula falsi on the bracket, keeping it around the target.
        double ta = double(i - 1) / kScanSteps, tb = double(i) / kScanSteps;
        double va = xa, vb = xb;
        double t = ta;
        // Each pass takes the secant point of the bracket and replaces the end lying on the same
        // side of Target as xt. It stops at a relative error below 1e-5 (absolute when Target is
        // 0) or after 81 evaluations.
        for (int evaluations = 1;; ++evaluations) {
            if (std::fabs(va - vb) < 1e-6)
                t = (ta + tb) / 2.0;
            else
                t = ta + (tb - ta) * (Target - va) / (vb - va);
            t = std::clamp(t, ta, tb);
            const double xt = coord(Value(t));
            // E.g. Target 200 and xt 200.001 give 5e-6, which is accepted.
            const double error = Target == 0.0 ? std::fabs(xt - Target) : std::fabs((Target - xt) / Target);
            const bool replaceHigh = rising ? xt > Target : xt < Target;
            if (replaceHigh) {
                tb = t;
                vb = xt;
            } else {
                ta = t;
                va = xt;
            }
            if (error < 1e-5 || evaluations >= kMaxEvaluations)
                break;
        }
        record(t);
        // The scan continues from the step's end value, so the next step brackets from there.
        xa = coord(Value(double(i) / kScanSteps));
    }
    return Results.NumberOfHits > 0;
}

} // namespace tess
