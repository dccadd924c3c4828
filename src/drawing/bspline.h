#pragma once
// TBSpline: the curve engine behind every smooth line. It keeps a list of points, turns them into
// a control polygon (the vertex list) and evaluates a uniform cubic B-spline over it at a
// parameter t from 0 to 1.
//
// A curve is approximating (the points are the control vertices) or interpolating (vertices are
// solved so that the curve passes through every point), and open or closed. A closed curve is
// joined up only when it is also interpolating (the periodic build); a closed approximating curve
// is built and evaluated exactly like an open one. An interior point marked as a knuckle is
// written three times into the open control polygon, so the curve runs through it with a corner.
//
// Points and vertices are single precision; parameters and intermediate arithmetic are double.
// The vertex list is built lazily: every change to the points, knuckle flags, Interpolated or
// Closed invalidates it, and the next evaluation rebuilds it. A curve with fewer than two points
// never becomes built and evaluates to (0,0).

#include "base/geometry.h"

#include <QString>
#include <array>
#include <vector>

namespace tess {

// Hits a KnownX/KnownY call may record.
constexpr int kBSplineMaxResults = 610;
// Upper bound of Fragments (segments used by sampling and length).
constexpr int kBSplineMaxFragments = 600;
// Sample slots of Toopoints (at most kBSplineMaxFragments + 1 are used).
constexpr int kBSplineOutputSlots = 1001;
// A curve holds at most this many points: the byte size of the point list is a 16-bit quantity.
constexpr int kBSplineMaxPoints = 8191;
// The point and knuckle lists grow by this many slots whenever a point is added to a full list.
constexpr int kBSplineCapacityStep = 25;
// Open-curve interpolation runs only for 3 <= NV <= this many vertices; above it the points are
// used as control vertices.
constexpr int kBSplineMaxInterpolatedVertices = 249;

// Result of KnownX / KnownY. Hit k (1-based, k <= NumberOfHits) is Parameter[k - 1], Point[k - 1].
struct T2DResults {
    int NumberOfHits = 0;
    std::array<double, kBSplineMaxResults> Parameter{};
    std::array<TPointF, kBSplineMaxResults> Point{};
};

// Result of outputPoints: samples points[0 .. pointcount - 1].
struct Toopoints {
    int pointcount = 0;
    std::array<TPointF, kBSplineOutputSlots> points{};
};

class TBSpline {
public:
    TBSpline();
    virtual ~TBSpline();
    TBSpline(const TBSpline&) = default;
    TBSpline& operator=(const TBSpline&) = default;

    // Name of the object's class, used in error messages so that a derived class names itself.
    virtual QString ClassName() const { return QStringLiteral("TBSpline"); }

    // --- properties -------------------------------------------------------------------------
    bool Build() const { return FBuild; }
    void SetBuild(bool Value); // false invalidates; true only sets the flag

    int GetNumberOfPoints() const { return FNoPoints; }
    int NumberOfPoints() const { return FNoPoints; }

    int Capacity() const { return FCapacity; }
    // New lists of Value slots keeping the existing entries (new knuckle slots false); Value <= 0
    // releases both lists. Points beyond a smaller capacity are dropped (and the curve
    // invalidated) so that the count never exceeds the slots. Above kBSplineMaxPoints: tess::Error.
    virtual void SetCapacity(int Value);

    int Fragments() const { return FFragments; }
    void SetFragments(int Value); // clamped to 0 .. kBSplineMaxFragments; the build stays valid

    bool Interpolated() const { return FInterpolated; }
    void SetInterpolated(bool Value);

    bool Closed() const { return FClosed; }
    void SetClosed(bool Value);

    // Rebuilds first when the curve is not built.
    int GetNumberOfVertices();
    int NumberOfVertices() { return GetNumberOfVertices(); }

    // Bounding box recorded by the last build; (0,0) and (1,1) while not built.
    TPointF Min() const { return FMin; }
    TPointF Max() const { return FMax; }

    bool ShowVertices() const { return FShowVertices; }
    void SetShowVertices(bool Value) { FShowVertices = Value; }

    AlphaColor Color() const { return FColor; }
    void SetColor(AlphaColor Value) { FColor = Value; }

    // --- points, vertices and knuckle flags ---------------------------------------------------
    // Point Index, 1 <= Index <= NumberOfPoints. Writing invalidates.
    virtual TPointF FGetPoint(int Index) const;
    virtual void FSetPoint(int Index, TPointF Value);
    // Vertex Index, 0 <= Index <= NumberOfVertices + 1. Reading rebuilds first and gives (0,0)
    // with fewer than two points; writing goes straight into the vertex list (no invalidation).
    virtual TPointF FGetpointf(int Index);
    virtual void FSetpointf(int Index, TPointF Value);
    // Knuckle flag of point Index. Point 1 and the last point always read false.
    virtual bool FGetKnuckle(int Index) const;
    virtual void FSetKnuckle(int Index, bool Value);

    // Appends a point (the lists grow by kBSplineCapacityStep when full); invalidates. A curve
    // already holding kBSplineMaxPoints refuses with tess::Error and stays unchanged.
    virtual void AddPoint(TPointF Vertex);
    // 1 <= Index <= NumberOfPoints: the new point takes position Index, the following points move
    // up one. Any other Index raises "Index out of range" (so this cannot append).
    void InsertPoint(int Index, TPointF Vertex);
    // Removes point Index (an Index above the count removes the last point; below 1 nothing
    // changes). When no point is left the curve is cleared.
    void DeletePoint(int Index);

    // Widens the caller's Min and Max to include every point (the points, not the curve).
    virtual void Extents(TPointF& Min, TPointF& Max) const;
    // 1-based index of the last point within 10 units of (x, y); -1 when there is none.
    int findpoint(int x, int y) const;
    // Moves every point by Offset, drops every knuckle flag, then sets Offset to (0,0).
    void ApplyOffest();

    // Back to the state of a new curve: no points, interpolating, open, 100 fragments.
    virtual void Clear();

    // --- evaluation -------------------------------------------------------------------------
    // Curve point at t = Parameter (0 .. 1).
    virtual TPointF Value(double Parameter);
    // Tangent per unit of the segment parameter: for an open build dValue/dt =
    // FirstDerive(t) * (NV - 1); for a periodic build with n points dValue/dt = FirstDerive(t) * n.
    virtual TPointF FirstDerive(double Parameter);
    // Second derivative per unit of the segment parameter squared (see FirstDerive).
    virtual TPointF SecondDerive(double Parameter);
    // Every parameter where the curve's x (y) equals XValue (YValue). False when nothing is found
    // or the curve has fewer than two points (Results then untouched).
    virtual bool KnownX(double XValue, T2DResults& Results);
    virtual bool KnownY(double YValue, T2DResults& Results);
    // Fragments + 1 samples at t = k / Fragments.
    Toopoints outputPoints();
    // Length of the polyline through the samples of outputPoints.
    double TotalLength();

    // Builds the vertex list (nothing happens with fewer than two points).
    virtual void Rebuild();

    // --- editor slots, not used by the curve itself -----------------------------------------
    int highlightedPoint = 0;
    int DragPoint = 0;
    TPointF MoveStartPoint{};
    TPointF Offset{}; // pending translation, consumed by ApplyOffest
    double angle1 = 0.0;
    int DraftTilecount = 0;

protected:
    // The open-curve interpolation system M (NV x NV, tridiagonal), 1-based rows and columns.
    // Row i holds Sub = M[i][i-1], Diag = M[i][i], Super = M[i][i+1]; every other entry is zero.
    // It is allocated for one interpolation and released at its end.
    struct InterpolationWeights {
        int Size = 0;
        std::vector<double> Sub, Diag, Super; // index 1 .. Size
        explicit InterpolationWeights(int n) : Size(n), Sub(n + 2, 0.0), Diag(n + 2, 0.0), Super(n + 2, 0.0) {}
    };

    // Fills M for the current vertex list (NV >= 3).
    virtual void FBuildInterpolationMatrix(InterpolationWeights& M);
    // Solves M * S = V for x and y and replaces entries 1 .. NV of the vertex list by S.
    virtual void FSolveInterpolation(InterpolationWeights& M);
    // Closed interpolating build: solves the periodic system and writes the wrapped vertex list.
    void FInterpolatePeriodic();
    // V[0] = 2 V[1] - V[2], V[NV+1] = 2 V[NV] - V[NV-1].
    void FSetEndVertices();
    // Releases the vertex list and marks the curve unbuilt.
    void Invalidate();
    // Records one KnownX/KnownY hit; raises when kBSplineMaxResults are already recorded.
    void AddResult(T2DResults& Results, double Parameter, TPointF Point, bool IsX) const;

    // True when the vertex list is the periodic (closed interpolating) layout.
    bool IsPeriodicBuild() const { return FPeriodic; }

    AlphaColor FColor = 0xFF000000u;
    int FNoPoints = 0;
    int FCapacity = 0;
    std::vector<TPointF> FPointList;  // FCapacity slots; point i (1-based) is element i - 1
    std::vector<TPointF> FVertexList; // NV + 2 entries when built, empty otherwise
    std::vector<bool> FKnuckleList;   // FCapacity slots, parallel to FPointList
    bool FBuild = false;
    int FNoVertices = 0;
    bool FInterpolated = true;
    bool FClosed = false;
    TPointF FMin{0.0f, 0.0f};
    TPointF FMax{1.0f, 1.0f};
    int FFragments = 100;
    bool FShowVertices = false;

private:
    bool FPeriodic = false; // the current vertex list came from the periodic build
    bool Known(double Target, bool IsX, T2DResults& Results);
    void EnsureRoomForOne();
    QString RangeMessage(const char* Method, int Index, bool Dot = true) const;
};

} // namespace tess
