#pragma once
// The crack network: the table of crack paths, the end-point summary of every path, and the
// region table built from them. Operations on the network are free functions taking a
// CrackNetwork& (this file: the path store; path_ends.h: joins and trimming; crossings.h:
// inserting paths; vector_file.h: the saved form; regions.h and crack_render.h: regions and
// drawing).

#include "crack/crack_path.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tess {

// The vector file stores ct + 1 point slots of each path, so a path may use at most 199 of its
// 200 slots.
inline constexpr int kMaxPathPointsInUse = kMaxPathPoints - 1;
inline constexpr int kMaxRegions = 1001;       // regions of one rebuild
inline constexpr int kMaxRegionPoints = 10001; // outline points of one region
inline constexpr int kMaxTrailEntries = 1001;  // paths walked for one region
inline constexpr float kBoundExMargin = 20.0f; // BoundEx is bound grown by this many pixels
inline constexpr double kSnapRadius = 20.0;    // SnapToPathEnd finds ends strictly closer than this

// End-point summary of one path (same index as in CrackPaths), built by BuildEndpointTable.
struct TcrackEnd {
    TPointF P0;  // pn[0]
    TPointF P1;  // pn[1]
    TPointF Pn;  // pn[ct-1]
    TPointF Pn1; // pn[ct-2]
    std::uint8_t IsBorder = 0;
    std::uint8_t Keep = 1;      // takes part in joins; 0 for dangling paths where a caller says so
    std::uint8_t Dangling = 0;  // at least one end joins no other path
    std::uint8_t StartFree = 1; // cleared by the region walk once the path was walked forward
    std::uint8_t EndFree = 1;   // cleared by the region walk once the path was walked backward
};

// One region: a closed outline made of the points of the walked paths, in walking order.
// Junction points appear twice in a row and the last point equals the first.
struct TcrackRegion {
    std::vector<TPointF> pn; // outline, at most kMaxRegionPoints points
    std::int32_t ct = 0;     // number of outline points; always pn.size()
    TRectF bound;            // exact bounding box of the outline
    TRectF BoundEx;          // bound grown by 20 (quick-reject box for point tests)
    std::uint8_t Selected = 0;
    // Closed outlines of the loops nested inside this face, each a piece of the picture that
    // belongs to another region (the loop's own faces): the region is pn minus these. Each is
    // closed like pn (last point equals the first) and lies inside pn's bound.
    std::vector<std::vector<TPointF>> Holes;
};

// Finds the path ends lying near a point without scanning every path: a hash of the ends of
// CrackEnds by whole-pixel cell. Rebuilt by BuildEndpointTable together with CrackEnds.
class CrackEndIndex {
public:
    void Build(const std::vector<TcrackEnd>& ends);
    void Clear() { entries_.clear(); }
    // Appends (unsorted, possibly repeated) every path index one of whose ends (P0 or Pn) lies
    // within `radius` (at most 0.5) of v in x and in y; may report more.
    void Near(TPointF v, double radius, std::vector<int>& out) const;
    bool Empty() const { return entries_.empty(); }
    // After paths were removed: newIndex[j] is path j's new index, or -1 when it is gone. Gives the
    // index Build would give for the remaining ends, in one pass.
    void Remap(const std::vector<int>& newIndex);

private:
    struct Entry {
        std::int64_t cx;
        std::int64_t cy;
        std::int32_t path;
        friend bool operator<(const Entry& a, const Entry& b)
        {
            if (a.cx != b.cx)
                return a.cx < b.cx;
            if (a.cy != b.cy)
                return a.cy < b.cy;
            return a.path < b.path;
        }
    };
    std::vector<Entry> entries_; // sorted by cell
};

struct CrackNetwork {
    // The paths; the size is the path count (at most kMaxCrackPaths). cpid of record i is i.
    std::vector<TcrackPathA> CrackPaths;
    // End-point summary; its size is the end-table count. Only valid right after
    // BuildEndpointTable: path changes do not update it.
    std::vector<TcrackEnd> CrackEnds;
    CrackEndIndex EndIndex; // rebuilt with CrackEnds
    // Regions of the last rebuild; the size is the region count (at most kMaxRegions).
    std::vector<TcrackRegion> CrackRegions;

    int CrackCount() const { return int(CrackPaths.size()); }
    int RegionCount() const { return int(CrackRegions.size()); }
};

// Empties the network and inserts the four border paths framing a W x H picture, inset 50
// pixels. Clears the end table and the regions. (The working lines and the mosaic bitmap that the
// same command clears belong to the editor and the document.)
void ResetCrackNetwork(CrackNetwork& net, int width, int height);

// Appends a copy of `path` with cpid, bound, BoundEx and Selected set. Throws Error (and changes
// nothing) when the table is full or the path has fewer than 2 or more than 199 points.
void AddCrackPath(CrackNetwork& net, const TcrackPathA& path);

// Exact bounding box of pn[0..ct-1]; the zero rectangle for an empty path.
TRectF PathBounds(const TcrackPathA& path);

// Removes path `index`, moving the later paths down and renumbering their cpid. The end table and
// regions are left for the caller to rebuild. Throws Error for an index out of range.
void DeleteCrackPath(CrackNetwork& net, int index);

// Removes every path i with remove[i] != 0 in one pass, keeping the order of the others and
// renumbering their cpid: the same network as deleting them one by one with DeleteCrackPath.
// Throws Error (changing nothing) when `remove` does not have one entry per path.
void DeletePaths(CrackNetwork& net, const std::vector<std::uint8_t>& remove);

// "Del Line": deletes every selected path that is not a border path (one compacting pass).
void DeleteSelectedPaths(CrackNetwork& net);

// The same by deleting the paths one at a time from the last (the straightforward reference).
void DeleteSelectedPathsReference(CrackNetwork& net);

// Line picker click: toggles Selected on every path with a segment closer than `tol` to q
// (among the paths whose BoundEx contains q).
void PickPathsAt(CrackNetwork& net, TPointF q, double tol);

void ClearPathSelection(CrackNetwork& net);

// The first path end (pn[0] then pn[ct-1], paths in index order) strictly closer than 20 pixels.
std::optional<TPointF> SnapToPathEnd(const CrackNetwork& net, TPointF q);

// Magnifier click: one line per path with an end strictly closer than r to q, appended to `lines`.
void ListPathEndsNear(const CrackNetwork& net, TPointF q, double r, QStringList& lines);

// The slots pn[s..e] of `path` as a new path one Level above it (cpid, IsSingle, Selected 0).
// Requires 0 <= s <= e < kMaxPathPoints.
TcrackPathA SubPath(const TcrackPathA& path, int s, int e);

// Distance from q to the segment a-b, in double precision.
double SegmentDistance(TPointF a, TPointF b, TPointF q);

} // namespace tess
